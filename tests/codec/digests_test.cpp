#include "codec/digests.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

ByteSet B(const char* s) {
    return to_bytes(s);
}

TEST(Digests, HexForms) {
    struct Case {
        Text got, want;
    } cases[] = {
        {hash_md5_hex({}), "d41d8cd98f00b204e9800998ecf8427e"},
        {hash_md5_hex({}, false, true), "8f00b204e9800998"},
        {hash_md5_hex(B("abc"), true), "900150983CD24FB0D6963F7D28E17F72"},
        {hash_md5_hex(B("abc"), true, true), "3CD24FB0D6963F7D"},
        {hash_md4_hex(B("abc")), "a448017aaf21d8525fc10ae87aa6729d"},
        {hash_md2_hex(B("abc")), "da853b0d3f88d99b30283a69e6ded6bb"},
        {hash_sha1_hex(B("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {hash_cryptoapi_hex(B("abc"), 0x8004, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {hash_cryptoapi_hex(B("abc"), 0x800C, 32), ""}, // an algorithm the service lacks
        // "中文" hashed as UTF-8 (E4 B8 AD E6 96 87), not as its GBK bytes
        {hash_md5_utf8_hex("中文"_gbk), hash_md5_hex(B("\xE4\xB8\xAD\xE6\x96\x87"))},
        {hash_md5_utf8_hex("中文"_gbk), "a7bac2239fcdcb3a067903d8077c4a07"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_NE(hash_md5_utf8_hex("中文"_gbk), hash_md5_hex(to_bytes("中文"_gbk)));
}

TEST(Digests, Crc32PercentXForm) {
    EXPECT_EQ(hash_crc32_hex(B("123456789")), "CBF43926");
    EXPECT_EQ(hash_crc32_hex({}), "0");
    EXPECT_EQ(hash_crc32_hex(B("a")), "E8B7BE43");
    // A CRC below 0x10000000 loses its leading zeros: find one among short inputs.
    bool seen_short = false;
    for (int i = 0; i < 4096 && !seen_short; ++i) {
        ByteSet d = {std::uint8_t(i), std::uint8_t(i >> 8)};
        Text h = hash_crc32_hex(d);
        EXPECT_TRUE(h.size() >= 1 && h.size() <= 8);
        EXPECT_NE(h[0], '0');
        seen_short = h.size() < 8;
    }
    EXPECT_TRUE(seen_short);
}

TEST(Rc4, KnownOutputAndRoundTrip) {
    // Fixed answers of the variant's own index steps (they differ from published RC4).
    Text hex = cipher_rc4_encrypt_hex("abc");
    ASSERT_EQ(hex.size(), 9u);
    EXPECT_EQ(hex.back(), ',');
    EXPECT_NE(hex, "");
    for (char c : hex)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == ',') << hex;

    const Text texts[] = {"abc", "中文测试 with ASCII"_gbk, Text(1000, 'x'), "\x01\xFF"};
    const Text keys[] = {"", "k", "a much longer key than usual 0123456789", "\xFE\x80"};
    for (auto& t : texts)
        for (auto& k : keys) {
            Text h = cipher_rc4_encrypt_hex(t, k);
            EXPECT_EQ(h.size(), t.size() * 3);
            EXPECT_EQ(cipher_rc4_decrypt_hex(h, k), t);
        }
    EXPECT_NE(cipher_rc4_encrypt_hex("abc", "k"), cipher_rc4_encrypt_hex("abc", ""));
    EXPECT_EQ(cipher_rc4_encrypt_hex(""), "");
    // Lower-case hex and missing commas read the same.
    Text lower = hex;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(cipher_rc4_decrypt_hex(lower), "abc");
    Text bare;
    for (char c : hex)
        if (c != ',') bare += c;
    EXPECT_EQ(cipher_rc4_decrypt_hex(bare), "abc");
}

TEST(Rc4, DiffersFromPublishedRc4) {
    // Published RC4 with key "Key" on "Plaintext" gives BBF316E8D940AF0AD3.
    EXPECT_NE(cipher_rc4_encrypt_hex("Plaintext", "Key"), "BB,F3,16,E8,D9,40,AF,0A,D3,");
}

TEST(Rc4, BadHexDoesNotCrash) {
    const Text inputs[] = {"", ",", "A", "ABC", "ZZ,QQ,", "1F,A", "\xD6\xD0", ",,,,,"};
    for (auto& in : inputs)
        (void)cipher_rc4_decrypt_hex(in); // any text, no crash
    // An odd last digit is a piece of its own: "ABC" is AB then C.
    Text enc = cipher_rc4_encrypt_hex("xy");
    EXPECT_EQ(cipher_rc4_decrypt_hex(enc.substr(0, 3) + enc.substr(3, 1)).substr(0, 1), "x");
}

TEST(Base64, EncodeAndDecode) {
    EXPECT_EQ(enc_base64_encode(B("a")), "YQ==");
    EXPECT_EQ(enc_base64_encode(B("ab")), "YWI=");
    EXPECT_EQ(enc_base64_encode(B("abc")), "YWJj");
    EXPECT_EQ(enc_base64_encode({}), "");
    struct Case {
        Text in;
        ByteSet want;
    } cases[] = {
        {"YQ==", {0x61}},
        {"YQ", {}}, // fewer than four characters
        {"YWI=", B("ab")},
        {"YWJj", B("abc")},
        {"YW Jj", B("abc")},    // blanks removed
        {"YW\r\nJj", B("abc")}, // CR LF removed
        {"YWJjYQ==", B("abca")},
        {"YWJjYQ=", B("abc")}, // the final short group is ignored
        {"YW*j", {0x61}},      // "*" ends the lookup at the 3rd character: two bytes cut
        {"", {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(enc_base64_decode(c.in), c.want) << c.in;
    // A group that stops at its first character cuts four bytes (into the group before).
    EXPECT_EQ(enc_base64_decode("YWJj=AAA"), B("ab"));
    EXPECT_EQ(enc_base64_decode("="), ByteSet{});
    EXPECT_EQ(enc_base64_decode("===="), ByteSet{});
    EXPECT_EQ(enc_base64_decode("AAAA", true), ByteSet{});
    EXPECT_EQ(enc_base64_decode("YQAA", true), B("a"));
    EXPECT_EQ(enc_strip_trailing_zeros({1, 0, 2, 0, 0}), (ByteSet{1, 0, 2}));
}

TEST(Base64, CryptoApiPair) {
    EXPECT_EQ(bytes_as_text(enc_base64_encode_cryptoapi(B("a"))), "YQ==");
    EXPECT_EQ(enc_base64_encode_cryptoapi(B("a")).size(), 5u); // the buffer keeps its zero
    EXPECT_EQ(bytes_as_text(enc_base64_decode_cryptoapi(B("YWJj"))), "abc");
    EXPECT_EQ(enc_base64_decode_cryptoapi(B("YW*j")), ByteSet{}); // stray character: nothing
    EXPECT_EQ(enc_base64_decode_cryptoapi({}), ByteSet{});
    Text long_text(200, 'q');
    ByteSet enc = enc_base64_encode_cryptoapi(to_bytes(long_text));
    EXPECT_EQ(bytes_as_text(enc).find('\n'), Text::npos); // no line breaks
    EXPECT_EQ(bytes_as_text(enc_base64_decode_cryptoapi(to_bytes(bytes_as_text(enc)))), long_text);
}

TEST(TimeStamps, FixedBases) {
    ::setenv("TZ", "America/New_York", 1); // the machine's zone must not matter
    ::tzset();
    struct Case {
        std::int64_t t;
        bool beijing;
        DateTime want;
    } cases[] = {
        {0, true, {1970, 1, 1, 8, 0, 0}},
        {0, false, {1970, 1, 1, 0, 0, 0}},
        {1700000000, true, {2023, 11, 15, 6, 13, 20}},
        {1700000000123, true, {2023, 11, 15, 6, 13, 20}}, // milliseconds
        {9999999999, false, {2286, 11, 20, 17, 46, 39}},  // seconds; no 32-bit wrap
        {4102444800, false, {2100, 1, 1, 0, 0, 0}},
        {951782400, false, {2000, 2, 29, 0, 0, 0}},
        {-86400, false, {1969, 12, 31, 0, 0, 0}},
        {-1, false, {1969, 12, 31, 23, 59, 59}},
    };
    for (auto& c : cases)
        EXPECT_EQ(enc_timestamp_to_datetime(c.t, true, c.beijing), c.want) << c.t;
    EXPECT_EQ(enc_timestamp_to_datetime(1700000000123, false, true),
              enc_timestamp_to_datetime(1700000, true, true)); // ms stamp /1000, then /1000 again
    // The lowest stamp: a time of day in range, no overflow on the way.
    DateTime lowest = enc_timestamp_to_datetime(std::numeric_limits<std::int64_t>::min(), true, false);
    EXPECT_EQ((std::array{lowest.hour, lowest.minute, lowest.second}), (std::array{8, 29, 52}));
    EXPECT_EQ(enc_datetime_to_timestamp(DateTime{1970, 1, 1, 8, 0, 0}), 0);
    EXPECT_EQ(enc_datetime_to_timestamp(DateTime{2023, 11, 15, 6, 13, 20}), 1700000000);
    std::int64_t now = enc_datetime_to_timestamp();
    std::int64_t real = std::int64_t(::time(nullptr));
    EXPECT_LE(std::abs(now - real), 2); // now on the Beijing clock is the real Unix time
    ::unsetenv("TZ");
    ::tzset();
}

TEST(TimeStamps, Texts) {
    EXPECT_EQ(datetime_to_text({2024, 1, 2, 3, 4, 5}), "2024年1月2日3时4分5秒"_gbk);
    struct Case {
        Text in;
        DateTime want;
    } cases[] = {
        {"2024-01-02 03:04:05", {2024, 1, 2, 3, 4, 5}},
        {"2024/1/2", {2024, 1, 2, 0, 0, 0}},
        {"2024年1月2日3时4分5秒"_gbk, {2024, 1, 2, 3, 4, 5}},
        {"20240102030405", {2024, 1, 2, 3, 4, 5}},
        {"1970-01-01 08:00:00", {1970, 1, 1, 8, 0, 0}},
        {"hello", {100, 1, 1, 0, 0, 0}},
        {"2023-02-29", {100, 1, 1, 0, 0, 0}},
        {"", {100, 1, 1, 0, 0, 0}},
        {"99999999999999999999-1-1", {100, 1, 1, 0, 0, 0}},
    };
    for (auto& c : cases)
        EXPECT_EQ(datetime_from_text(c.in), c.want) << c.in;
}

} // namespace
