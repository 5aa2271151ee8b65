// The readers of digests.*: RC4 hex text, Base64 (own and CryptoAPI), hex and date-time texts.
// links: toolbox_codec
#include "codec/digests.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    std::uint8_t mode = in.byte();
    Text key = in.part();
    Text text(in.rest);

    cipher_rc4_decrypt_hex(text, key);
    Text hex = cipher_rc4_encrypt_hex(text, key);
    cipher_rc4_decrypt_hex(hex, key);
    ByteSet b = enc_base64_decode(text, mode & 1);
    enc_strip_trailing_zeros(b);
    enc_base64_encode(to_bytes(text));
    enc_base64_decode_cryptoapi(to_bytes(text));
    enc_base64_encode_cryptoapi(to_bytes(text));
    DateTime d = datetime_from_text(text);
    datetime_to_text(d);
    enc_datetime_to_timestamp(d);
    std::int64_t t = 0;
    for (int i = 0; i < 8; ++i)
        t = (t << 8) | in.byte();
    enc_timestamp_to_datetime(t, mode & 2, mode & 4);
    return 0;
}
