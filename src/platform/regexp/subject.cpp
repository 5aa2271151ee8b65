#include "platform/regexp/subject.h"
#include "platform/codepage.h"
#include "platform/regexp/parallel.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vbscript {
namespace {

constexpr std::size_t kStep = 4096; // bytes between two marks of the offset map

// A character's UTF-8 bytes in the low three bytes, their count in the high byte; 0 = none.
std::uint32_t utf8_entry(char16_t c) {
    if (c < 0x80) return (1u << 24) | c;
    if (c < 0x800) return (2u << 24) | (0xC0u | (c >> 6)) | ((0x80u | (c & 0x3F)) << 8);
    return (3u << 24) | (0xE0u | (c >> 12)) | ((0x80u | ((c >> 6) & 0x3F)) << 8) |
           ((0x80u | (c & 0x3F)) << 16);
}

// GBK decoding tables, filled once from the code-page services so that a subject decodes
// exactly as the rest of the system decodes it. Entries are utf8_entry values.
struct GbkTables {
    std::uint32_t pair[128 * 256] = {}; // lead byte less 0x80, trail byte; 0 = not one character
    std::uint32_t single[128] = {};     // bytes 0x80..0xFF on their own
};

// Converts each sequence alone: `pieces` are joined with line feeds in one conversion and the
// result is split at them again, falling back to one conversion per piece if that ever fails.
std::vector<std::u16string> decode_each(const std::vector<std::string>& pieces) {
    std::string joined;
    for (auto& p : pieces)
        joined += p + '\n';
    std::u16string all = codepage::MultiByteToWideChar(codepage::CP_GBK, joined);
    std::vector<std::u16string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == u'\n') {
            out.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    if (out.size() == pieces.size()) return out;
    out.clear();
    for (auto& p : pieces)
        out.push_back(codepage::MultiByteToWideChar(codepage::CP_GBK, p));
    return out;
}

bool is_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

const GbkTables& gbk_tables() {
    static const GbkTables* t = [] {
        auto* g = new GbkTables;
        std::vector<std::string> pieces;
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail)
                pieces.push_back({char(lead), char(trail)});
        auto wide = decode_each(pieces);
        for (std::size_t i = 0; i < wide.size(); ++i)
            if (wide[i].size() == 1 && wide[i][0] >= 0x80 && !is_surrogate(wide[i][0])) {
                auto& piece = pieces[i];
                g->pair[(std::size_t(piece[0] & 0x7F) << 8) | (unsigned char)piece[1]] =
                    utf8_entry(wide[i][0]);
            }
        pieces.clear();
        for (int b = 0x80; b <= 0xFF; ++b)
            pieces.push_back({char(b)});
        wide = decode_each(pieces);
        for (std::size_t i = 0; i < 128; ++i)
            g->single[i] =
                utf8_entry(wide[i].size() == 1 && !is_surrogate(wide[i][0]) ? wide[i][0] : u'\uFFFD');
        return g;
    }();
    return *t;
}

// What a stretch of UTF-8 holds: characters (bytes that are not continuation bytes), ASCII
// characters among them, and four-byte characters (two UTF-16 units each).
struct Counts {
    std::size_t chars = 0, ascii = 0, fours = 0;
};

// `p` may be read from 16 bytes before `p + n` whenever n >= 16 (the stretch itself holds them).
// Where the processor counts bits itself, a copy uses that.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
Counts
count_utf8(const unsigned char* p, std::size_t n, bool fours) {
    Counts c;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i cont_top = _mm_set1_epi8(-64), ascii_floor = _mm_set1_epi8(-1),
                  four_floor = _mm_set1_epi8(-17), zero = _mm_setzero_si128();
    auto cont_of = [&](__m128i x) { return _mm_cmpgt_epi8(cont_top, x); };     // 0x80..0xBF
    auto ascii_of = [&](__m128i x) { return _mm_cmpgt_epi8(x, ascii_floor); }; // 0x00..0x7F
    auto four_of = [&](__m128i x) {
        return _mm_and_si128(_mm_cmpgt_epi8(x, four_floor), _mm_cmplt_epi8(x, zero));
    };
    auto bits = [](__m128i mask) {
        return std::size_t(__builtin_popcount(unsigned(_mm_movemask_epi8(mask))));
    };
    if (n >= 16) {
        // Long stretches: byte counters summed 16 lanes at a time, emptied before they overflow.
        auto sum = [&](__m128i v) {
            __m128i s = _mm_sad_epu8(v, zero);
            return std::size_t(_mm_cvtsi128_si64(s)) +
                   std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
        };
        while (n - i >= 256) {
            std::size_t blocks = std::min<std::size_t>((n - i) / 16, 255);
            __m128i cont = zero, ascii = zero, four = zero;
            for (std::size_t b = 0; b < blocks; ++b, i += 16) {
                __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                cont = _mm_sub_epi8(cont, cont_of(x));
                ascii = _mm_sub_epi8(ascii, ascii_of(x));
                if (fours) four = _mm_sub_epi8(four, four_of(x));
            }
            c.chars += 16 * blocks - sum(cont);
            c.ascii += sum(ascii);
            c.fours += sum(four);
        }
        // Then the bits of 16 lanes at a time.
        for (; i + 16 <= n; i += 16) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            c.chars += 16 - bits(cont_of(x));
            c.ascii += bits(ascii_of(x));
            if (fours) c.fours += bits(four_of(x));
        }
        if (i < n) {
            // The last 16 bytes, counting only the lanes not counted yet.
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
            __m128i fresh =
                _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                               _mm_set1_epi8(char(16 - (n - i))));
            fresh = _mm_xor_si128(fresh, _mm_set1_epi8(-1)); // lanes at or after 16 - (n - i)
            c.chars += (n - i) - bits(_mm_and_si128(cont_of(x), fresh));
            c.ascii += bits(_mm_and_si128(ascii_of(x), fresh));
            if (fours) c.fours += bits(_mm_and_si128(four_of(x), fresh));
        }
        return c;
    }
#endif
    for (; i < n; ++i) {
        unsigned char b = p[i];
        c.ascii += b < 0x80;
        c.chars += (b & 0xC0) != 0x80;
        c.fours += fours && b >= 0xF0;
    }
    return c;
}

// One stretch of a GBK subject decoded on its own. Offsets in its marks and singles count from
// the stretch's start.
struct GbkChunk {
    const unsigned char* p = nullptr;
    std::size_t n = 0, cut = 0; // cut: where the stretch starts in the subject
    std::size_t size = 0, utf16 = 0;
    struct LocalMark {
        std::size_t u8, utf16, source;
    };
    std::vector<LocalMark> marks;
    std::vector<std::size_t> singles;
};

// Decodes a stretch into `out`, which may be written up to `limit` bytes (a further stretch
// may follow there), and has room for its UTF-8 and 16 bytes more when there is no limit. With
// kWrite false only measures it (size and utf16), by the very same steps.
template <bool kWrite> void decode_gbk_chunk(GbkChunk& ch, char* out, std::size_t limit = std::size_t(-1)) {
    const GbkTables& t = gbk_tables();
    const std::uint32_t* pairs = t.pair;
    const unsigned char* p = ch.p;
    std::size_t n = ch.n, i = 0;
    if (kWrite) ch.marks.reserve(n * 3 / kStep + 2);
    // The counters are locals so that the byte stores cannot alias them. Runs of ASCII go over
    // 16 bytes at a time and every other character as one 32-bit write, both into the slack.
    std::size_t w = 0, utf16 = 0, next_mark = 0; // and i is the source offset
    std::uint32_t scratch = 0;
    while (i < n) {
        std::size_t from = i;
#if defined(__SSE2__)
        for (; i + 16 <= n; i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (kWrite) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w + (i - from)), v);
            if (unsigned high = unsigned(_mm_movemask_epi8(v))) {
                i += unsigned(__builtin_ctz(high));
                goto run_done;
            }
        }
#endif
        for (; i < n && p[i] < 0x80; ++i)
            if (kWrite) out[w + i - from] = char(p[i]);
#if defined(__SSE2__)
    run_done:
#endif
        std::size_t run = i - from;
        if (kWrite)
            for (; next_mark < w + run; next_mark += kStep) {
                std::size_t at = std::max(next_mark, w), d = at - w;
                ch.marks.push_back({at, utf16 + d, from + d});
                next_mark = at;
            }
        w += run;
        utf16 += run;
        while (i < n && p[i] >= 0x80) {
            if (kWrite && next_mark <= w) {
                ch.marks.push_back({w, utf16, i});
                next_mark = w + kStep;
            }
            // p[i + 1] is there: the next stretch's first byte, or the zero after the text.
            std::uint32_t e = pairs[(std::size_t(p[i] & 0x7F) << 8) | p[i + 1]];
            std::size_t used = 2;
            if (e == 0) {
                used = 1;
                e = t.single[p[i] - 0x80];
                if (kWrite && (e >> 24) > 1) ch.singles.push_back(w);
            }
            if (!kWrite)
                std::memcpy(&scratch, &e, 4);
            else if (w + 4 <= limit)
                std::memcpy(out + w, &e, 4);
            else
                std::memcpy(out + w, &e, e >> 24);
            w += e >> 24;
            utf16 += 1;
            i += used;
        }
    }
    if (kWrite && next_mark <= w) ch.marks.push_back({w, utf16, i});
    ch.size = w;
    ch.utf16 = utf16;
}

// Where a subject may be cut for decoding in parts: right after a byte below 0x40, which is
// always a character of its own (neither a lead nor a trail byte). 0 when there is none near.
std::size_t gbk_cut_near(const unsigned char* p, std::size_t n, std::size_t at) {
    for (std::size_t k = at, end = std::min(n, at + 65536); k < end; ++k)
        if (p[k - 1] < 0x40) return k;
    return 0;
}

} // namespace

std::shared_ptr<const Subject> Subject::from_utf8(std::string utf8) {
    std::shared_ptr<Subject> s(new Subject);
    s->utf8_ = std::move(utf8);
    s->text_ = s->utf8_.data();
    s->size_ = s->utf8_.size();
    s->marks_.reserve(s->size_ / kStep + 2);
    auto* p = reinterpret_cast<const unsigned char*>(s->text_);
    Offsets at;
    for (std::size_t pos = 0;;) {
        s->marks_.push_back({std::uint32_t(pos), std::uint32_t(at.utf16), std::uint32_t(pos)});
        if (pos >= s->size_) break;
        std::size_t next = std::min(s->size_, pos + kStep);
        while (next < s->size_ && (p[next] & 0xC0) == 0x80)
            ++next;
        at = s->offsets_from(pos, at, next);
        pos = next;
    }
    return s;
}

std::shared_ptr<const Subject> Subject::from_gbk(std::string_view gbk, unsigned parts) {
    gbk_tables();
    auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    std::size_t n = gbk.size();
    // Parts cost a measuring pass: worth it only with threads to share them.
    if (parts == 0)
        parts = n < (std::size_t(1) << 20) || worker_threads() < 2
                    ? 1
                    : unsigned(std::min<std::size_t>(n >> 18, 64));
    std::vector<std::size_t> cuts{0};
    for (unsigned k = 1; k < parts; ++k) {
        std::size_t at = gbk_cut_near(p, n, std::max<std::size_t>(1, n / parts * k));
        if (at > cuts.back() && at < n) cuts.push_back(at);
    }
    cuts.push_back(n);

    std::shared_ptr<Subject> s(new Subject);
    s->gbk_ = true;
    s->source_ = take_buffer(n + 1);
    s->source_size_ = n;
    s->source_[n] = 0;
    // Decoded from the copy, which has a byte after the text.
    auto* copy = reinterpret_cast<const unsigned char*>(s->source_.get());
    std::vector<GbkChunk> chunks(cuts.size() - 1);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        chunks[k].p = copy + cuts[k];
        chunks[k].n = cuts[k + 1] - cuts[k];
        chunks[k].cut = cuts[k];
    }
    if (chunks.size() == 1) {
        std::memcpy(s->source_.get(), p, n);
        s->buffer_ = take_buffer(3 * n + 32);
        decode_gbk_chunk<true>(chunks[0], s->buffer_.get());
    } else {
        // In parts: every part is measured first, so that each can then be decoded straight
        // into its place, with its marks and lone bytes rebased.
        run_tasks(chunks.size(), worker_threads(), [&](std::size_t k, unsigned) {
            std::memcpy(s->source_.get() + chunks[k].cut, p + chunks[k].cut, chunks[k].n);
            decode_gbk_chunk<false>(chunks[k], nullptr);
        });
        std::vector<std::size_t> u8{0}, utf16{0};
        for (auto& c : chunks) {
            u8.push_back(u8.back() + c.size);
            utf16.push_back(utf16.back() + c.utf16);
        }
        s->buffer_ = take_buffer(u8.back() + 32);
        run_tasks(chunks.size(), worker_threads(), [&](std::size_t k, unsigned) {
            GbkChunk& c = chunks[k];
            decode_gbk_chunk<true>(c, s->buffer_.get() + u8[k], c.size);
            for (auto& m : c.marks)
                m = {u8[k] + m.u8, utf16[k] + m.utf16, c.cut + m.source};
            for (auto& x : c.singles)
                x += u8[k];
        });
    }
    s->text_ = s->buffer_.get();

    std::size_t u8 = 0;
    for (auto& c : chunks) {
        for (auto& m : c.marks)
            s->marks_.push_back({std::uint32_t(m.u8), std::uint32_t(m.utf16), std::uint32_t(m.source)});
        s->singles_.insert(s->singles_.end(), c.singles.begin(), c.singles.end());
        u8 += c.size;
    }
    s->size_ = u8;
    // The matcher's vector loads may look a few bytes past the end: let them see zeros.
    std::memset(s->buffer_.get() + u8, 0, 16);
    return s;
}

Subject::Offsets Subject::offsets_at(std::size_t u8) const {
    if (marks_.empty()) return {};
    u8 = std::min(u8, size_);
    auto j = std::upper_bound(marks_.begin(), marks_.end(), u8,
                              [](std::size_t v, const Mark& m) { return v < m.u8; });
    const Mark& m = j == marks_.begin() ? *j : *(j - 1);
    return offsets_from(m.u8, {m.utf16, m.source}, u8);
}

Subject::Offsets Subject::offsets_from(std::size_t from, Offsets at, std::size_t to) const {
    to = std::min(to, size_);
    if (to <= from) return {at.utf16, gbk_ ? at.source : to};
    Counts c =
        count_utf8(reinterpret_cast<const unsigned char*>(text_) + from, to - from, !gbk_); // GBK has none
    std::size_t utf16 = at.utf16 + c.chars + c.fours;
    if (!gbk_) return {utf16, to};
    // Non-ASCII characters took two GBK bytes, but for those that came from one.
    std::size_t singles = 0;
    if (!singles_.empty())
        singles = std::size_t(std::lower_bound(singles_.begin(), singles_.end(), to) -
                              std::lower_bound(singles_.begin(), singles_.end(), from));
    return {utf16, at.source + 2 * c.chars - c.ascii - singles};
}

} // namespace vbscript
