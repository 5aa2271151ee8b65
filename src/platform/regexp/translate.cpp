#include "platform/regexp/translate.h"
#include "platform/regexp/utf8.h"

#include <unicode/uset.h>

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

// Estimates of compiled size, in code units of the 32-bit library, from above. PCRE2 compiles a
// counted group by writing it out once for each pass the count allows (and a few units around
// each optional one); any other item takes its count in a few units.
constexpr std::uint64_t kMaxCodeUnits = kMaxCompiledSize / 4;
constexpr std::uint64_t kCostCap = std::uint64_t(1) << 62;

std::uint64_t sum(std::uint64_t a, std::uint64_t b) {
    return std::min(a + b, kCostCap); // both are at most kCostCap
}
std::uint64_t product(std::uint64_t a, std::uint64_t n) {
    return n && a > kCostCap / n ? kCostCap : a * n;
}

// An item of `cost` units (a group when `group`) counted lo to hi times, each at most kMaxCount,
// hi past kCountCap for no bound.
std::uint64_t counted(std::uint64_t cost, bool group, unsigned long long lo, unsigned long long hi) {
    if (!group) return sum(product(cost, 2), 2); // a character is written twice: "{2,5}" is 2, then 3 more
    unsigned long long passes = std::max(hi > kCountCap ? lo : hi, 1ull);
    return sum(product(cost + 5, passes), 2);
}

// What "(?:" and ")" around an item add, and what a compiled pattern takes besides its code.
constexpr std::uint64_t kGroupCost = 9;
constexpr std::uint64_t kHeaderCost = 64;
// At most what the other cases of one range in a class add to it.
constexpr std::uint64_t kCaseExtra = 1024;

// The cost of repeat_exactly and repeat_up_to on an item of `cost` units.
std::uint64_t cost_exactly(std::uint64_t cost, bool group, unsigned long long n) {
    if (n <= kMaxCount) return counted(cost, group, n, n);
    std::uint64_t block = sum(counted(cost, group, kMaxCount, kMaxCount), kGroupCost);
    std::uint64_t rest = n % kMaxCount ? counted(cost, group, n % kMaxCount, n % kMaxCount) : 0;
    return sum(cost_exactly(block, true, n / kMaxCount), rest);
}

std::uint64_t cost_up_to(std::uint64_t cost, bool group, unsigned long long d) {
    if (d <= kMaxCount) return counted(cost, group, 0, d);
    unsigned long long q = d / kMaxCount, r = d % kMaxCount;
    std::uint64_t block = sum(counted(cost, group, kMaxCount, kMaxCount), kGroupCost);
    std::uint64_t all_blocks = sum(cost_exactly(block, true, q), counted(cost, group, 0, r));
    std::uint64_t fewer = sum(cost_up_to(block, true, q - 1), counted(cost, group, 0, kMaxCount - 1));
    return sum(sum(all_blocks, fewer), kGroupCost + 3);
}

// Whether a character from lo to hi has another case.
bool has_case(char32_t lo, char32_t hi) {
    // The ranges of cased characters, in order; none when the set cannot be had (all are cased).
    static const std::vector<std::pair<char32_t, char32_t>> cased = [] {
        std::vector<std::pair<char32_t, char32_t>> ranges;
        UErrorCode status = U_ZERO_ERROR;
        USet* set = uset_openPattern(u"[[:Changes_When_Casemapped:][:Cased:]]", -1, &status);
        if (U_FAILURE(status)) return ranges;
        for (int32_t k = 0, n = uset_getItemCount(set); k < n; ++k) {
            UChar32 from = 0, to = 0;
            UErrorCode item_status = U_ZERO_ERROR;
            if (uset_getItem(set, k, &from, &to, nullptr, 0, &item_status) == 0)
                ranges.emplace_back(char32_t(from), char32_t(to));
        }
        uset_close(set);
        return ranges;
    }();
    if (cased.empty()) return true;
    // The first range that ends at lo or later; it holds a character up to hi if it starts by then.
    auto r = std::lower_bound(cased.begin(), cased.end(), lo,
                              [](auto& range, char32_t c) { return range.second < c; });
    return r != cased.end() && r->first <= hi;
}

bool is_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

class Translator {
  public:
    Translator(std::u32string p, bool multiline, bool caseless)
        : p_(std::move(p)), multiline_(multiline), caseless_(caseless) {}

    Translation run() {
        count_groups();
        Translation t;
        while (i_ < p_.size() && error_.empty())
            term();
        if (error_.empty() && depth_ != 0) error_ = "missing )";
        t.ok = error_.empty();
        if (t.ok) {
            t.pcre2 = std::move(out_);
            t.code_units = sum(cost_, kHeaderCost);
            t.no_start_optimize = skips_group_;
        } else {
            t.message = error_;
        }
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

    // The atom that ends here started where this term did and holds no capture group. The
    // items a quantifier can take here match a character; the others match none.
    void atom_done(bool quantifiable) {
        quantifiable_ = quantifiable;
        atom_start_ = term_start_;
        atom_captures_ = false;
        atom_cost_start_ = cost_;
        cost_ = sum(sum(cost_, out_.size() - term_start_ + 2), class_extra_);
        class_extra_ = 0;
        consumes(quantifiable);
    }

    // Whether the atom just written can match a character, counted for the group around it.
    void consumes(bool c) {
        atom_consumes_ = c;
        if (c && !open_.empty()) ++open_.back().consuming;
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
        if (error_.empty() && cost_ > kMaxCodeUnits) error_ = too_large_message();
    }

    // A quantifier of lo to hi repeats (hi past kCountCap: no bound) on the atom just written.
    void quantifier(unsigned long long lo, unsigned long long hi) {
        if (!quantifiable_) {
            error_ = "nothing to repeat";
            return;
        }
        bool lazy = at('?');
        if (lazy) ++i_;
        quantifiable_ = false;
        const bool unbounded = hi > kCountCap;
        const bool group = out_[atom_start_] == '(';
        const std::uint64_t cost = cost_ - atom_cost_start_;
        if (group && !atom_consumes_) {
            // A group that matches only the empty string: the script language takes no pass
            // of it past the minimum (a pass that matches empty is given up there), and each
            // pass of the minimum starts at the same place with the group's captures cleared,
            // so that the last one, whose captures stay, matches as a single pass does. The
            // group stays for the numbering of groups, at {0} when the count may be 0.
            if (lo == 0) {
                out_ += "{0}";
                skips_group_ = true;
            }
            cost_ = sum(cost_, kGroupCost + 2);
            return;
        }
        if (!unbounded && hi == 0 && atom_consumes_) {
            atom_consumes_ = false;
            if (!open_.empty()) --open_.back().consuming;
        }
        if (lo <= kMaxCount && (unbounded || hi <= kMaxCount)) {
            cost_ = sum(atom_cost_start_, counted(cost, group, lo, hi));
            skips_group_ = skips_group_ || (group && !unbounded && hi == 0);
            if (unbounded)
                out_ += lo == 0 ? "*" : lo == 1 ? "+" : "{" + std::to_string(lo) + ",}";
            else if (lo == 0 && hi == 1)
                out_ += "?";
            else
                out_ += "{" + std::to_string(lo) + (hi == lo ? "" : "," + std::to_string(hi)) + "}";
            if (lazy) out_ += '?';
            return;
        }
        // PCRE2 takes counts up to kMaxCount: nest them. That writes the atom more than once,
        // which would number a group in it twice. A group whose one capture is its own is
        // split instead: the passes before the last repeat it as a plain group (or the one
        // item it holds) and the last pass captures, which is the pass the script language
        // keeps.
        const bool last_apart = atom_captures_;
        if (last_apart && !atom_own_capture_) {
            error_ = "a count above 65535 on a group that holds a capture group";
            return;
        }
        const bool item_apart = last_apart && atom_single_;
        std::uint64_t body_cost = item_apart ? atom_inner_cost_ : cost;
        bool body_group = item_apart ? atom_inner_group_ : group;
        unsigned long long l = lo, h = hi;
        if (last_apart) {
            if (l) --l;
            if (!unbounded) --h;
        }
        // What it will cost, before anything is written.
        std::uint64_t rep_cost = l ? cost_exactly(body_cost, body_group, l) : 0;
        if (unbounded)
            rep_cost = sum(rep_cost, counted(body_cost, body_group, 0, hi));
        else if (h > l)
            rep_cost = sum(rep_cost, cost_up_to(body_cost, body_group, h - l));
        if (last_apart) rep_cost = sum(rep_cost, sum(cost, kGroupCost + 2));
        cost_ = sum(atom_cost_start_, rep_cost);
        if (cost_ > kMaxCodeUnits) {
            error_ = too_large_message();
            return;
        }
        std::string atom = out_.substr(atom_start_); // one item of PCRE2's, or a group
        std::string body = atom;
        if (item_apart)
            body = atom.substr(atom_capture_prefix_, atom.size() - atom_capture_prefix_ - 1);
        else if (last_apart)
            body = "(?:" + atom.substr(atom_capture_prefix_);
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
        g.cost_start = cost_;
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
            g.look = true;
        } else if (at('<', 1) && (at('=', 2) || at('!', 2))) {
            out_ += std::string("(?<") + char(p_[i_ + 2]);
            i_ += 3;
            g.look = true;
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
        // Lookarounds match no characters, whatever they hold.
        const bool group_consumes = g.consuming > 0 && !g.look;
        // A "(?:" with one alternative groups nothing when no quantifier follows, or when it
        // holds one atom: leave it out, so that deep nests of them do not reach PCRE2's limit
        // on nested groups, and the atom is one item that a large count can take.
        bool one_atom = quantifiable_ && atom_start_ == g.start + 3;
        if (g.plain && !g.alternatives && (one_atom || !quantifier_follows())) {
            out_.erase(g.start, 3);
            quantifiable_ = true;
            // The atom is the one it held; otherwise no quantifier follows and none can take it.
            atom_start_ = one_atom ? g.start : std::string::npos;
            atom_cost_start_ = g.cost_start;
            consumes(group_consumes);
            return;
        }
        // Whether a capture group holds one item, and what that item costs.
        atom_single_ = g.capture_prefix > 0 && quantifiable_ && atom_start_ == g.start + g.capture_prefix;
        atom_inner_group_ = atom_single_ && out_[atom_start_] == '(';
        atom_inner_cost_ = cost_ - atom_cost_start_;
        out_ += ')';
        cost_ = sum(cost_, 4);
        atom_cost_start_ = g.cost_start;
        consumes(group_consumes);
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
            cost_ = sum(cost_, out_.size() - term_start_ + 2);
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
            // Without case, PCRE2 adds the other cases of a range's characters that lie outside it.
            if (caseless_ && has_case(lo, hi))
                class_extra_ += std::min<std::uint64_t>(3 * (std::uint64_t(hi) - lo + 1), kCaseExtra);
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
    bool multiline_, caseless_;
    std::uint64_t class_extra_ = 0; // what the class being written adds to its text's cost
    bool skips_group_ = false;      // whether a group at {0} has been written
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
        std::uint64_t cost_start = 0; // cost_ where it starts
        unsigned long long captures_before = 0;
        bool plain = false, alternatives = false;
        bool look = false;              // a lookahead or lookbehind
        int consuming = 0;              // its atoms so far that can match a character
        std::size_t capture_prefix = 0; // length of "(" or "(?<name>" of a capture group; else 0
    };
    std::vector<OpenGroup> open_;
    unsigned long long captures_ = 0; // capture groups written so far
    std::size_t term_start_ = 0;      // where the current term starts in out_
    std::size_t atom_start_ = 0;      // where the atom a quantifier would take starts in out_
    bool atom_captures_ = false;      // whether that atom holds a capture group
    bool atom_own_capture_ = false;   // whether its one capture group is the atom itself
    std::size_t atom_capture_prefix_ = 0;
    // The estimated code units of out_, where the atom starts among them, and whether the
    // atom can match a character.
    std::uint64_t cost_ = 0;
    std::uint64_t atom_cost_start_ = 0;
    bool atom_consumes_ = false;
    // For a capture group holding one item (at atom_start_ + atom_capture_prefix_): that
    // item's cost and whether it is a group.
    bool atom_single_ = false;
    bool atom_inner_group_ = false;
    std::uint64_t atom_inner_cost_ = 0;
};

} // namespace

std::string too_large_message() {
    return "pattern too large: compiled it would take more than " + std::to_string(kMaxCompiledSize >> 20) +
           " MB";
}

Translation translate_pattern(std::string_view es_utf8, bool multiline, bool caseless) {
    std::u32string p;
    if (!decode_utf8(es_utf8, p)) return {false, {}, "pattern is not valid UTF-8"};
    return Translator(std::move(p), multiline, caseless).run();
}

} // namespace vbscript
