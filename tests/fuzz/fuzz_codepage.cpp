// The code-page module's calling forms with any bytes and buffer sizes.
// links: toolbox_platform
#include "fuzz_util.h"
#include "platform/codepage.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    std::uint8_t mode = in.byte();
    std::uint8_t sizes = in.byte();
    Text def = in.part();
    Text text(in.rest);
    static const unsigned pages[] = {0, 936, 950, 65001, 1252, 54936, 12345, 20127};
    unsigned cp = pages[mode % 8];
    unsigned flags = (mode & 8) ? codepage::WC_COMPOSITECHECK : 0;

    codepage::MultiByteToWideChar(cp, text);
    std::u16string wide(text.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = char16_t(std::uint8_t(text[2 * i]) | std::uint8_t(text[2 * i + 1]) << 8);
    codepage::WideCharToMultiByte(cp, wide);
    codepage::gbk_to_utf8(text);
    codepage::utf8_to_gbk(text);

    // Windows forms: -1 (through the zero) or an explicit length, destination 0 or short.
    int n = int(text.size());
    int src_len = (mode & 16) ? -1 : n;
    // Explicit lengths get a copy of exactly that many bytes, so ASan sees a read past them.
    std::vector<char> src = (mode & 16) ? std::vector<char>(text.c_str(), text.c_str() + n + 1)
                                        : std::vector<char>(text.begin(), text.end());
    int need_w = codepage::MultiByteToWideChar(cp, 0, src.data(), src_len, nullptr, 0);
    int dst_w = (sizes & 3) == 0 ? 0 : need_w - int(sizes >> 2) % 3;
    if (dst_w < 0) dst_w = 0;
    std::vector<char16_t> wbuf(static_cast<std::size_t>(dst_w)); // exact: ASan sees a unit written past it
    codepage::MultiByteToWideChar(cp, 0, src.data(), src_len, dst_w ? wbuf.data() : nullptr, dst_w);

    std::vector<char16_t> wz(wide.begin(), wide.end());
    if (mode & 16) wz.push_back(u'\0');
    int wsrc_len = (mode & 16) ? -1 : int(wide.size());
    const char* dc = (mode & 32) ? def.c_str() : nullptr;
    bool used = false;
    int need = codepage::WideCharToMultiByte(cp, flags, wz.data(), wsrc_len, nullptr, 0, dc, &used);
    int dst = (sizes & 3) == 0 ? 0 : need - int(sizes >> 2) % 3;
    if (dst < 0) dst = 0;
    std::vector<char> buf(static_cast<std::size_t>(dst));
    codepage::WideCharToMultiByte(cp, flags, wz.data(), wsrc_len, dst ? buf.data() : nullptr, dst, dc, &used);

    unsigned lc = (mode & 64) ? codepage::LCMAP_SIMPLIFIED_CHINESE : codepage::LCMAP_TRADITIONAL_CHINESE;
    int need_l = codepage::LCMapStringA(codepage::LOCALE_ZH_CN, lc, src.data(), src_len, nullptr, 0);
    int dst_l = (sizes & 3) == 0 ? 0 : need_l - int(sizes >> 2) % 3;
    if (dst_l < 0) dst_l = 0;
    std::vector<char> lbuf(static_cast<std::size_t>(dst_l));
    codepage::LCMapStringA(codepage::LOCALE_ZH_CN, lc, src.data(), src_len, dst_l ? lbuf.data() : nullptr,
                           dst_l);
    return 0;
}
