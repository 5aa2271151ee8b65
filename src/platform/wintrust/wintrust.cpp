#include "platform/wintrust/wintrust.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <nettle/eddsa.h>
#include <nettle/sha2.h>

#include <optional>
#include <vector>

namespace wintrust {
namespace {

std::optional<std::vector<std::uint8_t>> from_hex(std::string_view h, std::size_t bytes) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (h.size() != bytes * 2) return std::nullopt;
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        int a = digit(h[2 * i]), b = digit(h[2 * i + 1]);
        if (a < 0 || b < 0) return std::nullopt;
        out[i] = std::uint8_t(a * 16 + b);
    }
    return out;
}

std::string to_hex(const std::uint8_t* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::string signed_message(const ByteSet& data, const std::string& publisher_utf8) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    return "file-signature-1\n" + publisher_utf8 + "\n" + to_hex(digest, sizeof digest);
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    std::size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

} // namespace

LONG WinVerifyTrust(const Text& file, const Text& public_key_hex, Text* publisher) {
    auto key = from_hex(std::string_view(public_key_hex), ED25519_KEY_SIZE);
    if (!key) return TRUST_E_PROVIDER_UNKNOWN;
    auto data = files::read_file(file);
    if (!data) return TRUST_E_SUBJECT_FORM_UNKNOWN;
    auto sig_file = files::read_file(file + ".sig");
    if (!sig_file) return TRUST_E_NOSIGNATURE;
    std::optional<std::string> name, sig_hex;
    std::string text(sig_file->begin(), sig_file->end());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line = trim(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? text.size() : end + 1;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = trim(line.substr(0, eq)), v = trim(line.substr(eq + 1));
        if (k == "publisher" && !name) name = v;
        if (k == "ed25519" && !sig_hex) sig_hex = v;
    }
    if (!name || !sig_hex) return TRUST_E_NOSIGNATURE;
    auto sig = from_hex(*sig_hex, ED25519_SIGNATURE_SIZE);
    if (!sig) return TRUST_E_NOSIGNATURE;
    std::string msg = signed_message(*data, *name);
    if (!ed25519_sha512_verify(key->data(), msg.size(), reinterpret_cast<const std::uint8_t*>(msg.data()),
                               sig->data()))
        return TRUST_E_BAD_DIGEST;
    if (publisher) *publisher = codepage::utf8_to_gbk(*name);
    return ERROR_SUCCESS;
}

Text public_key_of(const Text& private_key_hex) {
    auto priv = from_hex(std::string_view(private_key_hex), ED25519_KEY_SIZE);
    if (!priv) return {};
    std::uint8_t pub[ED25519_KEY_SIZE];
    ed25519_sha512_public_key(pub, priv->data());
    return to_hex(pub, sizeof pub);
}

std::string signature_file_text(const ByteSet& data, const Text& publisher, const Text& private_key_hex) {
    auto priv = from_hex(std::string_view(private_key_hex), ED25519_KEY_SIZE);
    if (!priv) return {};
    std::uint8_t pub[ED25519_KEY_SIZE], sig[ED25519_SIGNATURE_SIZE];
    ed25519_sha512_public_key(pub, priv->data());
    const std::string name = codepage::gbk_to_utf8(publisher);
    std::string msg = signed_message(data, name);
    ed25519_sha512_sign(pub, priv->data(), msg.size(), reinterpret_cast<const std::uint8_t*>(msg.data()),
                        sig);
    return "publisher=" + name + "\ned25519=" + to_hex(sig, sizeof sig) + "\n";
}

} // namespace wintrust
