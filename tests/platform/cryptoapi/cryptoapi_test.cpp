#include "platform/cryptoapi/cryptoapi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cryptoapi;

namespace {

std::string hex(const std::vector<BYTE>& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (BYTE c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

// Digest of `data` through the whole call sequence, or "fail".
std::string digest(ALG_ID alg, const std::string& data) {
    HCRYPTPROV prov = 0;
    if (!CryptAcquireContextA(&prov, "", "", PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return "fail";
    HCRYPTHASH h = 0;
    std::string out = "fail";
    if (CryptCreateHash(prov, alg, 0, 0, &h)) {
        DWORD size = 0;
        if (CryptHashData(h, reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size()), 0) &&
            CryptGetHashParam(h, HP_HASHVAL, nullptr, &size, 0)) {
            std::vector<BYTE> v(size);
            if (CryptGetHashParam(h, HP_HASHVAL, v.data(), &size, 0)) out = hex(v);
        }
        CryptDestroyHash(h);
    }
    CryptReleaseContext(prov, 0);
    return out;
}

TEST(CryptoApiHash, KnownAnswers) {
    const std::string alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string eighty;
    for (int i = 0; i < 8; ++i)
        eighty += "1234567890";
    struct Case {
        ALG_ID alg;
        std::string data;
        const char* want;
    } cases[] = {
        // RFC 1319
        {CALG_MD2, "", "8350e5a3e24c153df2275c9f80692773"},
        {CALG_MD2, "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
        {CALG_MD2, "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
        {CALG_MD2, eighty, "d5976f79d83d3a0dc9806c3c66f3efd8"},
        // RFC 1320
        {CALG_MD4, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {CALG_MD4, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {CALG_MD4, alnum, "043f8582f241db351ce627e153e7f0e4"},
        // RFC 1321
        {CALG_MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {CALG_MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
        {CALG_MD5, eighty, "57edf4a22be3c955ac49da2e2107b67a"},
        // FIPS 180-4
        {CALG_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {CALG_SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {CALG_SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (auto& c : cases)
        EXPECT_EQ(digest(c.alg, c.data), c.want) << std::hex << c.alg << " " << c.data;
}

TEST(CryptoApiHash, RefusesBadCallsWithoutCrashing) {
    HCRYPTPROV prov = 0;
    EXPECT_FALSE(CryptAcquireContextA(&prov, nullptr, nullptr, 24, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_TYPE);
    ASSERT_TRUE(CryptAcquireContextA(&prov, nullptr, nullptr, PROV_RSA_FULL, 0));
    HCRYPTHASH h = 0;
    EXPECT_FALSE(CryptCreateHash(prov, 0x800C, 0, 0, &h)); // SHA-256 is not offered here
    EXPECT_EQ(GetLastError(), NTE_BAD_ALGID);
    EXPECT_FALSE(CryptCreateHash(prov + 1000, CALG_MD5, 0, 0, &h));
    EXPECT_FALSE(CryptHashData(12345, reinterpret_cast<const BYTE*>("x"), 1, 0));
    EXPECT_FALSE(CryptDestroyHash(12345));

    ASSERT_TRUE(CryptCreateHash(prov, CALG_MD5, 0, 0, &h));
    BYTE small[8];
    DWORD len = sizeof small;
    EXPECT_FALSE(CryptGetHashParam(h, HP_HASHVAL, small, &len, 0));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(len, 16u);
    EXPECT_TRUE(CryptHashData(h, reinterpret_cast<const BYTE*>("a"), 1, 0)); // still open
    BYTE v[16];
    len = 16;
    ASSERT_TRUE(CryptGetHashParam(h, HP_HASHVAL, v, &len, 0));
    EXPECT_EQ(hex({v, v + 16}), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_FALSE(CryptHashData(h, reinterpret_cast<const BYTE*>("a"), 1, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_HASH_STATE);
    len = 16;
    ASSERT_TRUE(CryptGetHashParam(h, HP_HASHVAL, v, &len, 0)); // the value can be read again
    EXPECT_EQ(hex({v, v + 16}), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_TRUE(CryptDestroyHash(h));
    EXPECT_FALSE(CryptDestroyHash(h));
    EXPECT_TRUE(CryptReleaseContext(prov, 0));
    EXPECT_FALSE(CryptReleaseContext(prov, 0));
}

std::string to_base64(const std::string& data, DWORD flags) {
    DWORD size = 0;
    auto p = reinterpret_cast<const BYTE*>(data.data());
    if (!CryptBinaryToStringA(p, DWORD(data.size()), flags, nullptr, &size)) return "fail";
    std::string buf(size, '\0');
    if (!CryptBinaryToStringA(p, DWORD(data.size()), flags, buf.data(), &size)) return "fail";
    EXPECT_EQ(buf[size], '\0');
    return buf.substr(0, size);
}

std::string from_base64(const std::string& text) {
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                              nullptr))
        return "fail";
    std::string buf(size, '\0');
    if (!CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64,
                              reinterpret_cast<BYTE*>(buf.data()), &size, nullptr, nullptr))
        return "fail";
    return buf.substr(0, size);
}

TEST(CryptoApiBase64, Encodes) {
    const DWORD plain = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    EXPECT_EQ(to_base64("", plain), "");
    EXPECT_EQ(to_base64("a", plain), "YQ==");
    EXPECT_EQ(to_base64("ab", plain), "YWI=");
    EXPECT_EQ(to_base64("abc", plain), "YWJj");
    std::string longer(60, 'x'); // 80 characters: one full line of 64 and one of 16
    std::string b64 = to_base64(longer, plain);
    EXPECT_EQ(b64.size(), 80u);
    EXPECT_EQ(to_base64(longer, CRYPT_STRING_BASE64), b64.substr(0, 64) + "\r\n" + b64.substr(64) + "\r\n");
    DWORD size = 3;
    char tiny[3];
    EXPECT_FALSE(CryptBinaryToStringA(reinterpret_cast<const BYTE*>("abc"), 3, plain, tiny, &size));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
}

TEST(CryptoApiBase64, Decodes) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"YQ==", "a"}, {"YWI=", "ab"},   {"YWJj", "abc"},      {"YW\r\nJj", "abc"}, {" YW Jj\t", "abc"},
        {"", ""},      {"YW*j", "fail"}, {"YQ==YQ==", "fail"}, {"Y", "fail"},
    };
    for (auto& c : cases)
        EXPECT_EQ(from_base64(c.text), c.want) << c.text;
    // Length 0 reads up to the zero byte.
    DWORD size = 0;
    ASSERT_TRUE(CryptStringToBinaryA("YWJj\0YQ==", 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr));
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(CryptStringToBinaryA("YWJj", 4, 0x7, nullptr, &size, nullptr, nullptr)); // only Base64
}

} // namespace
