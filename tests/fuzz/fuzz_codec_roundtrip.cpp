// Encoders and their decoders give back what went in.
// links: toolbox_codec
#include "codec/converters.h"
#include "codec/digests.h"
#include "codec/escapes.h"
#include "fuzz_util.h"

#include <cstdio>
#include <cstdlib>

namespace {
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "round trip broken: %s\n", what);
    std::abort();
}

// Whole GBK characters (a lead byte with a trail byte after it), no zero byte.
bool gbk_text(const Text& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = s[i];
        if (c == 0 || c == 0x80 || c == 0xFF) return false;
        if (fuzz_gbk_lead(c) && !fuzz_gbk_pair(s, i)) return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    Text key = in.part();
    Text text(in.rest);
    ByteSet bytes = to_bytes(text);

    check(enc_base64_decode(enc_base64_encode(bytes)) == bytes, "base64");
    ByteSet api = enc_base64_encode_cryptoapi(bytes);
    ByteSet api_text = bytes.empty() ? api : ByteSet(api.begin(), api.end() - 1); // its zero byte
    check(bytes.empty() || enc_base64_decode_cryptoapi(api_text) == bytes, "base64 cryptoapi");
    Text plain = bytes_as_text(bytes);
    check(cipher_rc4_decrypt_hex(cipher_rc4_encrypt_hex(plain, key), key) == plain, "rc4");
    check(enc_url_decode(enc_url_encode(plain)) == plain, "url");
    check(enc_url_decode(enc_url_encode_form(plain)) == plain, "url form");

    if (!gbk_text(text)) return 0;
    // Only characters that have a Unicode form come back whole.
    std::u16string wide;
    ByteSet u16 = enc_ansi_to_unicode_bytes(text, true);
    for (std::size_t i = 0; i + 1 < u16.size(); i += 2)
        if ((u16[i] | u16[i + 1] << 8) == 0xFFFD || (u16[i] == '?' && u16[i + 1] == 0)) return 0;
    check(enc_unicode_bytes_to_ansi(u16) == text, "utf-16");
    check(enc_utf8_to_gbk(enc_gbk_to_utf8(text)) == text, "utf-8");
    check(enc_url_decode_utf8(enc_url_encode(text, false, true)) == text, "url utf-8");
    return 0;
}
