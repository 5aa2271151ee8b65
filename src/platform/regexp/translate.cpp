#include "platform/regexp/translate.h"
#include "platform/regexp/utf8.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vbscript {
namespace {

// The characters of kWhiteSpace one by one.
constexpr char32_t kWhiteSpacePoints[] = {
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
    0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};

// One item that matches no character (a count can take it, as it cannot take "(?!)").
constexpr const char* kNothing = "[^\\x{0}-\\x{10FFFF}]";
constexpr const char* kLineTerminators = "\\n\\r\\x{2028}\\x{2029}";
constexpr const char* kWhiteSpace =
    "\\t\\n\\x{0B}\\f\\r\\x{20}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
    "\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";

std::string hex(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\x{%X}", unsigned(c));
    return buf;
}

bool is_digit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char32_t c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_alnum(char32_t c) {
    return is_letter(c) || is_digit(c);
}
int hex_value(char32_t c) {
    return is_digit(c) ? int(c - '0') : (c | 0x20) - 'a' + 10;
}
bool is_high(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// One item of a character class: a code point (a lone surrogate among them), or a class
// escape such as "\d".
struct ClassAtom {
    enum Kind { Char, Shorthand } kind = Char;
    char32_t c = 0;
};

// The largest count PCRE2 takes in a quantifier; larger ones become nested counts.
constexpr unsigned long long kMaxCount = 65535;
// Counts past this are taken as this (a minimum) or as no bound at all (a maximum), as the
// script language takes them.
constexpr unsigned long long kCountCap = 0x7FFFFFFF;

// `atom` (one item to PCRE2) exactly n times, as nested counts of at most kMaxCount each.
std::string repeat_exactly(const std::string& atom, unsigned long long n) {
    if (n <= kMaxCount) return atom + "{" + std::to_string(n) + "}";
    std::string block = "(?:" + atom + "{" + std::to_string(kMaxCount) + "})";
    std::string rest = n % kMaxCount ? atom + "{" + std::to_string(n % kMaxCount) + "}" : "";
    return repeat_exactly(block, n / kMaxCount) + rest;
}

// `atom` (one item to PCRE2) 0 to d times, the most first or (lazy) the fewest first. With
// d = q blocks of kMaxCount plus r: either q blocks and at most r more, or fewer blocks and
// at most kMaxCount - 1 more.
std::string repeat_up_to(const std::string& atom, unsigned long long d, bool lazy) {
    const char* order = lazy ? "?" : "";
    if (d <= kMaxCount) return atom + "{0," + std::to_string(d) + "}" + order;
    unsigned long long q = d / kMaxCount, r = d % kMaxCount;
    std::string block = "(?:" + atom + "{" + std::to_string(kMaxCount) + "})";
    std::string all_blocks = repeat_exactly(block, q) + atom + "{0," + std::to_string(r) + "}" + order;
    std::string fewer =
        repeat_up_to(block, q - 1, lazy) + atom + "{0," + std::to_string(kMaxCount - 1) + "}" + order;
    return "(?:" + (lazy ? fewer + "|" + all_blocks : all_blocks + "|" + fewer) + ")";
}

bool is_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

class Translator {
  public:
    Translator(std::u32string p, bool multiline) : p_(std::move(p)), multiline_(multiline) {}

    Translation run() {
        count_groups();
        Translation t;
        while (i_ < p_.size() && error_.empty())
            term();
        if (error_.empty() && depth_ != 0) error_ = "missing )";
        t.ok = error_.empty();
        if (t.ok)
            t.pcre2 = std::move(out_);
        else
            t.message = error_;
        return t;
    }

  private:
    bool at(char32_t c, std::size_t ahead = 0) const { return i_ + ahead < p_.size() && p_[i_ + ahead] == c; }

    void count_groups() {
        bool in_class = false;
        for (std::size_t k = 0; k < p_.size(); ++k) {
            char32_t c = p_[k];
            if (c == '\\') {
                ++k;
            } else if (in_class) {
                if (c == ']') in_class = false;
            } else if (c == '[') {
                in_class = true;
            } else if (c == '(') {
                if (k + 1 >= p_.size() || p_[k + 1] != '?') {
                    ++groups_;
                } else if (k + 2 < p_.size() && p_[k + 2] == '<' && k + 3 < p_.size() && p_[k + 3] != '=' &&
                           p_[k + 3] != '!') {
                    ++groups_;
                    named_ = true;
                }
            }
        }
    }

    void literal(char32_t c) {
        if (c < 0x20 || c == 0x7F) {
            out_ += hex(c);
            return;
        }
        if (c < 0x80 && !is_alnum(c) && c != ' ') out_ += '\\';
        append_utf8(out_, c);
    }

    // The atom that ends here started where this term did and holds no capture group.
    void atom_done(bool quantifiable) {
        quantifiable_ = quantifiable;
        atom_start_ = term_start_;
        atom_captures_ = false;
    }

    void term() {
        term_start_ = out_.size();
        char32_t c = p_[i_++];
        switch (c) {
        case '\\':
            escape();
            break;
        case '[':
            char_class();
            break;
        case '.':
            out_ += std::string("[^") + kLineTerminators + "]";
            atom_done(true);
            break;
        case '^':
            out_ += multiline_ ? std::string("(?<![^") + kLineTerminators + "])" : "^";
            atom_done(false);
            break;
        case '$':
            out_ += multiline_ ? std::string("(?![^") + kLineTerminators + "])" : "\\z";
            atom_done(false);
            break;
        case '(':
            group();
            break;
        case ')':
            close_group();
            break;
        case '|':
            if (!open_.empty()) open_.back().alternatives = true;
            out_ += '|';
            atom_done(false);
            break;
        case '*':
            quantifier(0, kCountCap + 1);
            break;
        case '+':
            quantifier(1, kCountCap + 1);
            break;
        case '?':
            quantifier(0, 1);
            break;
        case '{': {
            unsigned long long lo = 0, hi = 0;
            if (braced_quantifier(lo, hi))
                quantifier(lo, hi);
            else {
                out_ += "\\{";
                atom_done(true);
            }
            break;
        }
        default:
            literal(c);
            atom_done(true);
        }
    }

    // A quantifier of lo to hi repeats (hi past kCountCap: no bound) on the atom just written.
    void quantifier(unsigned long long lo, unsigned long long hi) {
        if (!quantifiable_) {
            error_ = "nothing to repeat";
            return;
        }
        bool lazy = at('?');
        if (lazy) ++i_;
        bool unbounded = hi > kCountCap;
        if (lo <= kMaxCount && (unbounded || hi <= kMaxCount)) {
            if (unbounded)
                out_ += lo == 0 ? "*" : lo == 1 ? "+" : "{" + std::to_string(lo) + ",}";
            else if (lo == 0 && hi == 1)
                out_ += "?";
            else
                out_ += "{" + std::to_string(lo) + (hi == lo ? "" : "," + std::to_string(hi)) + "}";
        } else {
            // PCRE2 takes counts up to kMaxCount: nest them. That writes the atom more than
            // once, which would number a group in it twice. A group whose one capture is its
            // own is split instead: the passes before the last repeat it as a plain group and
            // the last pass captures, which is the pass the script language keeps.
            std::string atom = out_.substr(atom_start_); // one item of PCRE2's, or a group
            std::string body = atom;
            const bool last_apart = atom_captures_;
            if (last_apart) {
                if (!atom_own_capture_) {
                    error_ = "a count above 65535 on a group that holds a capture group";
                    return;
                }
                body = "(?:" + atom.substr(atom_capture_prefix_);
            }
            unsigned long long l = lo, h = hi;
            if (last_apart) {
                if (l) --l;
                if (!unbounded) --h;
            }
            std::string rep;
            if (l) rep += repeat_exactly(body, l);
            if (unbounded)
                rep += body + "*" + (lazy ? "?" : "");
            else if (h > l)
                rep += repeat_up_to(body, h - l, lazy);
            if (last_apart) {
                rep += atom;
                if (lo == 0) rep = "(?:" + rep + ")" + (lazy ? "??" : "?");
            }
            out_.resize(atom_start_);
            out_ += rep;
            lazy = false;
        }
        if (lazy) out_ += '?';
        atom_done(false);
    }

    // "{n}", "{n,}" or "{n,m}" right after the "{"; anything else leaves the "{" a literal.
    // hi is past kCountCap for "{n,}".
    bool braced_quantifier(unsigned long long& lo, unsigned long long& hi) {
        std::size_t k = i_;
        auto number = [&](unsigned long long& n) {
            std::size_t from = k;
            n = 0;
            while (k < p_.size() && is_digit(p_[k])) {
                n = std::min(n * 10 + (p_[k] - '0'), kCountCap + 1);
                ++k;
            }
            return k > from;
        };
        if (!number(lo)) return false;
        hi = lo;
        if (k < p_.size() && p_[k] == ',') {
            ++k;
            if (!number(hi)) hi = kCountCap + 1;
        }
        if (k >= p_.size() || p_[k] != '}') return false;
        if (hi < lo) {
            error_ = "numbers out of order in {} quantifier";
            return true;
        }
        lo = std::min(lo, kCountCap);
        i_ = k + 1;
        return true;
    }

    // Whether a quantifier starts here (nothing is taken).
    bool quantifier_follows() {
        if (at('*') || at('+') || at('?')) return true;
        if (!at('{')) return false;
        std::size_t at_brace = i_;
        std::string error = error_;
        ++i_;
        unsigned long long lo = 0, hi = 0;
        bool is = braced_quantifier(lo, hi);
        i_ = at_brace;
        error_ = error;
        return is;
    }

    void group() {
        OpenGroup g;
        g.start = out_.size();
        g.captures_before = captures_;
        if (!at('?')) {
            out_ += '(';
            ++captures_;
            g.capture_prefix = 1;
        } else if (at(':', 1)) {
            g.plain = true;
            out_ += "(?:";
            i_ += 2;
        } else if (at('=', 1) || at('!', 1)) {
            out_ += std::string("(?") + char(p_[i_ + 1]);
            i_ += 2;
        } else if (at('<', 1) && (at('=', 2) || at('!', 2))) {
            out_ += std::string("(?<") + char(p_[i_ + 2]);
            i_ += 3;
        } else if (at('<', 1)) {
            std::size_t k = i_ + 2;
            std::string name;
            while (k < p_.size() && (is_alnum(p_[k]) || p_[k] == '_'))
                name += char(p_[k++]);
            if (name.empty() || is_digit(name[0]) || k >= p_.size() || p_[k] != '>') {
                error_ = "invalid group name";
                return;
            }
            out_ += "(?<" + name + ">";
            ++captures_;
            g.capture_prefix = out_.size() - g.start;
            i_ = k + 1;
        } else {
            error_ = "invalid group";
            return;
        }
        ++depth_;
        open_.push_back(g);
        atom_done(false);
    }

    void close_group() {
        if (depth_ == 0) {
            error_ = "unmatched )";
            return;
        }
        --depth_;
        OpenGroup g = open_.back();
        open_.pop_back();
        // A "(?:" with one alternative groups nothing when no quantifier follows, or when it
        // holds one atom: leave it out, so that deep nests of them do not reach PCRE2's limit
        // on nested groups, and the atom is one item that a large count can take.
        bool one_atom = quantifiable_ && atom_start_ == g.start + 3;
        if (g.plain && !g.alternatives && (one_atom || !quantifier_follows())) {
            out_.erase(g.start, 3);
            quantifiable_ = true;
            // The atom is the one it held; otherwise no quantifier follows and none can take it.
            atom_start_ = one_atom ? g.start : std::string::npos;
            return;
        }
        out_ += ')';
        quantifiable_ = true;
        atom_start_ = g.start;
        atom_captures_ = captures_ > g.captures_before;
        atom_own_capture_ = g.capture_prefix > 0 && captures_ == g.captures_before + 1;
        atom_capture_prefix_ = g.capture_prefix;
    }

    // A surrogate pair written as two \u escapes is one character; a lone surrogate is returned as is.
    char32_t unicode_escape() {
        char32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v = v * 16 + hex_value(p_[i_ + k]);
        i_ += 4;
        if (is_high(v) && at('\\') && at('u', 1) && i_ + 5 < p_.size() && is_hex(p_[i_ + 2]) &&
            is_hex(p_[i_ + 3]) && is_hex(p_[i_ + 4]) && is_hex(p_[i_ + 5])) {
            char32_t lo = 0;
            for (int k = 2; k < 6; ++k)
                lo = lo * 16 + hex_value(p_[i_ + k]);
            if (is_low(lo)) {
                i_ += 6;
                return 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
            }
        }
        return v;
    }

    bool hex_digits_follow(int n) const {
        for (int k = 0; k < n; ++k)
            if (i_ + k >= p_.size() || !is_hex(p_[i_ + k])) return false;
        return true;
    }

    // Legacy octal: up to three digits with a value of at most 0377.
    char32_t octal() {
        char32_t v = 0;
        int n = 0;
        while (n < 3 && i_ < p_.size() && p_[i_] >= '0' && p_[i_] <= '7' && v * 8 + (p_[i_] - '0') <= 0377) {
            v = v * 8 + (p_[i_++] - '0');
            ++n;
        }
        return v;
    }

    // Escapes that mean one character in and out of classes; false when `c` is not one of them.
    bool character_escape(char32_t c, char32_t& v, bool in_class) {
        switch (c) {
        case 'f':
            v = 0x0C;
            return true;
        case 'n':
            v = 0x0A;
            return true;
        case 'r':
            v = 0x0D;
            return true;
        case 't':
            v = 0x09;
            return true;
        case 'v':
            v = 0x0B;
            return true;
        case 'x':
            if (hex_digits_follow(2)) {
                v = hex_value(p_[i_]) * 16 + hex_value(p_[i_ + 1]);
                i_ += 2;
            } else {
                v = 'x';
            }
            return true;
        case 'u':
            v = hex_digits_follow(4) ? unicode_escape() : U'u';
            return true;
        case 'c':
            if (i_ < p_.size() && (is_letter(p_[i_]) || (in_class && (is_digit(p_[i_]) || p_[i_] == '_')))) {
                v = p_[i_++] % 32;
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    void emit_char(char32_t v) {
        if (is_surrogate(v)) {
            out_ += kNothing; // UTF-8 text holds no lone surrogates
        } else if (v > 0xFFFF && quantifier_follows()) {
            // A pair of \u escapes is two characters to the script language, and a quantifier
            // takes the second alone: a lone high surrogate, then a lone low one, repeated.
            out_ += kNothing;
            term_start_ = out_.size();
            out_ += kNothing;
        } else {
            literal(v);
        }
    }

    void escape() {
        if (i_ >= p_.size()) {
            error_ = "\\ at end of pattern";
            return;
        }
        char32_t c = p_[i_++];
        char32_t v;
        switch (c) {
        case 'd':
        case 'D':
        case 'w':
        case 'W':
            out_ += std::string("\\") + char(c);
            break;
        case 's':
            out_ += std::string("[") + kWhiteSpace + "]";
            break;
        case 'S':
            out_ += std::string("[^") + kWhiteSpace + "]";
            break;
        case 'b':
        case 'B':
            out_ += std::string("\\") + char(c);
            atom_done(false);
            return;
        case 'k':
            if (named_ && at('<')) {
                std::size_t close = p_.find('>', i_);
                if (close == std::u32string::npos) {
                    error_ = "invalid named reference";
                    return;
                }
                out_ += "\\k<";
                for (std::size_t k = i_ + 1; k < close; ++k)
                    append_utf8(out_, p_[k]);
                out_ += '>';
                i_ = close + 1;
            } else {
                literal('k');
            }
            break;
        default:
            if (is_digit(c)) {
                decimal_escape(c);
            } else if (character_escape(c, v, false)) {
                emit_char(v);
            } else if (c == 'c') {
                out_ += "\\\\c";
            } else {
                literal(c); // identity escape
            }
        }
        atom_done(true);
    }

    // "\N": a back reference when there are at least N groups, else a legacy octal escape
    // ("\8" and "\9" stand for the digits themselves).
    void decimal_escape(char32_t first) {
        if (first == '0' && !(i_ < p_.size() && is_digit(p_[i_]))) {
            out_ += hex(0);
            return;
        }
        std::size_t start = i_ - 1, k = start;
        unsigned long long n = 0;
        while (k < p_.size() && is_digit(p_[k]) && n < 100000)
            n = n * 10 + (p_[k++] - '0');
        if (first != '0' && n <= groups_) {
            out_ += "\\g{" + std::to_string(n) + "}";
            i_ = k;
            return;
        }
        if (first >= '8') {
            literal(first);
            return;
        }
        i_ = start;
        literal(octal());
    }

    void char_class() {
        bool negated = false;
        if (at('^')) {
            negated = true;
            ++i_;
        }
        if (at(']')) {
            ++i_;
            out_ += negated ? "[\\s\\S]" : kNothing;
            atom_done(true);
            return;
        }
        std::vector<ClassAtom> atoms;
        std::string body;
        // What the class holds of white space, for a class with "\S": the ranges it holds and
        // whether a class escape holds all white space.
        std::vector<std::pair<char32_t, char32_t>> ranges;
        bool all_space = false, has_not_space = false;
        auto next_atom = [&](ClassAtom& a) -> bool {
            char32_t c = p_[i_++];
            if (c != '\\') {
                a = {ClassAtom::Char, c};
                return true;
            }
            if (i_ >= p_.size()) {
                error_ = "\\ at end of pattern";
                return false;
            }
            c = p_[i_++];
            char32_t v;
            if (c == 'd' || c == 'D' || c == 'w' || c == 'W' || c == 's' || c == 'S') {
                a = {ClassAtom::Shorthand, c};
            } else if (c == 'b') {
                a = {ClassAtom::Char, 0x08};
            } else if (c == '-') {
                a = {ClassAtom::Char, '-'};
            } else if (is_digit(c)) {
                if (c >= '8') {
                    a = {ClassAtom::Char, c};
                } else {
                    --i_;
                    a = {ClassAtom::Char, octal()};
                }
            } else if (character_escape(c, v, true)) {
                a = {ClassAtom::Char, v};
            } else if (c == 'c') {
                a = {ClassAtom::Char, '\\'};
                --i_; // the "c" follows as its own item
            } else {
                a = {ClassAtom::Char, c};
            }
            return true;
        };
        // The subject is UTF-8 and holds no surrogates: a lone one matches nothing, and the
        // surrogates of a range are left out of it.
        auto put_range = [&](char32_t lo, char32_t hi) {
            auto add = [&](char32_t from, char32_t to) {
                if (from > to) return;
                body += from == to ? hex(from) : hex(from) + "-" + hex(to);
                ranges.emplace_back(from, to);
            };
            add(lo, std::min(hi, char32_t(0xD7FF)));
            add(std::max(lo, char32_t(0xE000)), hi);
        };
        auto put = [&](const ClassAtom& a) {
            if (a.kind == ClassAtom::Char) {
                put_range(a.c, a.c);
            } else if (a.kind == ClassAtom::Shorthand) {
                if (a.c == 's')
                    body += kWhiteSpace;
                else if (a.c == 'S')
                    has_not_space = true;
                else
                    body += std::string("\\") + char(a.c);
                all_space = all_space || a.c == 's' || a.c == 'D' || a.c == 'W';
            }
        };
        while (true) {
            if (i_ >= p_.size()) {
                error_ = "missing terminating ] for character class";
                return;
            }
            if (at(']')) {
                ++i_;
                break;
            }
            ClassAtom a;
            if (!next_atom(a)) return;
            if (at('-') && i_ + 1 < p_.size() && p_[i_ + 1] != ']') {
                ++i_;
                ClassAtom b;
                if (!next_atom(b)) return;
                if (a.kind == ClassAtom::Char && b.kind == ClassAtom::Char) {
                    if (a.c > b.c) {
                        error_ = "range out of order in character class";
                        return;
                    }
                    put_range(a.c, b.c);
                } else {
                    // A range with a class escape at either end is the items and a literal "-".
                    put(a);
                    body += "\\-";
                    put(b);
                }
                continue;
            }
            put(a);
        }
        if (!has_not_space) {
            out_ += body.empty() ? (negated ? "[\\s\\S]" : kNothing) : (negated ? "[^" : "[") + body + "]";
        } else {
            // The class and "\S": every character but the white space the class leaves out.
            std::string left_out;
            for (char32_t w : kWhiteSpacePoints) {
                bool in = all_space;
                for (auto& r : ranges)
                    in = in || (w >= r.first && w <= r.second);
                if (!in) left_out += hex(w);
            }
            if (left_out.empty())
                out_ += negated ? kNothing : "[\\s\\S]";
            else
                out_ += (negated ? "[" : "[^") + left_out + "]";
        }
        atom_done(true);
    }

    std::u32string p_;
    bool multiline_;
    std::size_t i_ = 0;
    std::string out_;
    std::string error_;
    unsigned long long groups_ = 0;
    bool named_ = false;
    int depth_ = 0;
    bool quantifiable_ = false;
    // The groups open at i_: where each starts in out_, the capture groups written before it,
    // whether it is a plain "(?:" and whether it has more than one alternative.
    struct OpenGroup {
        std::size_t start = 0;
        unsigned long long captures_before = 0;
        bool plain = false, alternatives = false;
        std::size_t capture_prefix = 0; // length of "(" or "(?<name>" of a capture group; else 0
    };
    std::vector<OpenGroup> open_;
    unsigned long long captures_ = 0; // capture groups written so far
    std::size_t term_start_ = 0;      // where the current term starts in out_
    std::size_t atom_start_ = 0;      // where the atom a quantifier would take starts in out_
    bool atom_captures_ = false;      // whether that atom holds a capture group
    bool atom_own_capture_ = false;   // whether its one capture group is the atom itself
    std::size_t atom_capture_prefix_ = 0;
};

} // namespace

Translation translate_pattern(std::string_view es_utf8, bool multiline) {
    std::u32string p;
    if (!decode_utf8(es_utf8, p)) return {false, {}, "pattern is not valid UTF-8"};
    return Translator(std::move(p), multiline).run();
}

} // namespace vbscript
