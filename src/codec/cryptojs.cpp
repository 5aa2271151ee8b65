#include "codec/cryptojs.h"

#include "codec/escapes.h"
#include "platform/embedded.h"

std::string_view cryptojs_library_aes() {
    return TOOLBOX_EMBEDDED(cryptojs_aes);
}
std::string_view cryptojs_library_des() {
    return TOOLBOX_EMBEDDED(cryptojs_des);
}
std::string_view cryptojs_library_tripledes() {
    return TOOLBOX_EMBEDDED(cryptojs_tripledes);
}

namespace {

Text join_lines(std::initializer_list<const char*> lines, bool final_break) {
    Text out;
    std::size_t i = 0;
    for (const char* l : lines) {
        out += l;
        if (++i < lines.size() || final_break) out += "\r\n";
    }
    return out;
}

Text with_algorithm(Text t, std::string_view algorithm) {
    if (algorithm == "AES") return t;
    Text out;
    for (std::size_t p = 0;;) {
        std::size_t q = t.find("AES", p);
        out.append(t, p, q == Text::npos ? Text::npos : q - p);
        if (q == Text::npos) break;
        out += algorithm;
        p = q + 3;
    }
    return out;
}

const char kSampleKey[] = "5e1c83d9f0a24b67c8e29d14a7f03b56";
const char kSampleIv[] = "zkxjclvbnmqaplso";
const char kHexResult[] = "CryptoJS.enc.Hex.stringify(CryptoJS.enc.Base64.parse(encrypted.toString()))";
const char kHexResultSemicolon[] =
    "CryptoJS.enc.Hex.stringify(CryptoJS.enc.Base64.parse(encrypted.toString()));";
const char kBase64Result[] = "encrypted.toString()";
const char kPlainSource[] = "var srcs = str;";
const char kHexSource[] = "var srcs = CryptoJS.enc.Base64.stringify(CryptoJS.enc.Hex.parse(str));";

Text replace(const Text& t, const Text& f1, const Text& r1, const Text& f2 = {}, const Text& r2 = {},
             const Text& f3 = {}, const Text& r3 = {}, const Text& f4 = {}, const Text& r4 = {},
             const Text& f5 = {}, const Text& r5 = {}) {
    return text_replace_pairs(t, 0, 0, false, f1, r1, f2, r2, f3, r3, f4, r4, f5, r5);
}

Text build(std::string_view library, std::string_view algorithm, const Text& key, const Text& iv,
           const Text& key_enc, const Text& iv_enc, const Text& mode, const Text& padding, const Text& output,
           int mode_selection) {
    const Text alg(algorithm);
    const Text decrypt_call = "var decrypt = CryptoJS." + alg + ".decrypt(srcs, key";
    const Text decrypt_call_str = "var decrypt = CryptoJS." + alg + ".decrypt(str, key";
    const bool hex = output == "Hex";
    Text f;
    if (mode_selection == 1) {
        f = cryptojs_template_ecb(algorithm);
        if (hex) {
            f = replace(f, "Pkcs7", padding, "Base641", key_enc, kSampleKey, key, "ECB", mode, kPlainSource,
                        kHexSource);
        } else if (algorithm == "TripleDES") {
            f = replace(f, "Pkcs7", padding, "Base641", key_enc, kSampleKey, key, kHexResultSemicolon,
                        kBase64Result, "ECB", mode);
        } else {
            f = replace(f, "Pkcs7", padding, "Base641", key_enc, kSampleKey, key, kHexResult, kBase64Result,
                        "ECB", mode);
            f = replace(f, kPlainSource, "", decrypt_call, decrypt_call_str);
        }
    } else {
        f = cryptojs_template_cbc(algorithm);
        f = replace(f, kSampleKey, key, kSampleIv, iv, "Hex1", key_enc, "Utf82", iv_enc, "CBC", mode);
        if (hex)
            f = replace(f, "Pkcs7", padding);
        else
            f = replace(f, "Pkcs7", padding, kHexResultSemicolon, kBase64Result, kHexSource, "", decrypt_call,
                        decrypt_call_str);
    }
    return Text(library) + f;
}

} // namespace

Text cryptojs_template_ecb(std::string_view algorithm) {
    return with_algorithm(
        join_lines({"var key = CryptoJS.enc.Base641.parse(\"5e1c83d9f0a24b67c8e29d14a7f03b56\");", "",
                    "function AES_Encrypt(str) {", "    var srcs = CryptoJS.enc.Utf8.parse(str);",
                    "    var encrypted = CryptoJS.AES.encrypt(srcs, key, {",
                    "        mode: CryptoJS.mode.ECB,", "        padding: CryptoJS.pad.Pkcs7", "    });",
                    "    return CryptoJS.enc.Hex.stringify(CryptoJS.enc.Base64.parse(encrypted.toString()));",
                    "}", "", "function AES_Decrypt(str) {", "    var srcs = str;",
                    "    var decrypt = CryptoJS.AES.decrypt(srcs, key, {", "        mode: CryptoJS.mode.ECB,",
                    "        padding: CryptoJS.pad.Pkcs7", "    });",
                    "    return decrypt.toString(CryptoJS.enc.Utf8);", "}"},
                   true),
        algorithm);
}

Text cryptojs_template_cbc(std::string_view algorithm) {
    return with_algorithm(
        join_lines({"var key = CryptoJS.enc.Hex1.parse(\"5e1c83d9f0a24b67c8e29d14a7f03b56\");",
                    "var iv = CryptoJS.enc.Utf82.parse(\"zkxjclvbnmqaplso\");",
                    "",
                    "function AES_Encrypt(str) {",
                    "    var srcs = CryptoJS.enc.Utf8.parse(str);",
                    "    var encrypted = CryptoJS.AES.encrypt(srcs, key, {",
                    "        iv: iv,",
                    "        mode: CryptoJS.mode.CBC,",
                    "        padding: CryptoJS.pad.Pkcs7",
                    "    });",
                    "    return CryptoJS.enc.Hex.stringify(CryptoJS.enc.Base64.parse(encrypted.toString()));",
                    "}",
                    "",
                    "function AES_Decrypt(str) {",
                    "    var srcs = CryptoJS.enc.Base64.stringify(CryptoJS.enc.Hex.parse(str));",
                    "    var decrypt = CryptoJS.AES.decrypt(srcs, key, {",
                    "        iv: iv,",
                    "        mode: CryptoJS.mode.CBC,",
                    "        padding: CryptoJS.pad.Pkcs7",
                    "    });",
                    "    return decrypt.toString(CryptoJS.enc.Utf8);",
                    "}"},
                   false),
        algorithm);
}

Text cipher_cryptojs_aes_code(const Text& key, const Text& iv, const Text& key_encoding,
                              const Text& iv_encoding, const Text& mode, const Text& padding,
                              const Text& output, int mode_selection) {
    return build(cryptojs_library_aes(), "AES", key, iv, key_encoding, iv_encoding, mode, padding, output,
                 mode_selection);
}

Text cipher_cryptojs_des_code(const Text& key, const Text& iv, const Text& key_encoding,
                              const Text& iv_encoding, const Text& mode, const Text& padding,
                              const Text& output, int mode_selection) {
    return build(cryptojs_library_des(), "DES", key, iv, key_encoding, iv_encoding, mode, padding, output,
                 mode_selection);
}

Text cipher_cryptojs_tripledes_code(const Text& key, const Text& iv, const Text& key_encoding,
                                    const Text& iv_encoding, const Text& mode, const Text& padding,
                                    const Text& output, int mode_selection) {
    return build(cryptojs_library_tripledes(), "TripleDES", key, iv, key_encoding, iv_encoding, mode, padding,
                 output, mode_selection);
}
