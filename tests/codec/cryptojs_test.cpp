#include "codec/cryptojs.h"
#include "platform/codepage.h"
#include "script/script_engine.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/ctr.h>
#include <nettle/des.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

int count(const Text& t, const Text& what) {
    int n = 0;
    for (std::size_t p = t.find(what); p != Text::npos; p = t.find(what, p + 1))
        ++n;
    return n;
}

Text script_only(const Text& built, std::string_view library) {
    EXPECT_EQ(built.compare(0, library.size(), library), 0);
    return built.substr(library.size());
}

TEST(CryptoJsTemplates, ShapeAndAlgorithms) {
    EXPECT_EQ(cryptojs_template_ecb("AES").size(), 616u);
    EXPECT_EQ(cryptojs_template_cbc("AES").size(), 756u);
    EXPECT_EQ(cryptojs_template_ecb("AES").substr(613), "}\r\n");
    EXPECT_EQ(cryptojs_template_cbc("AES").back(), '}');
    for (const char* alg : {"DES", "TripleDES"}) {
        Text ecb = cryptojs_template_ecb(alg), cbc = cryptojs_template_cbc(alg);
        EXPECT_EQ(count(ecb, "AES"), 0);
        EXPECT_EQ(count(ecb, "CryptoJS." + Text(alg) + "."), 2);
        EXPECT_EQ(count(ecb, Text(alg) + "_"), 2);
        EXPECT_EQ(count(cbc, "CryptoJS." + Text(alg) + "."), 2);
    }
}

TEST(CryptoJsLibraries, DefineTheNamedFunctions) {
    for (auto lib : {cryptojs_library_aes(), cryptojs_library_des(), cryptojs_library_tripledes()}) {
        Text t(lib);
        EXPECT_GT(t.size(), 50000u);
        for (const char* name : {"function HexEncode(", "function HexDecode(", "function Base64Encode(",
                                 "function Base64Decode(", "CryptoJS.mode.CTRGladman", "C_pad.Pkcs7"})
            EXPECT_NE(t.find(name), Text::npos) << name;
        EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
    }
    EXPECT_NE(Text(cryptojs_library_aes()).find("function encrypt_AES("), Text::npos);
    EXPECT_NE(Text(cryptojs_library_des()).find("function decrypt_DES("), Text::npos);
    EXPECT_NE(Text(cryptojs_library_tripledes()).find("function encrypt_3DES("), Text::npos);
    EXPECT_EQ(Text(cryptojs_library_aes()).find("C_algo.DES"), Text::npos);
}

TEST(CryptoJsBuilders, Replacements) {
    auto lib = cryptojs_library_aes();
    Text cbc_hex =
        script_only(cipher_cryptojs_aes_code("k1", "v1", "Hex", "Utf8", "CFB", "Iso10126", "Hex", 2), lib);
    EXPECT_NE(cbc_hex.find("var key = CryptoJS.enc.Hex.parse(\"k1\");"), Text::npos);
    EXPECT_NE(cbc_hex.find("var iv = CryptoJS.enc.Utf8.parse(\"v1\");"), Text::npos);
    EXPECT_EQ(count(cbc_hex, "mode: CryptoJS.mode.CFB,"), 2);
    EXPECT_EQ(count(cbc_hex, "padding: CryptoJS.pad.Iso10126"), 2);
    EXPECT_EQ(count(cbc_hex, "CryptoJS.enc.Hex.stringify(CryptoJS.enc.Base64.parse(encrypted.toString()));"),
              1);

    Text cbc_b64 =
        script_only(cipher_cryptojs_aes_code("k", "v", "Base64", "Hex", "CBC", "Pkcs7", "Base64", 0), lib);
    EXPECT_NE(cbc_b64.find("    return encrypted.toString()\r\n"), Text::npos);
    EXPECT_NE(cbc_b64.find("var decrypt = CryptoJS.AES.decrypt(str, key"), Text::npos);
    EXPECT_EQ(cbc_b64.find("Hex.parse(str)"), Text::npos);
    EXPECT_NE(cbc_b64.find("CryptoJS.enc.Base64.parse(\"k\")"), Text::npos);
    EXPECT_NE(cbc_b64.find("CryptoJS.enc.Hex.parse(\"v\")"), Text::npos);

    Text ecb_hex = script_only(
        cipher_cryptojs_aes_code("k", "ignored-iv", "Utf8", "Hex", "ECB", "Pkcs7", "Hex", 1), lib);
    EXPECT_EQ(ecb_hex.find("ignored-iv"), Text::npos);
    EXPECT_NE(ecb_hex.find("CryptoJS.enc.Utf8.parse(\"k\")"), Text::npos);
    EXPECT_NE(ecb_hex.find("var srcs = CryptoJS.enc.Base64.stringify(CryptoJS.enc.Hex.parse(str));"),
              Text::npos);

    Text ecb_b64 =
        script_only(cipher_cryptojs_aes_code("k", "", "Utf8", "Hex", "ECB", "Pkcs7", "Base64", 1), lib);
    EXPECT_NE(ecb_b64.find("\r\n    \r\n    var decrypt = CryptoJS.AES.decrypt(str, key"), Text::npos);
    EXPECT_NE(ecb_b64.find("    return encrypted.toString();\r\n"), Text::npos);

    Text tdes_ecb_b64 =
        script_only(cipher_cryptojs_tripledes_code("k", "", "Utf8", "Hex", "ECB", "Pkcs7", "Base64", 1),
                    cryptojs_library_tripledes());
    EXPECT_NE(tdes_ecb_b64.find("    var srcs = str;\r\n"), Text::npos);
    EXPECT_NE(tdes_ecb_b64.find("    return encrypted.toString()\r\n"), Text::npos);
    EXPECT_NE(tdes_ecb_b64.find("CryptoJS.TripleDES.decrypt(srcs, key"), Text::npos);

    // Replacements ignore case and run over text inserted by earlier pairs: "cbc" in a key is
    // rewritten by the mode pair.
    Text rewritten =
        script_only(cipher_cryptojs_aes_code("00cbc0", "", "Hex", "Utf8", "CFB", "Pkcs7", "Hex", 2), lib);
    EXPECT_NE(rewritten.find("Hex.parse(\"00CFB0\")"), Text::npos);
    // Output "hex" in lower case is not "Hex".
    Text lower =
        script_only(cipher_cryptojs_aes_code("k", "v", "Hex", "Utf8", "CBC", "Pkcs7", "hex", 0), lib);
    EXPECT_NE(lower.find("return encrypted.toString()"), Text::npos);
}

// --- running the scripts ---

struct Settings {
    const char* alg; // "AES", "DES", "TripleDES"
    const char* mode;
    int selection;
    const char* output;
};

Text build(const Settings& s, const Text& key, const Text& iv, const Text& key_enc, const Text& iv_enc,
           const Text& padding = "Pkcs7") {
    Text alg = s.alg;
    auto f = alg == "AES"   ? cipher_cryptojs_aes_code
             : alg == "DES" ? cipher_cryptojs_des_code
                            : cipher_cryptojs_tripledes_code;
    return f(key, iv, key_enc, iv_enc, s.mode, padding, s.output, s.selection);
}

Text run(const Text& script, const Text& procedure, const Text& arg) {
    ScriptEngine e;
    e.execute_statement(script);
    return e.run(procedure, arg);
}

const Settings kModes[] = {{"", "CBC", 0, ""}, {"", "ECB", 1, ""}, {"", "CFB", 2, ""},
                           {"", "OFB", 3, ""}, {"", "CTR", 4, ""}, {"", "CTRGladman", 5, ""}};

TEST(CryptoJsScripts, RoundTripEveryAlgorithmModeAndOutput) {
    const Text data = "中文 text, \"quoted\" \\ and more than one block of data"_gbk;
    for (const char* alg : {"AES", "DES", "TripleDES"})
        for (const Settings& m : kModes)
            for (const char* out : {"Hex", "Base64"}) {
                Settings s{alg, m.mode, m.selection, out};
                Text a = alg;
                Text key = a == "AES"   ? "000102030405060708090a0b0c0d0e0f"
                           : a == "DES" ? "0123456789abcdef"
                                        : "0123456789abcdeffedcba987654321089abcdef01234567";
                Text iv = a == "AES" ? "zkxjclvbnmqaplso" : "12345678";
                Text script = build(s, key, iv, "Hex", "Utf8");
                Text enc = run(script, a + "_Encrypt", data);
                ASSERT_FALSE(enc.empty()) << alg << " " << m.mode << " " << out;
                EXPECT_EQ(run(script, a + "_Decrypt", enc), data) << alg << " " << m.mode << " " << out;
            }
}

Text hex_of(const ByteSet& b) {
    static const char* d = "0123456789abcdef";
    Text s;
    for (auto c : b)
        s += {d[c >> 4], d[c & 15]};
    return s;
}

ByteSet pkcs7(ByteSet b, std::size_t block) {
    std::size_t n = block - b.size() % block;
    b.insert(b.end(), n, std::uint8_t(n));
    return b;
}

// Ciphertexts of the scripts equal Nettle's for a fixed key and IV.
TEST(CryptoJsScripts, RoundTripEveryPadding) {
    const Text key = "000102030405060708090a0b0c0d0e0f", iv = "zkxjclvbnmqaplso";
    Settings cbc{"AES", "CBC", 0, "Base64"};
    for (const char* pad : {"Pkcs7", "AnsiX923", "Iso10126", "Iso97971", "ZeroPadding"}) {
        Text script = build(cbc, key, iv, "Hex", "Utf8", pad);
        EXPECT_EQ(run(script, "AES_Decrypt", run(script, "AES_Encrypt", "padded text")), "padded text")
            << pad;
    }
    Text script = build(cbc, key, iv, "Hex", "Utf8", "NoPadding");
    EXPECT_EQ(run(script, "AES_Decrypt", run(script, "AES_Encrypt", "sixteen bytes!!!")), "sixteen bytes!!!");
}

TEST(CryptoJsScripts, MatchNettle) {
    const Text data = "中文 and a fixed plaintext!"_gbk;
    const ByteSet plain = to_bytes(codepage::gbk_to_utf8(data));
    const ByteSet key = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                         0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
    const Text key_hex = hex_of(key), iv_text = "zkxjclvbnmqaplso";
    const ByteSet iv = to_bytes(iv_text);

    aes128_ctx aes;
    aes128_set_encrypt_key(&aes, key.data());
    auto ecb = [&](const ByteSet& in) {
        ByteSet out(in.size());
        aes128_encrypt(&aes, in.size(), out.data(), in.data());
        return out;
    };
    auto block_chain =
        [&](const ByteSet& in,
            const std::function<void(std::uint8_t*, const std::uint8_t*, std::uint8_t*)>& step) {
            ByteSet out(in.size()), reg = iv;
            for (std::size_t i = 0; i < in.size(); i += 16)
                step(reg.data(), in.data() + i, out.data() + i);
            return out;
        };
    ByteSet padded = pkcs7(plain, 16);
    ByteSet cbc(padded.size()), ctr(padded.size());
    {
        ByteSet ivc = iv;
        cbc_encrypt(&aes, (nettle_cipher_func*)aes128_encrypt, 16, ivc.data(), padded.size(), cbc.data(),
                    padded.data());
        ByteSet ctrv = iv;
        ctr_crypt(&aes, (nettle_cipher_func*)aes128_encrypt, 16, ctrv.data(), padded.size(), ctr.data(),
                  padded.data());
    }
    ByteSet cfb = block_chain(padded, [&](std::uint8_t* reg, const std::uint8_t* in, std::uint8_t* out) {
        std::uint8_t k[16];
        aes128_encrypt(&aes, 16, k, reg);
        for (int j = 0; j < 16; ++j)
            reg[j] = out[j] = in[j] ^ k[j];
    });
    ByteSet ofb = block_chain(padded, [&](std::uint8_t* reg, const std::uint8_t* in, std::uint8_t* out) {
        aes128_encrypt(&aes, 16, reg, reg);
        for (int j = 0; j < 16; ++j)
            out[j] = in[j] ^ reg[j];
    });
    struct Case {
        Settings s;
        ByteSet want;
    } cases[] = {
        {{"AES", "ECB", 1, "Hex"}, ecb(padded)}, {{"AES", "CBC", 0, "Hex"}, cbc},
        {{"AES", "CFB", 2, "Hex"}, cfb},         {{"AES", "OFB", 3, "Hex"}, ofb},
        {{"AES", "CTR", 4, "Hex"}, ctr},
    };
    for (auto& c : cases) {
        Text script = build(c.s, key_hex, iv_text, "Hex", "Utf8");
        EXPECT_EQ(run(script, "AES_Encrypt", data), hex_of(c.want)) << c.s.mode;
    }

    // DES and TripleDES in CBC.
    const ByteSet dkey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    const ByteSet tkey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98,
                          0x76, 0x54, 0x32, 0x10, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67};
    const Text div_text = "12345678";
    ByteSet dpad = pkcs7(plain, 8), dout(dpad.size()), tout(dpad.size());
    des_ctx des;
    des_set_key(&des, dkey.data());
    ByteSet div = to_bytes(div_text);
    cbc_encrypt(&des, (nettle_cipher_func*)des_encrypt, 8, div.data(), dpad.size(), dout.data(), dpad.data());
    des3_ctx des3;
    des3_set_key(&des3, tkey.data());
    div = to_bytes(div_text);
    cbc_encrypt(&des3, (nettle_cipher_func*)des3_encrypt, 8, div.data(), dpad.size(), tout.data(),
                dpad.data());
    EXPECT_EQ(
        run(build({"DES", "CBC", 0, "Hex"}, hex_of(dkey), div_text, "Hex", "Utf8"), "DES_Encrypt", data),
        hex_of(dout));
    EXPECT_EQ(run(build({"TripleDES", "CBC", 0, "Hex"}, hex_of(tkey), div_text, "Hex", "Utf8"),
                  "TripleDES_Encrypt", data),
              hex_of(tout));
    // Base64 output is the library's Base64 of the same bytes.
    EXPECT_EQ(run(build({"AES", "ECB", 1, "Base64"}, key_hex, "", "Hex", "Utf8"), "AES_Encrypt", "x"),
              run(build({"AES", "ECB", 1, "Base64"}, "K34VFiiu0qar9xWICc9PPA==", "", "Base64", "Utf8"),
                  "AES_Encrypt", "x"));
}

TEST(CryptoJsScripts, BadSettingsFailQuietly) {
    // An unknown padding name, a quote in the key, a backslash: the call fails and gives "".
    Settings cbc{"AES", "CBC", 0, "Hex"};
    EXPECT_EQ(run(build(cbc, "00", "iv", "Hex", "Utf8", "Pkcs5"), "AES_Encrypt", "x"), "");
    EXPECT_EQ(run(build(cbc, "a\"b", "iv", "Utf8", "Utf8"), "AES_Encrypt", "x"), "");
    (void)run(build(cbc, "a\\", "iv\\\"", "Utf8", "Utf8"), "AES_Encrypt", "x");
    // Empty key and IV still build and run.
    (void)run(build(cbc, "", "", "Hex", "Hex", "NoPadding"), "AES_Encrypt", "x");
    // Decrypting garbage gives an empty text, not a crash.
    EXPECT_EQ(run(build(cbc, "000102030405060708090a0b0c0d0e0f", "zkxjclvbnmqaplso", "Hex", "Utf8"),
                  "AES_Decrypt", "zz"),
              "");
}

TEST(CryptoJsScripts, HelperFunctions) {
    ScriptEngine e;
    ASSERT_TRUE(e.execute_statement(Text(cryptojs_library_aes())));
    EXPECT_EQ(e.eval("HexEncode('ab\\xff')"), "6162ff");
    EXPECT_EQ(e.eval("HexDecode('0x6162')"), "ab");
    EXPECT_EQ(e.eval("HexDecode('616')"), "");
    EXPECT_EQ(e.eval("Base64Encode('a')"), "YQ==");
    EXPECT_EQ(e.eval("Base64Decode('YWJj')"), "abc");
    ASSERT_TRUE(e.execute_statement("var k = '0123456789abcdef', h = '000102030405060708090a0b0c0d0e0f';"));
    EXPECT_EQ(e.eval("decrypt_AES(encrypt_AES('hello', k, k, 2, 0), k, k, 2, 0)"), "hello");
    // Hex key, ECB, AnsiX923, hex result read back as hex input.
    Text hex = e.eval("encrypt_AES('hi', h, '', 1, 5, 1, 0, 0, 1)");
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(e.eval("decrypt_AES('" + hex + "', h, '', 1, 5, 1, 0, 1)"), "hi");
    // hextext on encrypt reads the plaintext as hex bytes.
    EXPECT_EQ(e.eval("decrypt_AES(encrypt_AES('6869', k, k, 0, 0, 0, 0, 1), k, k, 0, 0)"), "hi");
    EXPECT_EQ(e.eval("encrypt_AES('x', k, k, 'm', 0)"), "m  0");
    // Out-of-range indexes fall back to CBC and Pkcs7; missing ones count as 0.
    EXPECT_EQ(e.eval("decrypt_AES(encrypt_AES('x', k, k, 9, -3), k, k)"), "x");
}

} // namespace
