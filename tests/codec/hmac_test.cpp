/*
 * Checks the hash cores, the byte and word packing under them, the 32-bit helpers and the HMAC
 * functions against fixed answers and against Nettle. Data takes one path throughout: bytes are
 * packed into 32-bit words, a core hashes the words given a length in bits, and the resulting
 * words are unpacked to hex. SHA-1 and SHA-256 need big-endian words and MD5 little-endian ones,
 * so a packer and an unpacker of the same byte order must be used together. The HMAC tests start
 * from bytes or text and leave the packing to the functions they call.
 */
#include "codec/hmac.h"

#include <nettle/hmac.h>
#include <nettle/sha2.h>

#include <gtest/gtest.h>

namespace {

// The parameter is a std::string because it carries its length: the four-byte "abc\0" in the
// packing test would end at its zero as a plain C string.
ByteSet B(const std::string& s) {
    return to_bytes(s);
}
ByteSet unhex(const std::string& h) {
    ByteSet b;
    // Comparing i + 1 rather than size() - 1 keeps the empty string from wrapping below zero. An
    // odd last digit is dropped, and a pair that starts with no hex digit makes stoi throw.
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        b.push_back(std::uint8_t(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
}
Text hexs(const ByteSet& b) {
    return hash_bytes_to_hex(b);
}

// Both SHA-256 versions run through the same packing and unpacking, so a difference between them
// can only come from the core.
Text sha256_hex(const ByteSet& data, bool portable) {
    WordArray w;
    hash_bytes_to_words_be(data, w);
    // The core needs the length in bits because the word array can't tell how much of its last
    // word is data: "abc" fills three bytes of one word and is passed as 24.
    WordArray st =
        portable ? hash_sha256_core_portable(w, 8 * data.size()) : hash_sha256_core(w, 8 * data.size());
    return hexs(hash_words_be_to_bytes(st));
}

TEST(HashCores, KnownAnswers) {
    // These are 56 bytes. With the 0x80 byte and the 8-byte length that makes 65, one more than a
    // block holds, so the padding spills into a second block.
    const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (bool portable : {false, true}) {
        EXPECT_EQ(sha256_hex({}, portable),
                  "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        EXPECT_EQ(sha256_hex(B("abc"), portable),
                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ(sha256_hex(B(two_blocks), portable),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    }
    WordArray w;
    hash_bytes_to_words_be(B("abc"), w);
    EXPECT_EQ(hexs(hash_words_be_to_bytes(hash_sha1_core(w, 24))),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The array is packed afresh before each core call, so no result depends on what an earlier
    // call left in it.
    hash_bytes_to_words_be(B(two_blocks), w);
    EXPECT_EQ(hexs(hash_words_be_to_bytes(hash_sha1_core(w, 8 * two_blocks.size()))),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    struct Md5 {
        std::string in, want;
    } md5[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
               {"abc", "900150983cd24fb0d6963f7d28e17f72"},
               {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
               {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                "57edf4a22be3c955ac49da2e2107b67a"}};
    for (auto& c : md5) {
        // MD5 reads its words low byte first. The big-endian packer would give wrong digests for
        // every input here but the empty one.
        hash_bytes_to_words_le(B(c.in), w);
        EXPECT_EQ(hash_words_le_to_hex(hash_md5_core(w, 8 * c.in.size())), c.want) << c.in;
    }
}

TEST(HashCores, AgreeWithNettleOnEveryLengthAroundBlocks) {
    ByteSet data;
    // At the checks the data is n bytes long, since the next byte is added only after them.
    // Lengths 0 to 199 thus cross each point where the padding needs another block: 55 to 56, 119
    // to 120 and 183 to 184.
    for (int n = 0; n < 200; ++n) {
        sha256_ctx ctx;
        sha256_init(&ctx);
        sha256_update(&ctx, data.size(), data.data());
        ByteSet want(32);
        sha256_digest(&ctx, 32, want.data());
        ASSERT_EQ(sha256_hex(data, false), hexs(want)) << n;
        ASSERT_EQ(sha256_hex(data, true), hexs(want)) << n;
        // 37 is odd, so no byte value comes twice within the 199 bytes hashed, and swapped or
        // skipped bytes change the digest.
        data.push_back(std::uint8_t(n * 37 + 11));
    }
}

TEST(WordArrays, Packing) {
    // The old sevens must be gone after packing: the packer replaces the array and doesn't add to
    // it.
    WordArray w = {7, 7, 7, 7, 7};
    hash_bytes_to_words_be(B("abcd"), w);
    EXPECT_EQ(w, (WordArray{0x61626364, 0})); // a multiple of 4 bytes gets one extra zero word
    hash_bytes_to_words_le(B("abcde"), w);
    // Five bytes need two words: 61 62 63 64 become 0x64636261, and the fifth sits in the low byte
    // of the next word.
    EXPECT_EQ(w, (WordArray{0x64636261, 0x65}));
    hash_bytes_to_words_be({}, w);
    EXPECT_EQ(w, WordArray{0});
    EXPECT_EQ(hash_words_be_to_bytes({0x01020304}), (ByteSet{1, 2, 3, 4}));
    EXPECT_EQ(hash_words_le_to_hex({0x04030201}), "01020304");
    // The word unpacks to 61 62 63 00. Its zero byte is encoded too, so the text is that of four
    // bytes, not the "YWJj" of "abc".
    EXPECT_EQ(hash_words_le_to_base64({0x00636261}), hash_bytes_to_base64(B(std::string("abc\0", 4))));
    EXPECT_EQ(hash_bytes_to_base64(B("a")), "YQ==");
    EXPECT_EQ(hash_bytes_to_base64(B("ab")), "YWI=");
    EXPECT_EQ(hash_bytes_to_base64({}), "");
}

TEST(Primitives, ShiftsAndRotations) {
    // The top bit must move down as plain data: a signed shift would copy it along and give
    // 0xFFFFFFFF.
    EXPECT_EQ(int_shift_right_unsigned(0x80000000u, 31), 1u);
    EXPECT_EQ(int_shift_right_unsigned(0x80000000u, 32), 0x80000000u); // count taken mod 32
    EXPECT_EQ(hash_sha256_rotate_right(1, 1), 0x80000000u);
    EXPECT_EQ(hash_rotate_left32(0x80000000u, 1), 1u);
    // A count of 0 is a case of its own: the usual pair of shifts would then shift right by 32,
    // which C++ leaves undefined for a 32-bit value.
    EXPECT_EQ(hash_rotate_left32(0x12345678u, 0), 0x12345678u);
    // The sum is 0x100000001, of which the low 32 bits remain.
    EXPECT_EQ(hash_add32(0xFFFFFFFFu, 2), 1u);
}

// RFC 2202 (SHA-1, MD5) and RFC 4231 (SHA-256), key and data in hex.
TEST(Hmac, RfcVectors) {
    const std::string k20(40, '0'), aa80 = std::string(160, 'a'), aa131 = std::string(262, 'a');
    // With a two-digit text the count is a number of bytes: "0b" repeated 20 times is a 20-byte
    // key.
    auto rep = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    };
    // HMAC replaces a key longer than the 64-byte block with its hash. The 131-byte key takes that
    // way for SHA-256, as the 80-byte keys below do for SHA-1 and MD5.
    const std::string key0b = rep("0b", 20), keyaa20 = rep("aa", 20), keyaa131 = rep("aa", 131);
    const std::string key_seq = "0102030405060708090a0b0c0d0e0f10111213141516171819";
    const std::string hi = "4869205468657265", jefe = "4a656665";
    const std::string wyw = "7768617420646f2079612077616e7420666f72206e6f7468696e673f";
    const std::string dd50 = rep("dd", 50), cd50 = rep("cd", 50);
    const std::string big_key_sha256_msg =
        "54657374205573696e67204c6172676572205468616e20426c6f636b2d53697a65204b6579202d2048617368204b6579"
        "204669727374";
    struct Case {
        int alg; // 256, 1, 5
        std::string key, data, want;
    } cases[] = {
        {256, key0b, hi, "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {256, jefe, wyw, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {256, keyaa20, dd50, "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {256, key_seq, cd50, "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {256, keyaa131, big_key_sha256_msg,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {1, key0b, hi, "b617318655057264e28bc0b6fb378c8ef146be00"},
        {1, jefe, wyw, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {1, keyaa20, dd50, "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {1, rep("aa", 80),
         "54657374205573696e67204c6172676572205468616e20426c6f636b2d53697a65204b6579202d2048617368204b6579204"
         "669727374",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {5, rep("0b", 16), hi, "9294727a3638bb1c13f48ef8158bfc9d"},
        {5, jefe, wyw, "750c783e6ab0b503eaa86e310a5db738"},
        {5, rep("aa", 16), dd50, "56be34521d144c88dbb8c733f0e8b3f6"},
        {5, rep("aa", 80),
         "54657374205573696e67204c6172676572205468616e20426c6f636b2d53697a65204b6579202d2048617368204b6579204"
         "669727374",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    };
    for (auto& c : cases) {
        ByteSet k = unhex(c.key), d = unhex(c.data);
        Text got;
        if (c.alg == 256) got = hexs(hash_hmac_sha256(k, d));
        if (c.alg == 1) got = hexs(hash_hmac_sha1(k, d));
        // MD5 differs in shape from the other two: it fills a word array passed in, and those
        // words are little-endian, so they need their own way to hex.
        if (c.alg == 5) {
            WordArray w;
            hash_hmac_md5(k, d, w);
            got = hash_words_le_to_hex(w);
        }
        EXPECT_EQ(got, c.want) << c.alg << " key " << c.key.size() / 2 << " bytes";
    }
}

// Keys around the block size and messages whose length is a multiple of 4, against Nettle.
TEST(Hmac, KeyLengthsAroundTheBlock) {
    // A 64-byte key is the longest used as it is, and 65 is the first to be hashed. The inner hash
    // reads one key block before the message, so message lengths 55 and 56 are again the last that
    // fits its padding into the block and the first that doesn't.
    for (std::size_t klen : {0u, 4u, 60u, 63u, 64u, 65u, 100u})
        for (std::size_t mlen : {0u, 3u, 4u, 55u, 56u, 64u, 65536u, 65537u, 200003u}) {
            ByteSet key(klen), msg(mlen);
            // None of these keys ends in a zero byte. HMAC fills short keys up with zeros, so a
            // lost trailing zero would not show in the result.
            for (std::size_t i = 0; i < klen; ++i)
                key[i] = std::uint8_t(i * 7 + 1);
            for (std::size_t i = 0; i < mlen; ++i)
                msg[i] = std::uint8_t(i * 13 + 5);
            hmac_sha256_ctx ctx;
            hmac_sha256_set_key(&ctx, key.size(), key.data());
            hmac_sha256_update(&ctx, msg.size(), msg.data());
            ByteSet want(32);
            hmac_sha256_digest(&ctx, 32, want.data());
            EXPECT_EQ(hexs(hash_hmac_sha256(key, msg)), hexs(want)) << klen << "/" << mlen;
            hmac_md5_ctx md5;
            hmac_md5_set_key(&md5, key.size(), key.data());
            hmac_md5_update(&md5, msg.size(), msg.data());
            ByteSet want5(16);
            hmac_md5_digest(&md5, 16, want5.data());
            WordArray got5;
            hash_hmac_md5(key, msg, got5);
            EXPECT_EQ(hash_words_le_to_hex(got5), hexs(want5)) << klen << "/" << mlen;
        }
}

TEST(Hmac, TextFrontEnds) {
    // Empty key and message: the standard HMAC of nothing under nothing.
    EXPECT_EQ(hash_hmac_sha256_hex("", ""),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    EXPECT_EQ(hash_hmac_sha1_hex("", ""), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
    EXPECT_EQ(hash_hmac_md5_hex("", ""), "74e6f7298a9c2d168935f58c001bad88");
    // The Base64 forms encode the raw digest, not its hex text: the first bytes B6 13 67 of the
    // SHA-256 answer above give "thNn".
    EXPECT_EQ(hash_hmac_sha256_base64("", ""), "thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0=");
    EXPECT_EQ(hash_hmac_sha1_base64("", ""), "+9sdGxiqbAgyS31ktx+3Y3BpDh0=");
    EXPECT_EQ(hash_hmac_md5_base64("", ""), "dOb3KYqcLRaJNfWMAButiA==");
    // RFC 2202 case 2 through the text front ends.
    EXPECT_EQ(hash_hmac_md5_hex("Jefe", "what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(hash_hmac_sha1_hex("Jefe", "what do ya want for nothing?"),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // Chinese text is hashed over its GBK bytes: 中文 = D6 D0 CE C4.
    EXPECT_EQ(hash_hmac_sha256_hex("\xD6\xD0", "\xCE\xC4"),
              hexs(hash_hmac_sha256({0xD6, 0xD0}, {0xCE, 0xC4})));
    // Base64 turns each started group of 3 bytes into 4 characters: 32 bytes give 44, 20 give 28,
    // and 16 give 24, the last two of them "=".
    EXPECT_EQ(hash_hmac_sha256_base64("k", "m").size(), 44u);
    EXPECT_EQ(hash_hmac_sha1_base64("k", "m").size(), 28u);
    EXPECT_EQ(hash_hmac_md5_base64("k", "m").substr(22), "==");
    EXPECT_EQ(hash_hmac_sha256_hex("k", "m").size(), 64u);
    EXPECT_EQ(hash_hmac_sha1_hex("k", "m").size(), 40u);
    EXPECT_EQ(hash_hmac_md5_hex("k", "m").size(), 32u);
}

} // namespace
