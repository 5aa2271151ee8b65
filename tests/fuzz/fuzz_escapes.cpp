// The escapes and text helpers (those that run without the script engine).
// links: toolbox_codec
#include "codec/escapes.h"
#include "fuzz_util.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    std::uint8_t mode = in.byte();
    int count = in.byte() % 4;
    int start = int(std::int8_t(in.byte()));
    Text left = in.part();
    Text right = in.part();
    Text text(in.rest);

    text_between(text, left, right, start, mode & 1);
    text_replace_pairs(text, count, start, mode & 2, left, right, right, left);
    enc_url_encode(text, mode & 4, mode & 8);
    enc_url_encode_form(text);
    enc_url_encode_form_utf8(text);
    enc_url_decode(text);
    enc_url_decode_utf8(text);
    enc_percent_decode(text, mode & 16);
    enc_percent_u_decode(text);
    enc_hex_to_int(text);
    enc_text_to_unicode_entities(text);
    enc_unicode_entities_to_text(text);

    // The buffer forms with a destination too small as often as not.
    const auto* src = reinterpret_cast<const std::uint8_t*>(text.data());
    int n = int(text.size());
    int dst_size = int(mode >> 5) * (n + 1) / 4;
    std::vector<char> dst(static_cast<std::size_t>(dst_size)); // exact: ASan sees a byte written past it
    char* out = dst_size ? dst.data() : nullptr;
    enc_url_encode_form_core(src, n, out, dst_size);
    enc_url_decode_core(src, n, out, dst_size);
    return 0;
}
