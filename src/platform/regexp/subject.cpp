#include "platform/regexp/subject.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vbscript {
namespace {

constexpr std::size_t kStep = 64; // bytes between two marks of the offset map

// Length of the run of ASCII bytes at the start of p[0, n).
std::size_t ascii_prefix(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) break;
    }
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

// A character's UTF-8 bytes in the low three bytes, their count in the high byte; 0 = none.
std::uint32_t utf8_entry(char16_t c) {
    if (c < 0x80) return (1u << 24) | c;
    if (c < 0x800) return (2u << 24) | (0xC0u | (c >> 6)) | ((0x80u | (c & 0x3F)) << 8);
    return (3u << 24) | (0xE0u | (c >> 12)) | ((0x80u | ((c >> 6) & 0x3F)) << 8) |
           ((0x80u | (c & 0x3F)) << 16);
}

// GBK decoding tables, filled once from the code-page services so that a subject decodes
// exactly as the rest of the system decodes it.
struct GbkTables {
    static constexpr int kTrails = 0xFF - 0x40; // trail bytes 0x40..0xFE
    char16_t pair[126 * kTrails] = {}; // lead 0x81..0xFE; 0 = not one character (small enough for L1)
    char16_t single[128] = {};         // bytes 0x80..0xFF on their own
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
            if (wide[i].size() == 1 && wide[i][0] >= 0x80 && !is_surrogate(wide[i][0]))
                g->pair[i] = wide[i][0];
        pieces.clear();
        for (int b = 0x80; b <= 0xFF; ++b)
            pieces.push_back({char(b)});
        wide = decode_each(pieces);
        for (std::size_t i = 0; i < 128; ++i)
            g->single[i] = wide[i].size() == 1 && !is_surrogate(wide[i][0]) ? wide[i][0] : u'\uFFFD';
        return g;
    }();
    return *t;
}

} // namespace

// Keeps the running offsets while characters are laid down, and drops a mark at the first
// character boundary at or after every kStep bytes.
class Subject::Builder {
  public:
    explicit Builder(Subject& s) : s_(s) {}

    void ascii(std::size_t n) {
        while (next_mark_ < pos_ + n) {
            std::size_t at = std::max(next_mark_, pos_), d = at - pos_;
            add(at, utf16_ + d, source_ + d);
            next_mark_ += kStep;
        }
        pos_ += n;
        utf16_ += n;
        source_ += n;
    }
    void character(std::size_t u8_len, std::size_t utf16_len, std::size_t source_len, bool single) {
        if (next_mark_ <= pos_) mark_here();
        if (single) s_.singles_.push_back(pos_);
        pos_ += u8_len;
        utf16_ += utf16_len;
        source_ += source_len;
    }
    void finish() { mark_here(); }

  private:
    void add(std::size_t u8, std::size_t utf16, std::size_t source) {
        s_.marks_.push_back({std::uint32_t(u8), std::uint32_t(utf16), std::uint32_t(source),
                             std::uint32_t(s_.singles_.size())});
    }
    void mark_here() {
        while (next_mark_ <= pos_) {
            add(pos_, utf16_, source_);
            next_mark_ += kStep;
        }
    }
    Subject& s_;
    std::size_t pos_ = 0, utf16_ = 0, source_ = 0, next_mark_ = 0;
};

std::shared_ptr<const Subject> Subject::from_utf8(std::string utf8) {
    std::shared_ptr<Subject> s(new Subject);
    s->size_ = utf8.size();
    s->data_.reset(new char[utf8.size() + 1]);
    std::memcpy(s->data_.get(), utf8.data(), utf8.size());
    s->marks_.reserve(utf8.size() / kStep + 2);
    Builder b(*s);
    auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t n = utf8.size(), i = 0;
    while (i < n) {
        std::size_t run = ascii_prefix(p + i, n - i);
        if (run) {
            b.ascii(run);
            i += run;
            continue;
        }
        unsigned char c = p[i];
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        len = std::min(len, n - i);
        b.character(len, c >= 0xF0 ? 2 : 1, len, false);
        i += len;
    }
    b.finish();
    return s;
}

namespace {

// One stretch of a GBK subject decoded on its own. Offsets in its marks and singles count from
// the stretch's start; `out` has room for 3 bytes a byte plus slack, which no input exceeds.
struct GbkChunk {
    const unsigned char* p = nullptr;
    std::size_t n = 0;
    char* out = nullptr;
    std::size_t size = 0, utf16 = 0;
    struct LocalMark {
        std::size_t u8, utf16, source, singles;
    };
    std::vector<LocalMark> marks;
    std::vector<std::size_t> singles;
};

void decode_gbk_chunk(GbkChunk& ch) {
    const GbkTables& t = gbk_tables();
    const char16_t* pairs = t.pair;
    const unsigned char* p = ch.p;
    char* out = ch.out;
    std::size_t n = ch.n, i = 0;
    ch.marks.reserve(n * 3 / 2 / kStep + 2);
    // The counters are locals so that the byte stores cannot alias them; every character is
    // stored as one 32-bit write into the slack.
    std::size_t w = 0, utf16 = 0, source = 0, next_mark = 0;
    while (i < n) {
        std::size_t run = ascii_prefix(p + i, n - i);
        std::memcpy(out + w, p + i, run);
        for (; next_mark < w + run; next_mark += kStep) {
            std::size_t at = std::max(next_mark, w), d = at - w;
            ch.marks.push_back({at, utf16 + d, source + d, ch.singles.size()});
        }
        w += run;
        utf16 += run;
        source += run;
        i += run;
        while (i < n && p[i] >= 0x80) {
            for (; next_mark <= w; next_mark += kStep)
                ch.marks.push_back({w, utf16, source, ch.singles.size()});
            unsigned lead = p[i] - 0x81u, trail = i + 1 < n ? p[i + 1] - 0x40u : ~0u;
            char16_t c = lead < 126 && trail < unsigned(GbkTables::kTrails)
                             ? pairs[lead * GbkTables::kTrails + trail]
                             : 0;
            std::size_t used = 2;
            if (c == 0) {
                used = 1;
                c = t.single[p[i] - 0x80];
                if (c >= 0x80) ch.singles.push_back(w);
            }
            std::uint32_t e = utf8_entry(c);
            std::memcpy(out + w, &e, 4);
            w += e >> 24;
            utf16 += 1;
            source += c < 0x80 ? 1 : used;
            i += used;
        }
    }
    for (; next_mark <= w; next_mark += kStep)
        ch.marks.push_back({w, utf16, source, ch.singles.size()});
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

std::shared_ptr<const Subject> Subject::from_gbk(std::string_view gbk, unsigned threads) {
    gbk_tables();
    auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    std::size_t n = gbk.size();
    if (threads == 0) {
        // Large subjects are decoded in parts on several threads.
        unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        threads = n < (std::size_t(2) << 20) ? 1 : std::min(4u, cores);
    }
    std::vector<std::size_t> cuts{0};
    for (unsigned k = 1; k < threads; ++k) {
        std::size_t at = gbk_cut_near(p, n, std::max<std::size_t>(1, n / threads * k));
        if (at > cuts.back() && at < n) cuts.push_back(at);
    }
    cuts.push_back(n);
    std::vector<GbkChunk> chunks(cuts.size() - 1);
    std::size_t room = 0;
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        chunks[k].n = cuts[k + 1] - cuts[k];
        room += 3 * chunks[k].n + 8;
    }

    std::shared_ptr<Subject> s(new Subject);
    s->gbk_ = true;
    s->data_.reset(new char[room]);
    std::size_t at = 0;
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        chunks[k].p = p + cuts[k];
        chunks[k].out = s->data_.get() + at;
        at += 3 * chunks[k].n + 8;
    }
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < chunks.size(); ++k)
        helpers.emplace_back(decode_gbk_chunk, std::ref(chunks[k]));
    decode_gbk_chunk(chunks[0]);
    for (auto& h : helpers)
        h.join();

    // Close the parts up and rebase their marks and lone bytes.
    std::size_t u8 = 0, utf16 = 0;
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        GbkChunk& c = chunks[k];
        if (k) std::memmove(s->data_.get() + u8, c.out, c.size);
        std::size_t singles = s->singles_.size();
        for (auto& m : c.marks)
            s->marks_.push_back({std::uint32_t(u8 + m.u8), std::uint32_t(utf16 + m.utf16),
                                 std::uint32_t(cuts[k] + m.source), std::uint32_t(singles + m.singles)});
        for (std::size_t x : c.singles)
            s->singles_.push_back(u8 + x);
        u8 += c.size;
        utf16 += c.utf16;
    }
    s->size_ = u8;
    // The matcher's vector loads may look a few bytes past the end: let them see zeros.
    std::memset(s->data_.get() + u8, 0, std::min<std::size_t>(16, room - u8));
    return s;
}

Subject::Offsets Subject::offsets_at(std::size_t u8) const {
    if (marks_.empty()) return {};
    u8 = std::min(u8, size_);
    // About one mark every kStep bytes (a subject decoded in parts has a few more).
    std::size_t j = std::min(u8 / kStep, marks_.size() - 1);
    while (j > 0 && marks_[j].u8 > u8)
        --j;
    while (j + 1 < marks_.size() && marks_[j + 1].u8 <= u8)
        ++j;
    const Mark& m = marks_[j];
    return offsets_from(m.u8, {m.utf16, m.source}, u8);
}

Subject::Offsets Subject::offsets_from(std::size_t from, Offsets at, std::size_t to) const {
    to = std::min(to, size_);
    std::size_t utf16 = at.utf16, source = at.source;
    // The lone-byte characters before `from`.
    std::size_t k = 0;
    if (gbk_ && !singles_.empty())
        k = std::size_t(std::lower_bound(singles_.begin(), singles_.end(), from) - singles_.begin());
    auto* p = reinterpret_cast<const unsigned char*>(data_.get());
    std::size_t i = from;
    // Eight bytes at a time: continuation bytes count nothing, lead bytes one unit (two from
    // 0xF0 on) and, in a GBK subject, two source bytes unless the character came from one.
    auto bytes = [](std::uint64_t marks) { return int(((marks >> 7) * 0x0101010101010101ull) >> 56); };
    for (; i + 8 <= to; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        const std::uint64_t top = 0x8080808080808080ull;
        std::uint64_t high = w & top;
        if (!high) {
            utf16 += 8;
            source += 8;
            continue;
        }
        std::uint64_t leads = high & (w << 1);
        std::uint64_t four = leads & (w << 2) & (w << 3);
        int ascii = 8 - bytes(high), lead = bytes(leads);
        utf16 += std::size_t(ascii + lead + bytes(four));
        source += std::size_t(ascii + 2 * lead);
        while (k < singles_.size() && singles_[k] < i + 8) {
            --source;
            ++k;
        }
    }
    for (; i < to; ++i) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++utf16;
            ++source;
        } else if ((c & 0xC0) != 0x80) {
            utf16 += c >= 0xF0 ? 2 : 1;
            if (k < singles_.size() && singles_[k] == i) {
                ++source;
                ++k;
            } else {
                source += 2;
            }
        }
    }
    return {utf16, gbk_ ? source : to};
}

} // namespace vbscript
