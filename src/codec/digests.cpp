#include "codec/digests.h"

#include "codec/converters.h"
#include "codec/escapes.h"

#include "platform/codepage.h"
#include "platform/cryptoapi/cryptoapi.h"

#include <array>
#include <chrono>
#include <cstdio>

using namespace cryptoapi;

Text hash_cryptoapi_hex(const ByteSet& data, std::uint32_t alg, std::uint32_t len) {
    HCRYPTPROV prov = 0;
    if (!CryptAcquireContextA(&prov, "", "", PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        !CryptAcquireContextA(&prov, "", "", PROV_RSA_FULL, 0))
        return {};
    HCRYPTHASH hash = 0;
    ByteSet value(len, 0);
    DWORD got = len;
    bool ok = CryptCreateHash(prov, alg, 0, 0, &hash) &&
              CryptHashData(hash, data.data(), DWORD(data.size()), 0) &&
              CryptGetHashParam(hash, HP_HASHVAL, value.data(), &got, 0);
    if (hash) CryptDestroyHash(hash);
    CryptReleaseContext(prov, 0);
    if (!ok) return {};
    static const char digits[] = "0123456789ABCDEF";
    Text out;
    out.reserve(value.size() * 2);
    for (std::uint8_t b : value) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

namespace {

Text lower(Text s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

} // namespace

Text hash_md5_hex(const ByteSet& data, bool upper, bool sixteen) {
    Text h = hash_cryptoapi_hex(data, CALG_MD5, 16);
    if (!upper) h = lower(h);
    if (sixteen) return h.size() >= 24 ? h.substr(8, 16) : Text();
    return h;
}

Text hash_md4_hex(const ByteSet& data) {
    return lower(hash_cryptoapi_hex(data, CALG_MD4, 16));
}
Text hash_md2_hex(const ByteSet& data) {
    return lower(hash_cryptoapi_hex(data, CALG_MD2, 16));
}
Text hash_sha1_hex(const ByteSet& data) {
    return lower(hash_cryptoapi_hex(data, CALG_SHA1, 20));
}

Text hash_md5_utf8_hex(const Text& text, bool upper, bool sixteen) {
    return hash_md5_hex(to_bytes(enc_gbk_to_utf8(text)), upper, sixteen);
}

Text hash_crc32_hex(const ByteSet& data) {
    std::array<std::uint32_t, 256> table;
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : data)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", ~crc);
    return buf;
}

namespace {

// Key scheduling and generation of the system's variant: j starts at 255 and every step adds one
// more than RC4 does; generation steps i by two.
ByteSet rc4_variant(const ByteSet& in, const Text& key) {
    std::uint8_t s[256], k[256];
    for (int i = 0; i < 256; ++i) {
        s[i] = std::uint8_t(i);
        k[i] = key.empty() ? 0 : std::uint8_t(key[std::size_t(i) % key.size()]);
    }
    unsigned j = 255;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + 1 + s[i] + k[i]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    ByteSet out(in.size());
    unsigned i = 255;
    j = 255;
    for (std::size_t n = 0; n < in.size(); ++n) {
        i = (i + 2) & 0xFF;
        j = (j + 1 + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = in[n] ^ s[(s[i] + s[j]) & 0xFF];
    }
    return out;
}

} // namespace

Text cipher_rc4_encrypt_hex(const Text& data, const Text& key) {
    Text out;
    for (std::uint8_t b : rc4_variant(to_bytes(data), key)) {
        out += enc_byte_to_hex(b);
        out += ',';
    }
    return out;
}

Text cipher_rc4_decrypt_hex(const Text& hex, const Text& key) {
    Text digits;
    for (char c : hex)
        if (c != ',') digits += c;
    ByteSet bytes;
    for (std::size_t p = 0; p < digits.size(); p += 2)
        bytes.push_back(std::uint8_t(enc_hex_to_int(digits.substr(p, 2)) & 0xFF));
    return bytes_as_text(rc4_variant(bytes, key));
}

Text enc_byte_to_hex(std::uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    return Text{digits[b >> 4], digits[b & 0xF]};
}

namespace {
const std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

Text enc_base64_encode(const ByteSet& data) {
    Text out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        std::size_t n = std::min<std::size_t>(3, data.size() - i);
        std::uint32_t v = std::uint32_t(data[i]) << 16;
        if (n > 1) v |= std::uint32_t(data[i + 1]) << 8;
        if (n > 2) v |= data[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += n > 1 ? kBase64[(v >> 6) & 63] : '=';
        out += n > 2 ? kBase64[v & 63] : '=';
    }
    return out;
}

ByteSet enc_base64_decode(const Text& text, bool cut_zeros) {
    Text t;
    t.reserve(text.size());
    for (char c : text)
        if (c != ' ') t += c;
    Text clean;
    clean.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            ++i;
            continue;
        }
        clean += t[i];
    }
    ByteSet out;
    out.reserve(clean.size() / 4 * 3);
    unsigned v[4] = {0, 0, 0, 0}; // positions a group does not reach keep the previous group's values
    int ended_at = 0;             // 1-4: the character that ended the last group's lookup; 0 none
    for (std::size_t g = 0; g + 4 <= clean.size(); g += 4) {
        ended_at = 0;
        for (int k = 0; k < 4; ++k) {
            auto p = kBase64.find(clean[g + std::size_t(k)]);
            if (p == std::string_view::npos) {
                ended_at = k + 1;
                break;
            }
            v[k] = unsigned(p);
        }
        out.push_back(std::uint8_t((v[0] * 4) | (v[1] / 16)));
        out.push_back(std::uint8_t((v[1] * 16) | (v[2] / 4)));
        out.push_back(std::uint8_t((v[2] * 64) | v[3]));
    }
    if (ended_at > 0) out.resize(out.size() - std::min<std::size_t>(out.size(), std::size_t(5 - ended_at)));
    return cut_zeros ? enc_strip_trailing_zeros(out) : out;
}

ByteSet enc_strip_trailing_zeros(const ByteSet& data) {
    std::size_t n = data.size();
    while (n > 0 && data[n - 1] == 0)
        --n;
    return ByteSet(data.begin(), data.begin() + std::ptrdiff_t(n));
}

ByteSet enc_base64_encode_cryptoapi(const ByteSet& data) {
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD size = 0;
    if (!CryptBinaryToStringA(data.data(), DWORD(data.size()), flags, nullptr, &size)) return {};
    ByteSet buf(size, 0);
    CryptBinaryToStringA(data.data(), DWORD(data.size()), flags, reinterpret_cast<char*>(buf.data()), &size);
    return buf;
}

ByteSet enc_base64_decode_cryptoapi(const ByteSet& text) {
    auto p = reinterpret_cast<const char*>(text.data());
    DWORD size = 0;
    if (text.empty() ||
        !CryptStringToBinaryA(p, DWORD(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr))
        return {};
    ByteSet buf(size, 0);
    CryptStringToBinaryA(p, DWORD(text.size()), CRYPT_STRING_BASE64, buf.data(), &size, nullptr, nullptr);
    return buf;
}

namespace {

// Days from 1970-01-01 in the proleptic Gregorian calendar, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

DateTime civil_from_seconds(std::int64_t s) {
    // Floor division by a day without forming s - 86399, which overflows for the lowest stamps.
    std::int64_t z = s / 86400;
    std::int64_t rem = s % 86400;
    if (rem < 0) {
        rem += 86400;
        --z;
    }
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    DateTime d;
    d.day = int(doy - (153 * mp + 2) / 5 + 1);
    d.month = int(mp < 10 ? mp + 3 : mp - 9);
    d.year = int(std::int64_t(yoe) + era * 400 + (d.month <= 2));
    d.hour = int(rem / 3600);
    d.minute = int(rem / 60 % 60);
    d.second = int(rem % 60);
    return d;
}

std::int64_t seconds_of(const DateTime& d) {
    return days_from_civil(d.year, unsigned(d.month), unsigned(d.day)) * 86400 + d.hour * 3600 +
           d.minute * 60 + d.second;
}

constexpr std::int64_t kBeijingOffset = 8 * 3600;

} // namespace

DateTime enc_timestamp_to_datetime(std::int64_t t, bool seconds, bool beijing) {
    if (t > 9999999999LL) t /= 1000;
    const std::int64_t base = beijing ? kBeijingOffset : 0;
    // Added as 64 bits: a 32-bit sum would wrap stamps after 2038 back to 1901.
    return civil_from_seconds(base + (seconds ? t : t / 1000));
}

std::int64_t enc_datetime_to_timestamp(std::optional<DateTime> d) {
    if (!d) {
        auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
        d = civil_from_seconds(now + kBeijingOffset);
    }
    return seconds_of(*d) - kBeijingOffset;
}

Text datetime_to_text(const DateTime& d) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d年%d月%d日%d时%d分%d秒", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return codepage::utf8_to_gbk(buf);
}

DateTime datetime_from_text(const Text& t) {
    // Digits are ASCII and never GBK trail bytes, so a byte walk is safe here.
    std::vector<std::string> runs;
    std::string cur;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            cur += c;
        } else if (!cur.empty()) {
            runs.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) runs.push_back(cur);
    if (runs.size() == 1 && (runs[0].size() == 8 || runs[0].size() == 14)) {
        std::string s = runs[0];
        runs = {s.substr(0, 4), s.substr(4, 2), s.substr(6, 2)};
        if (s.size() == 14) {
            runs.push_back(s.substr(8, 2));
            runs.push_back(s.substr(10, 2));
            runs.push_back(s.substr(12, 2));
        }
    }
    const DateTime none{100, 1, 1, 0, 0, 0};
    if (runs.size() < 3 || runs.size() > 6) return none;
    int v[6] = {0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].size() > 9) return none;
        v[i] = std::stoi(runs[i]);
    }
    static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (v[0] < 100 || v[0] > 9999 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > mdays[v[1] - 1] ||
        v[3] > 23 || v[4] > 59 || v[5] > 59)
        return none;
    const bool leap = (v[0] % 4 == 0 && v[0] % 100 != 0) || v[0] % 400 == 0;
    if (v[1] == 2 && v[2] == 29 && !leap) return none;
    return DateTime{v[0], v[1], v[2], v[3], v[4], v[5]};
}
