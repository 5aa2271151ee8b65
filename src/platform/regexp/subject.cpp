#include "platform/regexp/subject.h"
#include "platform/regexp/utf8.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstring>

namespace vbscript {
namespace {

constexpr std::size_t kStep = 128; // bytes between two marks of the offset map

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

// GBK decoding tables, filled once from the code-page services so that a subject decodes
// exactly as the rest of the system decodes it.
struct GbkTables {
    static constexpr int kTrails = 0xFF - 0x40; // trail bytes 0x40..0xFE
    char16_t pair[126 * kTrails] = {};          // lead 0x81..0xFE; 0 = not one character
    char16_t single[128] = {};                  // bytes 0x80..0xFF on their own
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
            s_.marks_.push_back({at, utf16_ + d, source_ + d, s_.singles_.size()});
            next_mark_ += kStep;
        }
        pos_ += n;
        utf16_ += n;
        source_ += n;
    }
    void character(std::size_t u8_len, std::size_t utf16_len, std::size_t source_len, bool single) {
        mark_here();
        if (single) s_.singles_.push_back(pos_);
        pos_ += u8_len;
        utf16_ += utf16_len;
        source_ += source_len;
    }
    void finish() { mark_here(); }

  private:
    void mark_here() {
        while (next_mark_ <= pos_) {
            s_.marks_.push_back({pos_, utf16_, source_, s_.singles_.size()});
            next_mark_ += kStep;
        }
    }
    Subject& s_;
    std::size_t pos_ = 0, utf16_ = 0, source_ = 0, next_mark_ = 0;
};

std::shared_ptr<const Subject> Subject::from_utf8(std::string utf8) {
    std::shared_ptr<Subject> s(new Subject);
    s->utf8_ = std::move(utf8);
    s->marks_.reserve(s->utf8_.size() / kStep + 2);
    Builder b(*s);
    auto* p = reinterpret_cast<const unsigned char*>(s->utf8_.data());
    std::size_t n = s->utf8_.size(), i = 0;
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

std::shared_ptr<const Subject> Subject::from_gbk(std::string_view gbk) {
    const GbkTables& t = gbk_tables();
    std::shared_ptr<Subject> s(new Subject);
    s->gbk_ = true;
    s->utf8_.reserve(gbk.size() + gbk.size() / 2 + 16);
    s->marks_.reserve(gbk.size() * 3 / 2 / kStep + 2);
    Builder b(*s);
    auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    std::size_t n = gbk.size(), i = 0;
    while (i < n) {
        std::size_t run = ascii_prefix(p + i, n - i);
        if (run) {
            s->utf8_.append(gbk.data() + i, run);
            b.ascii(run);
            i += run;
            continue;
        }
        unsigned char c = p[i];
        char16_t wide = 0;
        if (c >= 0x81 && c <= 0xFE && i + 1 < n && p[i + 1] >= 0x40 && p[i + 1] <= 0xFE)
            wide = t.pair[(c - 0x81) * GbkTables::kTrails + (p[i + 1] - 0x40)];
        std::size_t before = s->utf8_.size();
        if (wide) {
            append_utf8(s->utf8_, wide);
            b.character(s->utf8_.size() - before, 1, 2, false);
            i += 2;
        } else {
            char16_t one = t.single[c - 0x80];
            append_utf8(s->utf8_, one);
            if (one < 0x80)
                b.ascii(1);
            else
                b.character(s->utf8_.size() - before, 1, 1, true);
            i += 1;
        }
    }
    b.finish();
    return s;
}

Subject::Offsets Subject::offsets_at(std::size_t u8) const {
    if (marks_.empty()) return {};
    u8 = std::min(u8, utf8_.size());
    std::size_t j = std::min(u8 / kStep, marks_.size() - 1);
    while (j > 0 && marks_[j].u8 > u8)
        --j;
    const Mark& m = marks_[j];
    std::size_t utf16 = m.utf16, source = m.source, k = m.singles;
    auto* p = reinterpret_cast<const unsigned char*>(utf8_.data());
    for (std::size_t i = m.u8; i < u8; ++i) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++utf16;
            ++source;
        } else if ((c & 0xC0) != 0x80) {
            utf16 += c >= 0xF0 ? 2 : 1;
            if (!gbk_) continue;
            if (k < singles_.size() && singles_[k] == i) {
                ++source;
                ++k;
            } else {
                source += 2;
            }
        }
    }
    return {utf16, gbk_ ? source : u8};
}

} // namespace vbscript
