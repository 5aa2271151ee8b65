#include "platform/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/unorm2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace codepage {
namespace detail {
extern const std::uint16_t kSimplifiedToTraditional[][2];
extern const unsigned kSimplifiedToTraditionalCount;
extern const std::uint16_t kTraditionalToSimplified[][2];
extern const unsigned kTraditionalToSimplifiedCount;
} // namespace detail

namespace {

const char* icu_name(unsigned cp) {
    switch (cp) {
    case CP_ACP:
    case CP_GBK:
        return "windows-936-2000";
    case CP_BIG5:
        return "windows-950-2000";
    case CP_UTF8:
        return "UTF-8";
    case 1200:
        return "UTF-16LE";
    case 1252:
        return "windows-1252";
    default:
        return nullptr;
    }
}

// What an unmappable character becomes: '?' unless the caller gave another default character.
struct DefaultChar {
    char bytes[2] = {'?', 0};
    int len = 1;
    bool used = false;
};

DefaultChar make_default(const char* d) {
    DefaultChar dc;
    if (d) {
        dc.bytes[0] = d[0];
        dc.len = 1;
        if (std::uint8_t(d[0]) >= 0x81 && d[1]) {
            dc.bytes[1] = d[1];
            dc.len = 2;
        }
    }
    return dc;
}

// Writes the default character for every unmappable code point, including the ones ICU would drop
// silently (zero-width and other default-ignorable characters).
void from_u_default(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                    UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;
    auto* dc = static_cast<DefaultChar*>(const_cast<void*>(context));
    *err = U_ZERO_ERROR;
    dc->used = true;
    ucnv_cbFromUWriteBytes(args, dc->bytes, dc->len, 0, err);
}

UConverter* open_converter(unsigned cp) {
    const char* name = icu_name(cp);
    if (!name) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &err);
    if (U_FAILURE(err)) return nullptr;
    ucnv_setFallback(c, true);
    return c;
}

// One converter per code page and thread, reset before each use.
struct ThreadConverters {
    struct Entry {
        unsigned cp;
        UConverter* c;
    };
    std::vector<Entry> list;
    ~ThreadConverters() {
        for (auto& e : list)
            ucnv_close(e.c);
    }
    UConverter* get(unsigned cp) {
        if (cp == CP_ACP) cp = CP_GBK;
        for (auto& e : list)
            if (e.cp == cp) {
                ucnv_reset(e.c);
                return e.c;
            }
        UConverter* c = open_converter(cp);
        if (c) list.push_back({cp, c});
        return c;
    }
};

UConverter* thread_converter(unsigned cp) {
    thread_local ThreadConverters converters;
    return converters.get(cp);
}

// ---- double-byte code pages: tables taken from ICU once ----

constexpr std::uint16_t kNoUnit = 0xFFFF;   // single[]: the byte is no character by itself
constexpr std::uint16_t kUnmapped = 0xFFFF; // enc[]: no form in the code page: the default character
constexpr std::uint16_t kSlow = 0xFFFE;     // enc[]: leave it to ICU

// What ICU makes of every single byte and every byte pair, probed once: the decoder then needs ICU
// only for what the probes could not settle. Encoding takes ICU's fallbacks too.
constexpr std::uint32_t kPairFound = 0x10000; // pair[]: the unit stands for both bytes
constexpr std::uint32_t kLeadAlone = 0x20000; // pair[]: the unit stands for the first byte only

struct Dbcs {
    bool ok = false;
    bool ascii = true;         // ASCII bytes and units map to themselves
    std::uint16_t single[256]; // unit of a byte on its own, kNoUnit for lead bytes
    std::vector<std::uint32_t> pair = std::vector<std::uint32_t>(65536, 0); // lead << 8 | next
    std::vector<std::uint16_t> enc = std::vector<std::uint16_t>(65536, kUnmapped);

    explicit Dbcs(unsigned cp) {
        std::fill(std::begin(single), std::end(single), kNoUnit);
        UConverter* c = open_converter(cp);
        if (!c) return;
        probe_bytes(c);
        probe_units(c);
        ucnv_close(c);
        for (int b = 0; b < 0x80; ++b)
            ascii = ascii && single[b] == b && enc[b] == b;
        ok = true;
    }

    void probe_bytes(UConverter* c) {
        bool lead[256] = {};
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            UChar u[4];
            UErrorCode err = U_ZERO_ERROR;
            ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
            ucnv_reset(c);
            int32_t n = ucnv_toUChars(c, u, 4, &in, 1, &err);
            if (err == U_TRUNCATED_CHAR_FOUND) {
                lead[b] = true;
                continue;
            }
            err = U_ZERO_ERROR;
            ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
            ucnv_reset(c);
            n = ucnv_toUChars(c, u, 4, &in, 1, &err);
            if (U_SUCCESS(err) && n == 1 && !U16_IS_SURROGATE(u[0]) && u[0] != kNoUnit) single[b] = u[0];
        }
        // Per lead byte one call over "lead, t, newline" for every t: the unit read at the lead, and
        // whether the next unit comes from t (the lead stood alone) or from the newline (both read).
        std::vector<char> in(3 * 256);
        std::vector<UChar> out(in.size() + 8);
        std::vector<int32_t> offsets(out.size());
        for (int l = 0; l < 256; ++l) {
            if (!lead[l]) continue;
            for (int t = 0; t < 256; ++t) {
                in[3 * t] = char(l);
                in[3 * t + 1] = char(t);
                in[3 * t + 2] = '\n';
            }
            UChar* target = out.data();
            const char* source = in.data();
            UErrorCode err = U_ZERO_ERROR;
            ucnv_reset(c);
            ucnv_toUnicode(c, &target, out.data() + out.size(), &source, in.data() + in.size(),
                           offsets.data(), true, &err);
            std::size_t n = std::size_t(target - out.data());
            if (U_FAILURE(err)) continue;
            for (std::size_t j = 0; j + 1 < n; ++j) {
                int32_t base = offsets[j];
                if (base < 0 || base % 3 != 0 || U16_IS_SURROGATE(out[j])) continue;
                int t = base / 3;
                if (offsets[j + 1] == base + 2)
                    pair[l << 8 | t] = kPairFound | out[j];
                else if (offsets[j + 1] == base + 1)
                    pair[l << 8 | t] = kLeadAlone | out[j]; // the second byte starts the next character
            }
        }
        // A byte that is a character by itself reads the same whatever follows it.
        for (int b = 0; b < 256; ++b)
            if (single[b] != kNoUnit)
                for (int t = 0; t < 256; ++t)
                    pair[b << 8 | t] = kLeadAlone | single[b];
    }

    // Flags the code points a conversion finds no form for (and writes nothing for them).
    static void flag_unmapped(const void* context, UConverterFromUnicodeArgs*, const UChar*, int32_t,
                              UChar32 code_point, UConverterCallbackReason reason, UErrorCode* err) {
        if (reason > UCNV_IRREGULAR) return;
        *err = U_ZERO_ERROR;
        auto* flags = static_cast<std::vector<bool>*>(const_cast<void*>(context));
        if (code_point >= 0 && code_point < 0x10000) (*flags)[std::size_t(code_point)] = true;
    }

    // One call over every BMP code point; the offsets tell which bytes belong to which.
    void probe_units(UConverter* c) {
        std::vector<UChar> all;
        for (UChar32 cp32 = 0; cp32 < 0x10000; ++cp32)
            if (!U_IS_SURROGATE(cp32)) all.push_back(UChar(cp32));
        std::vector<bool> unmapped(65536);
        std::vector<char> out(4 * all.size() + 16);
        std::vector<int32_t> offsets(out.size());
        UErrorCode err = U_ZERO_ERROR;
        ucnv_setFromUCallBack(c, flag_unmapped, &unmapped, nullptr, nullptr, &err);
        ucnv_reset(c);
        char* target = out.data();
        const UChar* source = all.data();
        ucnv_fromUnicode(c, &target, out.data() + out.size(), &source, all.data() + all.size(),
                         offsets.data(), true, &err);
        if (U_FAILURE(err)) {
            std::fill(enc.begin(), enc.end(), kSlow);
            return;
        }
        std::size_t n = std::size_t(target - out.data());
        for (std::size_t j = 0; j < n;) {
            std::size_t len = 1;
            while (j + len < n && offsets[j + len] == offsets[j])
                ++len;
            int32_t at = offsets[j];
            if (at >= 0 && std::size_t(at) < all.size()) {
                UChar u = all[std::size_t(at)];
                std::uint16_t code = kSlow;
                if (len == 1)
                    code = std::uint8_t(out[j]);
                else if (len == 2)
                    code = std::uint16_t(std::uint8_t(out[j]) << 8 | std::uint8_t(out[j + 1]));
                if (len == 2 && code < 0x100) code = kSlow; // a double-byte form that would read as single
                enc[u] = unmapped[u] ? kUnmapped : code;
            }
            j += len;
        }
    }
};

const Dbcs* dbcs_tables(unsigned cp) {
    if (cp == CP_ACP || cp == CP_GBK) {
        static const Dbcs gbk(CP_GBK);
        return gbk.ok ? &gbk : nullptr;
    }
    if (cp == CP_BIG5) {
        static const Dbcs big5(CP_BIG5);
        return big5.ok ? &big5 : nullptr;
    }
    return nullptr;
}

// ---- conversions into a buffer with room for the worst case ----
// Bytes -> units: room for 2 * n units. Units -> bytes: room for 4 * n bytes.

std::size_t icu_decode(unsigned cp, const char* s, std::size_t n, char16_t* d) {
    UConverter* c = thread_converter(cp);
    if (!c || n == 0) return 0;
    UErrorCode err = U_ZERO_ERROR;
    int32_t k = ucnv_toUChars(c, reinterpret_cast<UChar*>(d), int32_t(2 * n + 2), s, int32_t(n), &err);
    return U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING ? 0 : std::size_t(k);
}

// ICU over a short window from a byte the tables do not cover; returns the bytes it took (what it
// holds back of a character cut by the window end is left for the next round).
std::size_t icu_decode_window(unsigned cp, const char* s, std::size_t n, char16_t* d, std::size_t& k) {
    constexpr std::size_t kWindow = 32;
    UConverter* c = thread_converter(cp);
    if (!c) return n;
    std::size_t len = std::min(n, kWindow);
    bool flush = len == n;
    UChar* target = reinterpret_cast<UChar*>(d + k);
    const char* source = s;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(c, &target, target + 2 * len + 2, &source, s + len, nullptr, flush, &err);
    k = std::size_t(reinterpret_cast<char16_t*>(target) - d);
    std::size_t pending = flush ? 0 : std::size_t(std::max(0, int(ucnv_toUCountPending(c, &err))));
    std::size_t took = len - std::min(pending, len);
    return took ? took : len;
}

std::size_t decode(unsigned cp, const char* src, std::size_t n, char16_t* d) {
    if (cp == CP_UTF8) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t k = 0;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(d), int32_t(2 * n + 2), &k, src, int32_t(n), 0xFFFD,
                             nullptr, &err);
        return U_FAILURE(err) ? 0 : std::size_t(k);
    }
    const Dbcs* t = dbcs_tables(cp);
    if (!t || !t->ascii) return icu_decode(cp, src, n, d);
    auto* s = reinterpret_cast<const std::uint8_t*>(src);
    const std::uint32_t* pair = t->pair.data();
    std::size_t i = 0, k = 0;
    while (i + 1 < n) {
        std::uint8_t b = s[i];
        if (b < 0x80) {
            d[k++] = b;
            ++i;
            continue;
        }
        std::uint32_t e = pair[b << 8 | s[i + 1]];
        if (e & kPairFound) {
            d[k++] = char16_t(e);
            i += 2;
        } else if (e) {
            d[k++] = char16_t(e);
            ++i;
        } else {
            // Stateless code page: ICU picks up at a character boundary as if from the start.
            i += icu_decode_window(cp, src + i, n - i, d, k);
        }
    }
    if (i < n) {
        if (t->single[s[i]] != kNoUnit)
            d[k++] = t->single[s[i]];
        else
            icu_decode_window(cp, src + i, n - i, d, k);
    }
    return k;
}

std::size_t icu_encode(unsigned cp, const char16_t* s, std::size_t n, char* d, DefaultChar& dc) {
    UConverter* c = thread_converter(cp);
    if (!c || n == 0) return 0;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c, from_u_default, &dc, nullptr, nullptr, &err);
    int32_t k =
        ucnv_fromUChars(c, d, int32_t(4 * n + 4), reinterpret_cast<const UChar*>(s), int32_t(n), &err);
    return U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING ? 0 : std::size_t(k);
}

// Writes one default character for a code point the code page lacks.
inline std::size_t put_default(char* d, DefaultChar& dc) {
    dc.used = true;
    d[0] = dc.bytes[0];
    if (dc.len == 2) d[1] = dc.bytes[1];
    return std::size_t(dc.len);
}

inline std::size_t put_code(char* d, std::uint16_t code) {
    if (code < 0x100) {
        d[0] = char(code);
        return 1;
    }
    d[0] = char(code >> 8);
    d[1] = char(code);
    return 2;
}

std::size_t dbcs_encode(const Dbcs& t, unsigned cp, const char16_t* s, std::size_t n, char* d,
                        DefaultChar& dc) {
    std::size_t k = 0;
    const std::uint16_t* enc = t.enc.data();
    for (std::size_t i = 0; i < n; ++i) {
        char16_t u = s[i];
        if (u < 0x80) {
            d[k++] = char(enc[u]);
            continue;
        }
        std::uint16_t code = enc[u];
        if (U16_IS_SURROGATE(u)) {
            // No code point beyond the BMP has a form here: one default character per code point.
            if (U16_IS_LEAD(u) && i + 1 < n && U16_IS_TRAIL(s[i + 1])) ++i;
            k += put_default(d + k, dc);
        } else if (code == kUnmapped) {
            k += put_default(d + k, dc);
        } else if (code == kSlow) {
            k += icu_encode(cp, s + i, 1, d + k, dc);
        } else {
            k += put_code(d + k, code);
        }
    }
    return k;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::size_t utf8_encode(const char16_t* s, std::size_t n, char* out) {
    auto* d = reinterpret_cast<std::uint8_t*>(out);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t u = s[i];
        if (u < 0x80) {
            d[k++] = std::uint8_t(u);
        } else if (u < 0x800) {
            d[k++] = std::uint8_t(0xC0 | u >> 6);
            d[k++] = std::uint8_t(0x80 | (u & 0x3F));
        } else {
            if (U16_IS_SURROGATE(u)) {
                if (U16_IS_LEAD(u) && i + 1 < n && U16_IS_TRAIL(s[i + 1])) {
                    std::uint32_t c = U16_GET_SUPPLEMENTARY(u, s[i + 1]);
                    ++i;
                    d[k++] = std::uint8_t(0xF0 | c >> 18);
                    d[k++] = std::uint8_t(0x80 | (c >> 12 & 0x3F));
                    d[k++] = std::uint8_t(0x80 | (c >> 6 & 0x3F));
                    d[k++] = std::uint8_t(0x80 | (c & 0x3F));
                    continue;
                }
                u = 0xFFFD;
            }
            d[k++] = std::uint8_t(0xE0 | u >> 12);
            d[k++] = std::uint8_t(0x80 | (u >> 6 & 0x3F));
            d[k++] = std::uint8_t(0x80 | (u & 0x3F));
        }
    }
    return k;
}

// A UTF-8 sequence the fast loop does not read (four bytes, or broken): ICU up to the next byte that
// starts a sequence, then the tables. Sets i past it; returns the bytes written.
[[gnu::noinline]] std::size_t utf8_rest(const Dbcs& t, unsigned cp, const std::uint8_t* s, std::size_t n,
                                        std::size_t& i, char* d, DefaultChar& dc) {
    std::size_t j = i + 1;
    while (j < n && j < i + 4 && (s[j] & 0xC0) == 0x80)
        ++j;
    char16_t units[8];
    UErrorCode err = U_ZERO_ERROR;
    int32_t m = 0;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(units), 8, &m, reinterpret_cast<const char*>(s + i),
                         int32_t(j - i), 0xFFFD, nullptr, &err);
    i = j;
    return U_SUCCESS(err) ? dbcs_encode(t, cp, units, std::size_t(m), d, dc) : 0;
}

[[gnu::noinline]] std::size_t put_unusual(unsigned cp, std::uint16_t code, char16_t u, char* d,
                                          DefaultChar& dc) {
    return code == kUnmapped ? put_default(d, dc) : icu_encode(cp, &u, 1, d, dc);
}

// Copies eight ASCII bytes where eight follow, else the one at s; returns how many.
inline std::size_t copy_ascii(const std::uint8_t* s, std::size_t n, std::uint8_t* d) {
    std::uint64_t w;
    if (n >= 8 && (std::memcpy(&w, s, 8), (w & 0x8080808080808080ull) == 0)) {
        std::memcpy(d, &w, 8);
        return 8;
    }
    *d = *s;
    return 1;
}

// UTF-8 straight to a double-byte code page whose ASCII bytes are ASCII, as ICU's UTF-8 reading
// followed by the tables would give it. Never longer than the input.
std::size_t utf8_to_dbcs(const Dbcs& t, unsigned cp, const std::uint8_t* s, std::size_t n, char* d,
                         DefaultChar& dc) {
    const std::uint16_t* enc = t.enc.data();
    std::size_t i = 0, k = 0;
    while (i < n) {
        std::uint8_t b = s[i];
        if (b < 0x80) {
            std::size_t run = copy_ascii(s + i, n - i, reinterpret_cast<std::uint8_t*>(d) + k);
            i += run;
            k += run;
            continue;
        }
        char16_t u;
        if ((b & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            u = char16_t((b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
            if (u < 0x800 || U16_IS_SURROGATE(u)) {
                k += utf8_rest(t, cp, s, n, i, d + k, dc);
                continue;
            }
            i += 3;
        } else if ((b & 0xE0) == 0xC0 && b >= 0xC2 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            u = char16_t((b & 0x1F) << 6 | (s[i + 1] & 0x3F));
            i += 2;
        } else {
            k += utf8_rest(t, cp, s, n, i, d + k, dc);
            continue;
        }
        std::uint16_t code = enc[u];
        if (code >= kSlow) {
            k += put_unusual(cp, code, u, d + k, dc);
        } else if (code < 0x100) {
            d[k++] = char(code);
        } else {
            d[k] = char(code >> 8);
            d[k + 1] = char(code);
            k += 2;
        }
    }
    return k;
}

// A double-byte code page whose ASCII bytes are ASCII straight to UTF-8, as the tables and ICU's
// UTF-8 writing would give it; room for 3 * n + 8 bytes.
std::size_t dbcs_to_utf8(const Dbcs& t, unsigned cp, const std::uint8_t* s, std::size_t n, char* out) {
    const std::uint32_t* pair = t.pair.data();
    auto* d = reinterpret_cast<std::uint8_t*>(out);
    std::size_t i = 0, k = 0;
    while (i < n) {
        std::uint8_t b = s[i];
        if (b < 0x80) {
            std::size_t run = copy_ascii(s + i, n - i, reinterpret_cast<std::uint8_t*>(d) + k);
            i += run;
            k += run;
            continue;
        }
        std::uint32_t e = i + 1 < n                ? pair[b << 8 | s[i + 1]]
                          : t.single[b] != kNoUnit ? kLeadAlone | t.single[b]
                                                   : 0;
        if (e == 0) {
            char16_t units[2 * 32 + 2];
            std::size_t m = 0;
            i += icu_decode_window(cp, reinterpret_cast<const char*>(s + i), n - i, units, m);
            k += utf8_encode(units, m, out + k);
            continue;
        }
        i += e & kPairFound ? 2 : 1;
        std::uint32_t u = e & 0xFFFF; // never a surrogate: the probes leave those to ICU
        if (u < 0x80) {
            d[k++] = std::uint8_t(u);
        } else if (u < 0x800) {
            d[k] = std::uint8_t(0xC0 | u >> 6);
            d[k + 1] = std::uint8_t(0x80 | (u & 0x3F));
            k += 2;
        } else {
            d[k] = std::uint8_t(0xE0 | u >> 12);
            d[k + 1] = std::uint8_t(0x80 | (u >> 6 & 0x3F));
            d[k + 2] = std::uint8_t(0x80 | (u & 0x3F));
            k += 3;
        }
    }
    return k;
}

std::size_t encode(unsigned cp, const char16_t* s, std::size_t n, char* d, DefaultChar& dc) {
    if (cp == CP_UTF8) return utf8_encode(s, n, d);
    const Dbcs* t = dbcs_tables(cp);
    return t ? dbcs_encode(*t, cp, s, n, d, dc) : icu_encode(cp, s, n, d, dc);
}

// Scratch room kept per thread, given back when it grew large.
template <class T> struct RawBuffer {
    std::unique_ptr<T[]> data;
    std::size_t capacity = 0;
    std::size_t size = 0;
    // Room for n elements, not initialised; the contents are not kept.
    T* reserve(std::size_t n) {
        if (n > capacity) {
            data.reset(new T[n]);
            capacity = n;
        }
        return data.get();
    }
    void release_if_large() {
        if (capacity > (std::size_t(1) << 24)) {
            data.reset();
            capacity = size = 0;
        }
    }
};

// A count call is followed by the same conversion into a buffer of that count: the result of the
// count is kept, with a copy of its input, and handed out when the next call matches it exactly.
template <class In, class Out> struct LastConversion {
    bool valid = false;
    unsigned cp = 0;
    unsigned flags = 0;
    DefaultChar dc;
    RawBuffer<In> input;
    RawBuffer<Out> output;

    bool matches(unsigned c, unsigned f, const In* s, std::size_t n, const DefaultChar& d) const {
        return valid && cp == c && flags == f && dc.len == d.len && dc.bytes[0] == d.bytes[0] &&
               dc.bytes[1] == d.bytes[1] && input.size == n &&
               std::memcmp(input.data.get(), s, n * sizeof(In)) == 0;
    }
    void keep(unsigned c, unsigned f, const In* s, std::size_t n) {
        std::memcpy(input.reserve(n), s, n * sizeof(In));
        input.size = n;
        cp = c;
        flags = f;
        valid = true;
    }
    void release() {
        valid = false;
        input.release_if_large();
        output.release_if_large();
    }
};

unsigned same_cp(unsigned cp) {
    return cp == CP_ACP ? CP_GBK : cp;
}

// One bit per BMP unit with a combining class other than zero, looked up once.
const std::uint64_t* combining_marks() {
    static const std::vector<std::uint64_t> marks = [] {
        std::vector<std::uint64_t> m(65536 / 64);
        for (UChar32 c = 0x300; c < 0x10000; ++c)
            if (!U_IS_SURROGATE(c) && u_getCombiningClass(c) != 0) m[std::size_t(c) >> 6] |= 1ull << (c & 63);
        return m;
    }();
    return marks.data();
}

inline bool is_combining(const std::uint64_t* marks, char16_t u) {
    return marks[u >> 6] >> (u & 63) & 1;
}

// WC_COMPOSITECHECK: a base character followed by a combining mark becomes the precomposed
// character where Unicode has one (only such pairs; no other normalisation).
std::u16string compose_pairs(const char16_t* s, std::size_t n) {
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
    const std::uint64_t* marks = combining_marks();
    std::u16string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char16_t u = s[i];
        if (!out.empty() && nfc && is_combining(marks, u)) {
            UChar32 c = unorm2_composePair(nfc, out.back(), u);
            if (c > 0 && c < 0x10000) {
                out.back() = char16_t(c);
                continue;
            }
        }
        out.push_back(u);
    }
    return out;
}

bool needs_compose(const char16_t* s, std::size_t n) {
    const std::uint64_t* marks = combining_marks();
    for (std::size_t i = 1; i < n; ++i)
        if (is_combining(marks, s[i])) return true;
    return false;
}

bool known(unsigned cp) {
    return icu_name(cp) != nullptr;
}

} // namespace

// The string forms convert into scratch room and hand back an exact copy, so a result does not keep
// the worst case's capacity.
std::u16string MultiByteToWideChar(unsigned cp, std::string_view bytes) {
    if (bytes.empty() || !known(cp)) return {};
    thread_local RawBuffer<char16_t> buf;
    char16_t* d = buf.reserve(2 * bytes.size() + 2);
    std::u16string out(d, decode(cp, bytes.data(), bytes.size(), d));
    buf.release_if_large();
    return out;
}

std::string WideCharToMultiByte(unsigned cp, std::u16string_view wide) {
    if (wide.empty() || !known(cp)) return {};
    DefaultChar dc;
    thread_local RawBuffer<char> buf;
    char* d = buf.reserve(4 * wide.size() + 4);
    std::string out(d, encode(cp, wide.data(), wide.size(), d, dc));
    buf.release_if_large();
    return out;
}

int MultiByteToWideChar(unsigned cp, unsigned flags, const char* src, int src_len, char16_t* dst,
                        int dst_len) {
    if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len > 0 && !dst) || !known(cp)) return 0;
    std::size_t n = src_len == -1 ? std::strlen(src) + 1 : std::size_t(src_len);
    cp = same_cp(cp);
    thread_local LastConversion<char, char16_t> last;
    DefaultChar none;
    std::size_t room = 2 * n + 2;
    if (dst_len == 0) {
        last.output.size = decode(cp, src, n, last.output.reserve(room));
        last.keep(cp, flags, src, n);
        return int(last.output.size);
    }
    std::size_t cap = std::size_t(dst_len);
    if (last.matches(cp, flags, src, n, none)) {
        std::size_t k = last.output.size;
        std::memcpy(dst, last.output.data.get(), std::min(k, cap) * sizeof(char16_t));
        last.release();
        return k <= cap ? int(k) : 0;
    }
    if (cap >= room) return int(decode(cp, src, n, dst));
    thread_local RawBuffer<char16_t> scratch;
    std::size_t k = decode(cp, src, n, scratch.reserve(room));
    std::memcpy(dst, scratch.data.get(), std::min(k, cap) * sizeof(char16_t));
    scratch.release_if_large();
    return k <= cap ? int(k) : 0;
}

int WideCharToMultiByte(unsigned cp, unsigned flags, const char16_t* src, int src_len, char* dst, int dst_len,
                        const char* default_char, bool* used_default) {
    if (used_default) *used_default = false;
    if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len > 0 && !dst) || !known(cp)) return 0;
    std::size_t n = src_len == -1 ? std::char_traits<char16_t>::length(src) + 1 : std::size_t(src_len);
    cp = same_cp(cp);
    DefaultChar dc = make_default(cp == CP_UTF8 ? nullptr : default_char);
    thread_local LastConversion<char16_t, char> last;
    // The most the conversion can write: two bytes a unit in a double-byte code page, three in UTF-8.
    std::size_t room = (cp == CP_UTF8 ? 3 : dbcs_tables(cp) ? 2 : 4) * n + 4;
    auto run = [&](const char16_t* s, std::size_t len, char* d) {
        if ((flags & WC_COMPOSITECHECK) && needs_compose(s, len)) {
            std::u16string composed = compose_pairs(s, len);
            return encode(cp, composed.data(), composed.size(), d, dc);
        }
        return encode(cp, s, len, d, dc);
    };
    std::size_t k;
    if (dst_len == 0) {
        k = last.output.size = run(src, n, last.output.reserve(room));
        last.keep(cp, flags, src, n);
        last.dc = dc;
    } else if (last.matches(cp, flags, src, n, dc)) {
        k = last.output.size;
        dc.used = last.dc.used;
        std::memcpy(dst, last.output.data.get(), std::min(k, std::size_t(dst_len)));
        last.release();
        if (k > std::size_t(dst_len)) k = 0;
    } else if (std::size_t(dst_len) >= room) {
        k = run(src, n, dst);
    } else {
        thread_local RawBuffer<char> scratch;
        k = run(src, n, scratch.reserve(room));
        std::memcpy(dst, scratch.data.get(), std::min(k, std::size_t(dst_len)));
        if (k > std::size_t(dst_len)) k = 0;
        scratch.release_if_large();
    }
    if (used_default) *used_default = dc.used;
    return int(k);
}

namespace {

// The generated pairs spread over every double-byte code, built once: code -> mapped code.
std::vector<std::uint16_t> chinese_map(const std::uint16_t (*pairs)[2], unsigned count) {
    std::vector<std::uint16_t> map(65536);
    for (unsigned c = 0; c < 65536; ++c)
        map[c] = std::uint16_t(c);
    for (unsigned i = 0; i < count; ++i)
        map[pairs[i][0]] = pairs[i][1];
    return map;
}

} // namespace

int LCMapStringA(unsigned locale, unsigned flags, const char* src, int src_len, char* dst, int dst_len) {
    if (locale != LOCALE_ZH_CN && locale != 0) return 0;
    const std::uint16_t* map;
    if (flags == LCMAP_TRADITIONAL_CHINESE) {
        static const auto s2t =
            chinese_map(detail::kSimplifiedToTraditional, detail::kSimplifiedToTraditionalCount);
        map = s2t.data();
    } else if (flags == LCMAP_SIMPLIFIED_CHINESE) {
        static const auto t2s =
            chinese_map(detail::kTraditionalToSimplified, detail::kTraditionalToSimplifiedCount);
        map = t2s.data();
    } else {
        return 0;
    }
    if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len > 0 && !dst)) return 0;
    std::size_t n = src_len == -1 ? std::strlen(src) + 1 : std::size_t(src_len);
    if (dst_len == 0) return int(n);
    std::size_t cap = std::size_t(dst_len);
    auto* s = reinterpret_cast<const std::uint8_t*>(src);
    std::size_t i = 0;
    while (i < n && i < cap) {
        if (s[i] >= 0x81 && s[i] <= 0xFE && i + 1 < n) {
            std::uint16_t code = map[s[i] << 8 | s[i + 1]];
            dst[i] = char(code >> 8);
            if (i + 1 == cap) return 0;
            dst[i + 1] = char(code & 0xFF);
            i += 2;
        } else {
            dst[i] = char(s[i]);
            ++i;
        }
    }
    return i == n ? int(n) : 0;
}

std::string gbk_to_utf8(std::string_view gbk) {
    const Dbcs* t = dbcs_tables(CP_GBK);
    if (gbk.empty()) return {};
    if (!t || !t->ascii) return WideCharToMultiByte(CP_UTF8, MultiByteToWideChar(CP_GBK, gbk));
    // At most three bytes per byte read (the one-byte euro sign takes three).
    thread_local RawBuffer<char> buf;
    char* d = buf.reserve(3 * gbk.size() + 8);
    std::size_t k =
        dbcs_to_utf8(*t, CP_GBK, reinterpret_cast<const std::uint8_t*>(gbk.data()), gbk.size(), d);
    std::string out(d, k);
    buf.release_if_large();
    return out;
}

Text utf8_to_gbk(std::string_view utf8) {
    const Dbcs* t = dbcs_tables(CP_GBK);
    if (utf8.empty()) return {};
    if (!t || !t->ascii) return WideCharToMultiByte(CP_GBK, MultiByteToWideChar(CP_UTF8, utf8));
    thread_local RawBuffer<char> buf;
    DefaultChar dc;
    char* d = buf.reserve(utf8.size() + 8);
    std::size_t k =
        utf8_to_dbcs(*t, CP_GBK, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), d, dc);
    Text out(d, k);
    buf.release_if_large();
    return out;
}

Text wide_to_gbk_crlf(std::u16string_view w) {
    const Dbcs* t = dbcs_tables(CP_GBK);
    const std::size_t n = w.size();
    auto bare_lf = [&](std::size_t i) { return w[i] == u'\n' && (i == 0 || w[i - 1] != u'\r'); };
    if (!t || !t->ascii) {
        Text g = WideCharToMultiByte(CP_GBK, w), out;
        out.reserve(g.size() + g.size() / 16);
        for (std::size_t i = 0; i < g.size(); ++i) {
            if (g[i] == '\n' && (i == 0 || g[i - 1] != '\r')) out += '\r';
            out += g[i];
        }
        return out;
    }
    const std::uint16_t* enc = t->enc.data();
    DefaultChar dc;
    // Code points the tables leave to ICU or to the default character, one at a time.
    auto unusual = [&](std::size_t& i, char* d) {
        char16_t u = w[i];
        if (U16_IS_SURROGATE(u)) {
            if (U16_IS_LEAD(u) && i + 1 < n && U16_IS_TRAIL(w[i + 1])) ++i;
            return put_default(d, dc);
        }
        return put_unusual(CP_GBK, enc[u], u, d, dc);
    };
    std::size_t size = 0;
    char scratch[8];
    for (std::size_t i = 0; i < n; ++i) {
        char16_t u = w[i];
        if (u < 0x80)
            size += 1 + std::size_t(bare_lf(i));
        else if (std::uint16_t code = enc[u]; code < kSlow && !U16_IS_SURROGATE(u))
            size += code < 0x100 ? 1 : 2;
        else
            size += unusual(i, scratch);
    }
    Text out(size, '\0');
    char* d = out.data();
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t u = w[i];
        if (u < 0x80) {
            if (bare_lf(i)) d[k++] = '\r';
            d[k++] = char(u);
        } else if (std::uint16_t code = enc[u]; code < kSlow && !U16_IS_SURROGATE(u)) {
            k += put_code(d + k, code);
        } else {
            k += unusual(i, d + k);
        }
    }
    out.resize(k);
    return out;
}

} // namespace codepage
