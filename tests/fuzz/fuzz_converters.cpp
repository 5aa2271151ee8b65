// The code-page converters on any bytes: GBK, Big5, UTF-8 and UTF-16 inputs.
// links: toolbox_codec
#include "codec/converters.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    std::uint8_t mode = in.byte();
    Text text(in.rest);
    ByteSet bytes = to_bytes(text);
    static const unsigned pages[] = {0, 936, 950, 65001, 1252, 12345};
    unsigned cp = pages[mode % 6];

    enc_text_to_utf16(text, cp);
    enc_utf16_to_text(bytes, cp);
    enc_gbk_to_utf8(text);
    enc_utf8_to_gbk(text);
    enc_utf8_text_to_utf16(text);
    enc_text_to_utf8_bytes(text, cp);
    enc_utf16_to_utf8_bytes(bytes);
    enc_utf8_bytes_to_ansi(bytes);
    enc_unicode_bytes_to_ansi(bytes);
    enc_ansi_to_unicode_bytes(text, mode & 0x80);
    enc_unicode_bytes_to_text_adodb(bytes);
    enc_big5_to_gbk(text);
    enc_gbk_to_big5(text);
    enc_simplified_to_traditional(text);
    enc_traditional_to_simplified(text);
    enc_simplified_to_big5(text);
    enc_big5_to_simplified(text);
    return 0;
}
