// Stand-in for the "VBScript.RegExp" automation object: the same properties (Pattern, IgnoreCase,
// Multiline, Global) and methods (Execute, Replace, Test), with the script language's pattern
// dialect, over PCRE2 with JIT in UTF mode. Texts are UTF-8; FirstIndex and Length count UTF-16
// units as the object's own strings do. Nothing here throws: failures come back as a null
// collection or an empty text with error() telling why.
#pragma once
#include "platform/regexp/subject.h"
#include "platform/regexp/translate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbscript {

enum class RegExpError {
    None,
    Syntax,     // the pattern does not compile
    MatchLimit, // backtracking went past the limit; matching was stopped
    Subject,    // the subject is not valid UTF-8, or too long
    Other,
};

class MatchCollection;

// The SubMatches of one match.
class SubMatches {
  public:
    int Count() const;
    std::string Item(int i) const; // "" for a group that took no part (or out of range)
    bool Matched(int i) const;     // whether group i + 1 took part
  private:
    friend class Match;
    SubMatches(const MatchCollection* c, int match) : c_(c), m_(match) {}
    const MatchCollection* c_;
    int m_;
};

// One match of a collection; valid while the collection lives.
class Match {
  public:
    std::string Value() const;
    std::size_t FirstIndex() const; // UTF-16 units from the start of the subject
    std::size_t Length() const;     // UTF-16 units
    vbscript::SubMatches SubMatches() const { return {c_, m_}; }

  private:
    friend class MatchCollection;
    Match(const MatchCollection* c, int i) : c_(c), m_(i) {}
    const MatchCollection* c_;
    int m_;
};

class MatchCollection {
  public:
    static constexpr std::size_t npos = std::size_t(-1);

    int Count() const { return count_; }
    Match Item(int i) const { return {this, i}; } // 0-based; check Count() first

    // Byte offsets in subject().utf8() of group g (0 = the whole match) of match i; npos when
    // the group took no part.
    std::size_t begin(int i, int g) const { return offsets_[std::size_t(i) * stride_ + 2 * g]; }
    std::size_t end(int i, int g) const { return offsets_[std::size_t(i) * stride_ + 2 * g + 1]; }
    int groups() const { return int(stride_ / 2) - 1; }
    const Subject& subject() const { return *subject_; }
    // The UTF-16 units and source offsets of begin(i, g) and end(i, g); zeros for a group that
    // took no part.
    Subject::Offsets begin_at(int i, int g) const { return at(std::size_t(i) * stride_ + 2 * g); }
    Subject::Offsets end_at(int i, int g) const { return at(std::size_t(i) * stride_ + 2 * g + 1); }

  private:
    friend class RegExp;
    Subject::Offsets at(std::size_t k) const { return {positions_[2 * k], positions_[2 * k + 1]}; }
    std::shared_ptr<const Subject> subject_;
    std::vector<std::size_t> offsets_;     // per match: begin and end of each group
    std::vector<std::uint32_t> positions_; // per offset: its UTF-16 units and its source offset
    std::size_t stride_ = 2;
    int count_ = 0;
};

class RegExp {
  public:
    RegExp();
    ~RegExp();
    RegExp(const RegExp&) = delete;
    RegExp& operator=(const RegExp&) = delete;

    std::string Pattern;
    bool IgnoreCase = false;
    bool Multiline = false;
    bool Global = false;

    // A property write by name, as a late-bound caller makes it; false for a property the
    // object does not have (such as "Singleline"), which changes nothing.
    bool put(std::string_view name, bool value);

    std::shared_ptr<const MatchCollection> Execute(std::string_view subject);
    std::shared_ptr<const MatchCollection> Execute(std::shared_ptr<const Subject> subject);
    bool Test(std::string_view subject);
    // "$$", "$&", "$`", "$'", "$n" and "$nn" in the replacement as the script language reads them.
    std::string Replace(std::string_view subject, std::string_view replacement);

    RegExpError error() const { return error_; }
    const std::string& error_message() const { return message_; }

    // A global Execute over a decoded subject of at least parallel_from bytes searches it in
    // parallel_parts parts on the worker threads (same result as one loop).
    std::size_t parallel_from = std::size_t(1) << 20;
    unsigned parallel_parts = 32;

    // Backtracking steps (PCRE2's match-limit units) allowed in one Execute, Replace or Test,
    // over all of its searches: a base, which is what one runaway search gets, and a share for
    // each byte of the subject, so that the long texts of ordinary patterns, which take a few
    // steps a match, are never stopped.
    static constexpr std::uint64_t kBacktrackBase = 20'000'000;
    static constexpr std::uint64_t kBacktrackPerByte = 16;
    // Bounds on patterns, past which a pattern the script language takes gives a Syntax error:
    // - groups nested at most kMaxNesting deep (PCRE2 finds deeper ones too complicated); a
    //   "(?:" that has one alternative and no quantifier is left out and does not count, other
    //   "(?:" nest at most 500 deep (a fixed limit of PCRE2's);
    // - a pattern whose compiled form passes the 64 K code units of the 8-bit library (about
    //   5,000 short alternatives, or a group repeated some thousand times) is compiled with
    //   the 32-bit library, whose bound lies far beyond what memory holds, and searched in one
    //   loop over the subject's UTF-32 form;
    // - counts above 65535 (nested counts) not on a group that holds a capture group of its
    //   own inside ("((a)){70000}"); a capture group itself may take them;
    // - a compiled form of at most kMaxCompiledSize, as the translation estimates it from above
    //   (about twice the size for a counted group): PCRE2 writes a counted group out once for
    //   each pass, so "(?:ab){50000000}" or "(?:(?:ab){2000}){2000}" are refused at once, with
    //   a message that says so. A group that can match only the empty string is written out
    //   once whatever its count ("(){0,80078000}"), and a capture group of one item repeats the
    //   item ("(a){100000000}"), as matching the same. The JIT takes about as much memory
    //   again while it compiles.
    static constexpr std::uint32_t kMaxNesting = 1'000;
    static constexpr std::size_t kMaxCompiledSize = vbscript::kMaxCompiledSize; // 128 MB
    // Longest subject in UTF-8 bytes (the offset map counts in 32 bits).
    static constexpr std::size_t kMaxSubject = 0x7FFFFFFF;

  private:
    struct Compiled;
    bool compile();
    template <class OnMatch> bool each_match(const Subject& s, OnMatch&& on_match);
    bool each_match_in_parts(const Subject& s, MatchCollection& into, unsigned parts);
    bool fail(int pcre2_result);

    std::unique_ptr<Compiled> compiled_;
    RegExpError error_ = RegExpError::None;
    std::string message_;
};

} // namespace vbscript
