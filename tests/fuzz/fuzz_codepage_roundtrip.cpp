// GBK text that decodes without a replacement character encodes back to the same bytes. (Big5 has
// characters with two codes, so it does not round-trip byte for byte.)
// links: toolbox_platform
#include "fuzz_util.h"
#include "platform/codepage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    in.byte();
    const unsigned cp = codepage::CP_GBK;
    Text text(in.rest);
    std::u16string wide = codepage::MultiByteToWideChar(cp, text);
    if (wide.find(u'\xFFFD') != std::u16string::npos) return 0;
    if (codepage::WideCharToMultiByte(cp, wide) != text) std::abort();
    return 0;
}
