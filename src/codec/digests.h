// Digests over the CryptoAPI, CRC-32, the RC4-family cipher with hex text, Base64 and time stamps.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <optional>

// Upper-case hex of the digest `alg` (a CALG_ id) of `data`, `len` bytes long; empty on failure.
Text hash_cryptoapi_hex(const ByteSet& data, std::uint32_t alg, std::uint32_t len);
// Lower-case unless `upper`; `sixteen` keeps the middle 16 digits (characters 9-24).
Text hash_md5_hex(const ByteSet& data, bool upper = false, bool sixteen = false);
Text hash_md4_hex(const ByteSet& data);
Text hash_md2_hex(const ByteSet& data);
Text hash_sha1_hex(const ByteSet& data);
// MD5 of the UTF-8 form of a GBK text.
Text hash_md5_utf8_hex(const Text& text, bool upper = false, bool sixteen = false);
// IEEE CRC-32 as "%X" (no leading zeros).
Text hash_crc32_hex(const ByteSet& data);

// The system's RC4 variant (own index steps); ciphertext as "1F,A0,07," hex text.
Text cipher_rc4_encrypt_hex(const Text& data, const Text& key = {});
Text cipher_rc4_decrypt_hex(const Text& hex, const Text& key = {});

Text enc_byte_to_hex(std::uint8_t b);

Text enc_base64_encode(const ByteSet& data);
ByteSet enc_base64_decode(const Text& text, bool cut_zeros = false);
ByteSet enc_strip_trailing_zeros(const ByteSet& data);
// Through CryptBinaryToStringA / CryptStringToBinaryA; the encoder's buffer keeps its zero byte.
ByteSet enc_base64_encode_cryptoapi(const ByteSet& data);
ByteSet enc_base64_decode_cryptoapi(const ByteSet& text);

// A calendar date and time of day, as the system's date-time values hold them.
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Stamps above 9999999999 are milliseconds. Bases: Beijing "1970-01-01 08:00:00" or UTC.
DateTime enc_timestamp_to_datetime(std::int64_t t, bool seconds = true, bool beijing = true);
// Seconds from 1970-01-01 08:00:00 to `d`; no value means the current Beijing time.
std::int64_t enc_datetime_to_timestamp(std::optional<DateTime> d = std::nullopt);

// The platform's full form "2024年1月2日3时4分5秒" (GBK), and its reading of a date-time text:
// up to six numbers (year, month, day, hour, minute, second) between any separators, or one
// run of 8 or 14 digits. A text that gives no valid date reads as 100年1月1日.
Text datetime_to_text(const DateTime& d);
DateTime datetime_from_text(const Text& t);
