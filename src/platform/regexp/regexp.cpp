#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/regexp/regexp.h"
#include "platform/regexp/parallel.h"
#include "platform/regexp/translate.h"
#include "platform/regexp/wide.h"

#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vbscript {

int SubMatches::Count() const {
    return c_->groups();
}

bool SubMatches::Matched(int i) const {
    return i >= 0 && i < c_->groups() && c_->begin(m_, i + 1) != MatchCollection::npos;
}

std::string SubMatches::Item(int i) const {
    if (!Matched(i)) return {};
    std::size_t b = c_->begin(m_, i + 1), e = c_->end(m_, i + 1);
    return std::string(c_->subject().utf8().substr(b, e - b));
}

std::string Match::Value() const {
    std::size_t b = c_->begin(m_, 0), e = c_->end(m_, 0);
    return std::string(c_->subject().utf8().substr(b, e - b));
}

std::size_t Match::FirstIndex() const {
    return c_->begin_at(m_, 0).utf16;
}

std::size_t Match::Length() const {
    return c_->end_at(m_, 0).utf16 - c_->begin_at(m_, 0).utf16;
}

namespace {

// The backtracking steps one call may still take, shared by the threads that search for it.
class Budget {
  public:
    explicit Budget(std::size_t subject_size)
        : left_(RegExp::kBacktrackBase + RegExp::kBacktrackPerByte * subject_size) {}
    std::uint64_t left() const { return left_.load(std::memory_order_relaxed); }
    void take(std::uint64_t steps) {
        std::uint64_t now = left();
        while (!left_.compare_exchange_weak(now, now > steps ? now - steps : 0, std::memory_order_relaxed)) {
        }
    }

  private:
    std::atomic<std::uint64_t> left_;
};

// PCRE2 counts the steps of a search against its match limit but does not tell how many a
// search took. A search therefore runs under a small limit first, which nearly every search
// of an ordinary pattern stays within, and is run again under a limit four times as large
// each time it hits the limit. The budget is charged what the search surely took: the whole
// limit of each attempt that hit it, and a quarter of the limit of the one that finished.
constexpr std::uint64_t kFirstLimit = 256;
constexpr std::uint64_t kLimitGrowth = 4;

// The interpreter, which serves where JIT is not there, also keeps to a nesting depth and a
// heap (KiB) of its own in each search.
constexpr std::uint32_t kDepthLimit = 20'000'000;
constexpr std::uint32_t kHeapLimit = 256 * 1024;

// One searcher per thread: match data, and a match context with the limits and a JIT stack
// of its own (a JIT stack serves one thread at a time); or the same for a pattern compiled
// with the 32-bit library.
struct Searcher {
    Searcher(pcre2_code* code, bool jit, const WideCode* wide_code) : code(code), jit(jit) {
        if (wide_code) {
            wide = std::make_unique<WideSearcher>(*wide_code, kDepthLimit, kHeapLimit);
            return;
        }
        context = pcre2_match_context_create(nullptr);
        pcre2_set_depth_limit(context, kDepthLimit);
        pcre2_set_heap_limit(context, kHeapLimit);
        if (jit) {
            stack = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
            if (stack) pcre2_jit_stack_assign(context, nullptr, stack);
        }
        data = pcre2_match_data_create_from_pattern(code, nullptr);
    }
    ~Searcher() {
        if (data) pcre2_match_data_free(data);
        if (context) pcre2_match_context_free(context);
        if (stack) pcre2_jit_stack_free(stack);
    }
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // PCRE2's result code; options PCRE2_NO_UTF_CHECK once the subject is known to be valid.
    // PCRE2_ERROR_MATCHLIMIT once the budget is spent.
    int search(const Subject& s, std::size_t start, std::uint32_t options, Budget& budget) {
        auto subject = reinterpret_cast<PCRE2_SPTR>(s.utf8().data());
        for (std::uint64_t limit = kFirstLimit;; limit *= kLimitGrowth) {
            std::uint64_t allowed = std::min({limit, budget.left(), std::uint64_t(UINT32_MAX)});
            if (allowed == 0) return PCRE2_ERROR_MATCHLIMIT;
            int rc = 0;
            if (wide) {
                rc = wide->search(s, start, std::uint32_t(allowed));
            } else {
                pcre2_set_match_limit(context, std::uint32_t(allowed));
                rc = jit && options ? pcre2_jit_match(code, subject, s.size(), start, options, data, context)
                                    : pcre2_match(code, subject, s.size(), start, options, data, context);
            }
            if (rc != PCRE2_ERROR_MATCHLIMIT) {
                if (limit > kFirstLimit) budget.take(limit / kLimitGrowth);
                return rc;
            }
            budget.take(allowed);
            if (allowed < limit) return rc;
        }
    }
    const PCRE2_SIZE* ovector() const { return wide ? wide->ovector() : pcre2_get_ovector_pointer(data); }

    pcre2_code* code;
    bool jit;
    std::unique_ptr<WideSearcher> wide;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
};

constexpr std::size_t kStop = std::size_t(-1);
static_assert(PCRE2_UNSET == MatchCollection::npos, "an unset group's offset is npos as PCRE2 gives it");

// Where the global loop searches next after a match: at its end, one character further after
// an empty match; kStop after an empty match at the very end.
std::size_t next_start(const Subject& s, const PCRE2_SIZE* ov) {
    std::size_t start = ov[1];
    if (ov[1] != ov[0]) return start;
    if (start >= s.size()) return kStop;
    ++start;
    while (start < s.size() && (s.utf8()[start] & 0xC0) == 0x80)
        ++start;
    return start;
}

// Fills in the UTF-16 units and source offsets of the group offsets of matches in order,
// walking on from the last offset it was asked about.
class PositionWalker {
  public:
    explicit PositionWalker(const Subject& s, std::size_t from = 0)
        : s_(s), u8_(from), at_(s.offsets_at(from)) {}

    // `offsets` and `positions` hold `count` matches of `stride` offsets each.
    void walk(const std::size_t* offsets, std::size_t count, std::size_t stride, std::uint32_t* positions) {
        order_.resize(stride);
        for (std::size_t m = 0; m < count; ++m, offsets += stride, positions += 2 * stride) {
            // A match's groups lie mostly inside it: take its offsets in their order in the text.
            std::size_t n = 0;
            for (std::size_t k = 0; k < stride; ++k) {
                positions[2 * k] = positions[2 * k + 1] = 0;
                if (offsets[k] == MatchCollection::npos) continue;
                std::size_t j = n++;
                for (; j > 0 && offsets[order_[j - 1]] > offsets[k]; --j)
                    order_[j] = order_[j - 1];
                order_[j] = k;
            }
            for (std::size_t j = 0; j < n; ++j) {
                std::size_t k = order_[j], v = offsets[k];
                at_ = v >= u8_ && v - u8_ <= kNear ? s_.offsets_from(u8_, at_, v) : s_.offsets_at(v);
                u8_ = v;
                positions[2 * k] = std::uint32_t(at_.utf16);
                positions[2 * k + 1] = std::uint32_t(at_.source);
            }
        }
    }

  private:
    static constexpr std::size_t kNear = 4096; // farther than this the subject's map is nearer
    const Subject& s_;
    std::size_t u8_;
    Subject::Offsets at_;
    std::vector<std::size_t> order_;
};

RegExpError error_of(int rc) {
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
        rc == PCRE2_ERROR_JIT_STACKLIMIT)
        return RegExpError::MatchLimit;
    if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21) return RegExpError::Subject;
    return RegExpError::Other;
}

} // namespace

struct RegExp::Compiled {
    std::string pattern;
    bool ignore_case = false, multiline = false;
    pcre2_code* code = nullptr;
    bool jit = false;
    std::unique_ptr<WideCode> wide; // instead of code, for a pattern too large for it
    std::unique_ptr<Searcher> searcher;

    std::unique_ptr<Searcher> make_searcher() const {
        return std::make_unique<Searcher>(code, jit, wide.get());
    }
    std::uint32_t captures() const {
        if (wide) return wide->capture_count();
        std::uint32_t n = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &n);
        return n;
    }

    ~Compiled() {
        searcher.reset();
        if (code) pcre2_code_free(code);
    }
};

RegExp::RegExp() = default;
RegExp::~RegExp() = default;

bool RegExp::put(std::string_view name, bool value) {
    auto is = [&](const char* n) {
        if (name.size() != std::strlen(n)) return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if ((name[i] | 0x20) != (n[i] | 0x20)) return false;
        return true;
    };
    if (is("IgnoreCase"))
        IgnoreCase = value;
    else if (is("Multiline"))
        Multiline = value;
    else if (is("Global"))
        Global = value;
    else
        return false;
    return true;
}

bool RegExp::compile() {
    if (compiled_ && (compiled_->code || compiled_->wide) && compiled_->pattern == Pattern &&
        compiled_->ignore_case == IgnoreCase && compiled_->multiline == Multiline)
        return true;
    compiled_.reset();
    Translation t = translate_pattern(Pattern, Multiline, IgnoreCase);
    if (!t.ok) {
        error_ = RegExpError::Syntax;
        message_ = t.message;
        return false;
    }
    auto c = std::make_unique<Compiled>();
    c->pattern = Pattern;
    c->ignore_case = IgnoreCase;
    c->multiline = Multiline;
    int code_error = 0;
    PCRE2_SIZE at = 0;
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | (IgnoreCase ? PCRE2_CASELESS : 0) |
                            (t.no_start_optimize ? PCRE2_NO_START_OPTIMIZE : 0);
    // The script language nests groups far deeper than PCRE2's default of 250 lets it.
    pcre2_general_context* memory = pcre2_general_context_create(compile_malloc, compile_free, nullptr);
    pcre2_compile_context* context = pcre2_compile_context_create(memory);
    pcre2_set_parens_nest_limit(context, kMaxNesting);
    c->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(t.pcre2.data()), t.pcre2.size(), options,
                            &code_error, &at, context);
    pcre2_compile_context_free(context);
    pcre2_general_context_free(memory);
    if (!c->code && code_error == PCRE2_ERROR_PATTERN_TOO_LARGE)
        c->wide = WideCode::compile(t.pcre2, options, kMaxNesting, code_error);
    if (!c->code && !c->wide) {
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(code_error, buf, sizeof buf);
        error_ = RegExpError::Syntax;
        message_ =
            code_error == PCRE2_ERROR_HEAP_FAILED ? too_large_message() : reinterpret_cast<const char*>(buf);
        return false;
    }
    if (c->code) c->jit = pcre2_jit_compile(c->code, PCRE2_JIT_COMPLETE) == 0;
    c->searcher = c->make_searcher();
    compiled_ = std::move(c);
    return true;
}

// The global loop of the script language: each search starts where the last match ended, and
// one character further after an empty match. Calls on_match(ovector) for every match.
template <class OnMatch> bool RegExp::each_match(const Subject& s, OnMatch&& on_match) {
    Searcher& searcher = *compiled_->searcher;
    if (searcher.wide) searcher.wide->forget(); // a new call: the subject may be new
    Budget budget(s.size());
    // The first search checks the subject's UTF-8 unless it was decoded here; later ones need not.
    std::uint32_t options = s.valid_utf8() ? PCRE2_NO_UTF_CHECK : 0;
    for (std::size_t start = 0; start <= s.size();) {
        int rc = searcher.search(s, start, options, budget);
        options = PCRE2_NO_UTF_CHECK;
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) return fail(rc);
        on_match(searcher.ovector());
        if (!Global) break;
        start = next_start(s, searcher.ovector());
    }
    return true;
}

bool RegExp::fail(int rc) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(rc, buf, sizeof buf);
    message_ = reinterpret_cast<const char*>(buf);
    error_ = error_of(rc);
    return false;
}

namespace {

// The matches of a global search that starts at `begin`, kept while they start before `end`;
// found on a thread of its own as a guess at what the one global loop will find there.
struct Part {
    std::size_t begin = 0, end = 0;
    std::vector<std::size_t> offsets;     // per match: begin and end of each group (npos when unset)
    std::vector<std::uint32_t> positions; // their UTF-16 units and source offsets
    std::vector<std::size_t> from;        // the search position that found each match
    std::size_t last_from = 0;            // the search position after the last kept match
    enum {
        Boundary,
        Exhausted,
        Failed
    } how = Exhausted; // what that search found: a match at or after end, none, an error
    std::size_t count() const { return from.size(); }
};

void search_part(Searcher& searcher, const Subject& s, std::size_t stride, Part& part, Budget& budget) {
    std::size_t pos = part.begin;
    while (true) {
        part.last_from = pos;
        if (pos == kStop || pos > s.size()) {
            part.how = Part::Exhausted;
            break;
        }
        int rc = searcher.search(s, pos, PCRE2_NO_UTF_CHECK, budget);
        if (rc == PCRE2_ERROR_NOMATCH) {
            part.how = Part::Exhausted;
            break;
        }
        if (rc < 0) {
            part.how = Part::Failed;
            break;
        }
        const PCRE2_SIZE* ov = searcher.ovector();
        if (ov[0] >= part.end) {
            part.how = Part::Boundary;
            break;
        }
        part.offsets.insert(part.offsets.end(), ov, ov + stride);
        part.from.push_back(pos);
        pos = next_start(s, ov);
    }
    if (part.from.empty()) return;
    part.positions.resize(2 * part.offsets.size());
    PositionWalker(s, part.begin).walk(part.offsets.data(), part.count(), stride, part.positions.data());
}

} // namespace

// The global loop over a large subject in parts: each part is searched on its own thread from
// its start, then one pass walks the loop from the subject's start and takes a part's matches
// from the first one whose search position the loop reaches, searching itself only where a
// match reaches over into the next part. A search at a given position finds the same match
// whatever position it started from, so the result is that of the one loop.
bool RegExp::each_match_in_parts(const Subject& s, MatchCollection& into, unsigned parts_wanted) {
    const std::size_t stride = into.stride_;
    std::vector<Part> parts(parts_wanted);
    for (unsigned k = 0; k < parts_wanted; ++k) {
        std::size_t b = s.size() / parts_wanted * k;
        while (b < s.size() && (s.utf8()[b] & 0xC0) == 0x80)
            ++b;
        parts[k].begin = b;
    }
    for (unsigned k = 0; k < parts_wanted; ++k)
        parts[k].end = k + 1 < parts_wanted ? parts[k + 1].begin : kStop;
    // One searcher for each thread, made by the thread that uses it.
    // They and the walk below draw on one budget: what the threads spend is spent by the call.
    Budget budget(s.size());
    std::vector<std::unique_ptr<Searcher>> searchers(worker_threads());
    run_tasks(parts.size(), worker_threads(), [&](std::size_t k, unsigned slot) {
        if (!searchers[slot]) searchers[slot] = compiled_->make_searcher();
        search_part(*searchers[slot], s, stride, parts[k], budget);
    });

    std::size_t found = 0;
    for (auto& part : parts)
        found += part.count();
    into.offsets_.reserve(found * stride);
    into.positions_.reserve(2 * found * stride);
    PositionWalker walker(s);
    // `count` matches, with their positions or else walked to here.
    auto take = [&](const std::size_t* offsets, const std::uint32_t* positions, std::size_t count) {
        into.offsets_.insert(into.offsets_.end(), offsets, offsets + count * stride);
        if (positions) {
            into.positions_.insert(into.positions_.end(), positions, positions + 2 * count * stride);
        } else {
            std::size_t at = into.positions_.size();
            into.positions_.resize(at + 2 * count * stride);
            walker.walk(offsets, count, stride, into.positions_.data() + at);
        }
        into.count_ += int(count);
    };
    Searcher& searcher = *compiled_->searcher;
    std::size_t pos = 0, r = 0;
    while (pos != kStop && pos <= s.size()) {
        while (r + 1 < parts.size() && pos >= parts[r + 1].begin)
            ++r;
        Part& part = parts[r];
        // The first guessed match starting at or after pos, if its own search began no later.
        std::size_t j = 0, lo = 0, hi = part.count();
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (part.offsets[mid * stride] < pos)
                lo = mid + 1;
            else
                hi = mid;
        }
        j = lo;
        if (j < part.count() && part.from[j] <= pos) {
            take(&part.offsets[j * stride], &part.positions[2 * j * stride], part.count() - j);
            pos = part.last_from;
        } else if (j == part.count() && part.last_from <= pos && part.how != Part::Failed) {
            if (part.how == Part::Exhausted) break;
            pos = part.end; // nothing starts before the next part
        } else {
            int rc = searcher.search(s, pos, PCRE2_NO_UTF_CHECK, budget);
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) return fail(rc);
            take(searcher.ovector(), nullptr, 1);
            pos = next_start(s, searcher.ovector());
        }
    }
    return true;
}

std::shared_ptr<const MatchCollection> RegExp::Execute(std::string_view subject) {
    return Execute(Subject::from_utf8(std::string(subject)));
}

std::shared_ptr<const MatchCollection> RegExp::Execute(std::shared_ptr<const Subject> subject) {
    error_ = RegExpError::None;
    message_.clear();
    if (!subject || !compile()) return nullptr;
    if (subject->size() > kMaxSubject) {
        error_ = RegExpError::Subject;
        message_ = "subject too long";
        return nullptr;
    }
    auto coll = std::make_shared<MatchCollection>();
    coll->stride_ = 2 * (std::size_t(compiled_->captures()) + 1);
    unsigned parts = 1;
    // (A pattern of the 32-bit library is searched in one loop: each thread would need the
    // subject's UTF-32 form of its own.)
    if (Global && subject->valid_utf8() && subject->size() >= parallel_from && !compiled_->wide)
        parts = std::max(1u, parallel_parts);
    bool ok = parts > 1 ? each_match_in_parts(*subject, *coll, parts)
                        : each_match(*subject, [&](const PCRE2_SIZE* ov) {
                              coll->offsets_.insert(coll->offsets_.end(), ov, ov + coll->stride_);
                              ++coll->count_;
                          });
    if (!ok) return nullptr;
    if (parts == 1) {
        coll->positions_.resize(2 * coll->offsets_.size());
        PositionWalker(*subject).walk(coll->offsets_.data(), std::size_t(coll->count_), coll->stride_,
                                      coll->positions_.data());
    }
    coll->subject_ = std::move(subject);
    return coll;
}

bool RegExp::Test(std::string_view subject) {
    bool global = Global;
    Global = false;
    auto coll = Execute(subject);
    Global = global;
    return coll && coll->Count() > 0;
}

namespace {

// A replacement text cut into literal pieces and references: group >= 0 is a group number
// (0 the whole match), -1 the text before the match, -2 the text after it.
struct ReplacePiece {
    std::string literal;
    int group = -3;
};

std::vector<ReplacePiece> parse_replacement(std::string_view r, int groups) {
    std::vector<ReplacePiece> pieces;
    std::string lit;
    auto ref = [&](int g) {
        if (!lit.empty()) pieces.push_back({std::move(lit), -3});
        lit.clear();
        pieces.push_back({{}, g});
    };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] != '$' || i + 1 >= r.size()) {
            lit += r[i];
            continue;
        }
        char n = r[i + 1];
        if (n == '$') {
            lit += '$';
            ++i;
        } else if (n == '&') {
            ref(0);
            ++i;
        } else if (n == '`') {
            ref(-1);
            ++i;
        } else if (n == '\'') {
            ref(-2);
            ++i;
        } else if (digit(n)) {
            int one = n - '0';
            if (i + 2 < r.size() && digit(r[i + 2]) && one * 10 + (r[i + 2] - '0') >= 1 &&
                one * 10 + (r[i + 2] - '0') <= groups) {
                ref(one * 10 + (r[i + 2] - '0'));
                i += 2;
            } else if (one >= 1 && one <= groups) {
                ref(one);
                ++i;
            } else {
                lit += '$';
            }
        } else {
            lit += '$';
        }
    }
    if (!lit.empty()) pieces.push_back({std::move(lit), -3});
    return pieces;
}

} // namespace

std::string RegExp::Replace(std::string_view subject_text, std::string_view replacement) {
    error_ = RegExpError::None;
    message_.clear();
    if (!compile()) return {};
    auto subject = Subject::from_utf8(std::string(subject_text));
    std::string_view s = subject->utf8();
    auto pieces = parse_replacement(replacement, int(compiled_->captures()));
    std::string out;
    std::size_t last = 0;
    bool ok = each_match(*subject, [&](const PCRE2_SIZE* ov) {
        out.append(s.substr(last, ov[0] - last));
        for (auto& p : pieces) {
            if (p.group == -3)
                out += p.literal;
            else if (p.group == -1)
                out.append(s.substr(0, ov[0]));
            else if (p.group == -2)
                out.append(s.substr(ov[1]));
            else if (ov[2 * p.group] != PCRE2_UNSET)
                out.append(s.substr(ov[2 * p.group], ov[2 * p.group + 1] - ov[2 * p.group]));
        }
        last = ov[1];
    });
    if (!ok) return {};
    out.append(s.substr(last));
    return out;
}

} // namespace vbscript
