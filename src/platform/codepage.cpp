#include "platform/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/unorm2.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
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

// ---- output sinks: count only, or write into a bounded buffer ----

template <class Unit> struct CountSink {
    std::size_t n = 0;
    bool put(Unit) {
        ++n;
        return true;
    }
    bool put_run(const Unit*, std::size_t len) {
        n += len;
        return true;
    }
    template <class Byte> bool put_ascii(const Byte*, std::size_t len) {
        n += len;
        return true;
    }
};

template <class Unit> struct BufSink {
    Unit* p;
    std::size_t cap;
    std::size_t n = 0;
    bool full = false;
    bool put(Unit u) {
        if (n == cap) return !(full = true);
        p[n++] = u;
        return true;
    }
    bool put_run(const Unit* s, std::size_t len) {
        std::size_t k = std::min(len, cap - n);
        std::memcpy(p + n, s, k * sizeof(Unit));
        n += k;
        if (k < len) full = true;
        return !full;
    }
    template <class Byte> bool put_ascii(const Byte* s, std::size_t len) {
        std::size_t k = std::min(len, cap - n);
        Unit* d = p + n;
        for (std::size_t i = 0; i < k; ++i)
            d[i] = Unit(s[i]);
        n += k;
        if (k < len) full = true;
        return !full;
    }
};

// Length of the run of ASCII bytes at s.
std::size_t ascii_run(const std::uint8_t* s, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ull) break;
    }
    while (i < n && s[i] < 0x80)
        ++i;
    return i;
}

std::size_t ascii_run16(const char16_t* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n && s[i] < 0x80)
        ++i;
    return i;
}

// ---- double-byte code pages: tables taken from ICU once ----

constexpr std::uint16_t kNoUnit = 0xFFFF;   // single[]: the byte is no character by itself
constexpr std::uint16_t kUnmapped = 0xFFFF; // enc[]: no form in the code page: the default character
constexpr std::uint16_t kSlow = 0xFFFE;     // enc[]: leave it to ICU

// Round-trip byte sequences decode by table; every other sequence (fallbacks, invalid bytes) is
// left to ICU. Encoding takes ICU's fallbacks too, so it never needs ICU itself.
struct Dbcs {
    bool ok = false;
    std::uint16_t single[256];
    std::vector<std::uint16_t> pair = std::vector<std::uint16_t>(65536, 0); // lead << 8 | trail -> unit
    std::vector<std::uint16_t> enc = std::vector<std::uint16_t>(65536, kUnmapped);

    explicit Dbcs(unsigned cp) {
        std::fill(std::begin(single), std::end(single), kNoUnit);
        UConverter* c = open_converter(cp);
        if (!c) return;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        USet* roundtrip = uset_openEmpty();
        ucnv_getUnicodeSet(c, roundtrip, UCNV_ROUNDTRIP_SET, &err);
        for (UChar32 cp32 = 0; cp32 < 0x10000; ++cp32) {
            if (U_IS_SURROGATE(cp32)) continue;
            UChar u = UChar(cp32);
            char b[8];
            err = U_ZERO_ERROR;
            int32_t n = ucnv_fromUChars(c, b, sizeof b, &u, 1, &err);
            std::uint16_t code;
            if (err == U_INVALID_CHAR_FOUND || err == U_ILLEGAL_CHAR_FOUND || (U_SUCCESS(err) && n == 0))
                code = kUnmapped;
            else if (U_FAILURE(err) || n < 1 || n > 2)
                code = kSlow;
            else
                code =
                    n == 1 ? std::uint8_t(b[0]) : std::uint16_t(std::uint8_t(b[0]) << 8 | std::uint8_t(b[1]));
            if (n == 2 && code < 0x100) code = kSlow; // a double-byte form that looks single
            enc[cp32] = code;
            if (code < kSlow && uset_contains(roundtrip, cp32)) {
                if (code < 0x100)
                    single[code] = u;
                else
                    pair[code] = u;
            }
        }
        uset_close(roundtrip);
        ucnv_close(c);
        // A code point that maps to U+0000 would read as "no entry"; none does, but stay safe.
        pair[0] = 0;
        ok = true;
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

// ICU conversion of bytes to units, fed into a sink.
template <class Sink> bool icu_to_wide(unsigned cp, const char* s, std::size_t n, Sink& sink) {
    if (n == 0) return true;
    UConverter* c = thread_converter(cp);
    if (!c) return false;
    thread_local std::u16string scratch;
    scratch.resize(n * 2 + 4);
    UErrorCode err = U_ZERO_ERROR;
    int32_t k = ucnv_toUChars(c, reinterpret_cast<UChar*>(scratch.data()), int32_t(scratch.size()), s,
                              int32_t(n), &err);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) return false;
    sink.put_run(scratch.data(), std::size_t(k));
    return true;
}

template <class Sink> bool to_wide(unsigned cp, const char* src, std::size_t n, Sink& sink) {
    auto* s = reinterpret_cast<const std::uint8_t*>(src);
    if (cp == CP_UTF8) {
        thread_local std::u16string scratch;
        UErrorCode err = U_ZERO_ERROR;
        int32_t k = 0;
        if constexpr (std::is_same_v<Sink, CountSink<char16_t>>) {
            u_strFromUTF8WithSub(nullptr, 0, &k, src, int32_t(n), 0xFFFD, nullptr, &err);
            sink.n += std::size_t(k);
            return err == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(err);
        } else {
            std::size_t room = sink.cap - sink.n;
            u_strFromUTF8WithSub(reinterpret_cast<UChar*>(sink.p + sink.n), int32_t(room), &k, src,
                                 int32_t(n), 0xFFFD, nullptr, &err);
            if (err == U_BUFFER_OVERFLOW_ERROR || std::size_t(k) > room) {
                // Fill as far as it goes, as the service does.
                scratch.resize(std::size_t(k));
                err = U_ZERO_ERROR;
                u_strFromUTF8WithSub(reinterpret_cast<UChar*>(scratch.data()), k, &k, src, int32_t(n), 0xFFFD,
                                     nullptr, &err);
                sink.put_run(scratch.data(), scratch.size());
                return true;
            }
            sink.n += std::size_t(k);
            return U_SUCCESS(err);
        }
    }
    const Dbcs* t = dbcs_tables(cp);
    if (!t) return icu_to_wide(cp, src, n, sink);
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = ascii_run(s + i, n - i);
        if (run) {
            if (!sink.put_ascii(s + i, run)) return true;
            i += run;
            if (i == n) break;
        }
        std::uint8_t b = s[i];
        std::uint16_t u = t->single[b];
        if (u != kNoUnit) {
            if (!sink.put(char16_t(u))) return true;
            ++i;
        } else if (i + 1 < n && (u = t->pair[b << 8 | s[i + 1]]) != 0) {
            if (!sink.put(char16_t(u))) return true;
            i += 2;
        } else {
            // Stateless code page: ICU picks up at a character boundary as if from the start.
            return icu_to_wide(cp, src + i, n - i, sink);
        }
    }
    return true;
}

// ICU conversion of units to bytes, fed into a sink.
template <class Sink>
bool icu_from_wide(unsigned cp, const char16_t* s, std::size_t n, Sink& sink, DefaultChar& dc) {
    if (n == 0) return true;
    UConverter* c = thread_converter(cp);
    if (!c) return false;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c, from_u_default, &dc, nullptr, nullptr, &err);
    thread_local std::string scratch;
    scratch.resize(n * 4 + 4);
    int32_t k = ucnv_fromUChars(c, scratch.data(), int32_t(scratch.size()), reinterpret_cast<const UChar*>(s),
                                int32_t(n), &err);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) return false;
    sink.put_run(scratch.data(), std::size_t(k));
    return true;
}

template <class Sink>
bool from_wide(unsigned cp, const char16_t* s, std::size_t n, Sink& sink, DefaultChar& dc) {
    if (cp == CP_UTF8) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t k = 0;
        if constexpr (std::is_same_v<Sink, CountSink<char>>) {
            u_strToUTF8WithSub(nullptr, 0, &k, reinterpret_cast<const UChar*>(s), int32_t(n), 0xFFFD, nullptr,
                               &err);
            sink.n += std::size_t(k);
            return err == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(err);
        } else {
            std::size_t room = sink.cap - sink.n;
            u_strToUTF8WithSub(sink.p + sink.n, int32_t(room), &k, reinterpret_cast<const UChar*>(s),
                               int32_t(n), 0xFFFD, nullptr, &err);
            if (err == U_BUFFER_OVERFLOW_ERROR || std::size_t(k) > room) {
                thread_local std::string scratch;
                scratch.resize(std::size_t(k));
                err = U_ZERO_ERROR;
                u_strToUTF8WithSub(scratch.data(), k, &k, reinterpret_cast<const UChar*>(s), int32_t(n),
                                   0xFFFD, nullptr, &err);
                sink.put_run(scratch.data(), scratch.size());
                return true;
            }
            sink.n += std::size_t(k);
            return U_SUCCESS(err);
        }
    }
    const Dbcs* t = dbcs_tables(cp);
    if (!t) return icu_from_wide(cp, s, n, sink, dc);
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = ascii_run16(s + i, n - i);
        if (run) {
            if (!sink.put_ascii(s + i, run)) return true;
            i += run;
            if (i == n) break;
        }
        char16_t u = s[i];
        std::uint16_t code = t->enc[u];
        if (U16_IS_SURROGATE(u)) {
            // No surrogate pair has a form in these code pages: one default character per code point.
            code = kUnmapped;
            if (U16_IS_LEAD(u) && i + 1 < n && U16_IS_TRAIL(s[i + 1])) ++i;
        } else if (code == kSlow) {
            return icu_from_wide(cp, s + i, n - i, sink, dc);
        }
        ++i;
        if (code == kUnmapped) {
            dc.used = true;
            if (!sink.put(dc.bytes[0])) return true;
            if (dc.len == 2 && !sink.put(dc.bytes[1])) return true;
        } else if (code < 0x100) {
            if (!sink.put(char(code))) return true;
        } else {
            if (!sink.put(char(code >> 8)) || !sink.put(char(code & 0xFF))) return true;
        }
    }
    return true;
}

// WC_COMPOSITECHECK: a base character followed by a combining mark becomes the precomposed
// character where Unicode has one (only such pairs; no other normalisation).
std::u16string compose_pairs(const char16_t* s, std::size_t n) {
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
    std::u16string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char16_t u = s[i];
        if (!out.empty() && u >= 0x300 && !U16_IS_SURROGATE(u) && u_getCombiningClass(u) != 0 && nfc) {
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
    for (std::size_t i = 1; i < n; ++i)
        if (s[i] >= 0x300 && !U16_IS_SURROGATE(s[i]) && u_getCombiningClass(s[i]) != 0) return true;
    return false;
}

bool known(unsigned cp) {
    return icu_name(cp) != nullptr;
}

} // namespace

std::u16string MultiByteToWideChar(unsigned cp, std::string_view bytes) {
    if (bytes.empty() || !known(cp)) return {};
    CountSink<char16_t> count;
    if (!to_wide(cp, bytes.data(), bytes.size(), count)) return {};
    std::u16string out(count.n, u'\0');
    BufSink<char16_t> sink{out.data(), out.size()};
    if (!to_wide(cp, bytes.data(), bytes.size(), sink)) return {};
    out.resize(sink.n);
    return out;
}

std::string WideCharToMultiByte(unsigned cp, std::u16string_view wide) {
    if (wide.empty() || !known(cp)) return {};
    DefaultChar dc;
    CountSink<char> count;
    if (!from_wide(cp, wide.data(), wide.size(), count, dc)) return {};
    std::string out(count.n, '\0');
    BufSink<char> sink{out.data(), out.size()};
    if (!from_wide(cp, wide.data(), wide.size(), sink, dc)) return {};
    out.resize(sink.n);
    return out;
}

int MultiByteToWideChar(unsigned cp, unsigned flags, const char* src, int src_len, char16_t* dst,
                        int dst_len) {
    if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len > 0 && !dst) || !known(cp)) return 0;
    std::size_t n = src_len == -1 ? std::strlen(src) + 1 : std::size_t(src_len);
    if (dst_len == 0) {
        CountSink<char16_t> count;
        return to_wide(cp, src, n, count) ? int(count.n) : 0;
    }
    BufSink<char16_t> sink{dst, std::size_t(dst_len)};
    if (!to_wide(cp, src, n, sink) || sink.full) return 0;
    return int(sink.n);
}

int WideCharToMultiByte(unsigned cp, unsigned flags, const char16_t* src, int src_len, char* dst, int dst_len,
                        const char* default_char, bool* used_default) {
    if (used_default) *used_default = false;
    if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len > 0 && !dst) || !known(cp)) return 0;
    std::size_t n = src_len == -1 ? std::char_traits<char16_t>::length(src) + 1 : std::size_t(src_len);
    std::u16string composed;
    if ((flags & WC_COMPOSITECHECK) && needs_compose(src, n)) {
        composed = compose_pairs(src, n);
        src = composed.data();
        n = composed.size();
    }
    DefaultChar dc = make_default(cp == CP_UTF8 ? nullptr : default_char);
    bool ok;
    std::size_t written;
    if (dst_len == 0) {
        CountSink<char> count;
        ok = from_wide(cp, src, n, count, dc);
        written = count.n;
    } else {
        BufSink<char> sink{dst, std::size_t(dst_len)};
        ok = from_wide(cp, src, n, sink, dc) && !sink.full;
        written = sink.n;
    }
    if (used_default) *used_default = dc.used;
    return ok ? int(written) : 0;
}

int LCMapStringA(unsigned locale, unsigned flags, const char* src, int src_len, char* dst, int dst_len) {
    if (locale != LOCALE_ZH_CN && locale != 0) return 0;
    const std::uint16_t(*table)[2];
    unsigned count;
    if (flags == LCMAP_TRADITIONAL_CHINESE) {
        table = detail::kSimplifiedToTraditional;
        count = detail::kSimplifiedToTraditionalCount;
    } else if (flags == LCMAP_SIMPLIFIED_CHINESE) {
        table = detail::kTraditionalToSimplified;
        count = detail::kTraditionalToSimplifiedCount;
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
            auto code = std::uint16_t(s[i] << 8 | s[i + 1]);
            auto end = table + count;
            auto it = std::lower_bound(table, end, code,
                                       [](const std::uint16_t(&p)[2], std::uint16_t v) { return p[0] < v; });
            if (it != end && (*it)[0] == code) code = (*it)[1];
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
    if (gbk.empty()) return {};
    thread_local std::u16string wide;
    CountSink<char16_t> count;
    to_wide(CP_GBK, gbk.data(), gbk.size(), count);
    wide.resize(count.n);
    BufSink<char16_t> sink{wide.data(), wide.size()};
    to_wide(CP_GBK, gbk.data(), gbk.size(), sink);
    std::string out(sink.n * 3, '\0');
    DefaultChar dc;
    BufSink<char> out_sink{out.data(), out.size()};
    from_wide(CP_UTF8, wide.data(), sink.n, out_sink, dc);
    out.resize(out_sink.n);
    return out;
}

Text utf8_to_gbk(std::string_view utf8) {
    if (utf8.empty()) return {};
    thread_local std::u16string wide;
    wide.resize(utf8.size() + 1);
    BufSink<char16_t> sink{wide.data(), wide.size()};
    to_wide(CP_UTF8, utf8.data(), utf8.size(), sink);
    DefaultChar dc;
    std::string out(sink.n * 2, '\0');
    BufSink<char> out_sink{out.data(), out.size()};
    from_wide(CP_GBK, wide.data(), sink.n, out_sink, dc);
    out.resize(out_sink.n);
    return out;
}

} // namespace codepage
