// RegexObject: the system's one regular-expression class. Compiles a pattern with its options,
// runs it once over a GBK subject, keeps the match collection and answers questions about it.
// Indices are 1-based; positions are 0-based byte offsets in the GBK subject.
#pragma once
#include "platform/text.h"

#include <memory>

namespace vbscript {
class RegExp;
class MatchCollection;
class Subject;
} // namespace vbscript

class RegexObject {
  public:
    RegexObject();                         // construct
    ~RegexObject();                        // slot 0: destroy
    RegexObject(const RegexObject& other); // slot 1: copy (shares the RegExp and the collection)
    RegexObject& operator=(const RegexObject& other);

    // Options: case_sensitive false, multiline true, global true, replace_quotes false when omitted.
    // With replace_quotes every "#引号" in the pattern stands for a double quote.
    // False when the pattern does not compile or matching was stopped by the backtracking limit.
    bool execute(const Text& pattern, const Text& subject, bool case_sensitive = false, bool multiline = true,
                 bool global = true, bool replace_quotes = false);
    void reserved() {}
    Text pattern() const;                        // "" before the first execute
    Text replace(const Text& replacement) const; // "$1", "$&", "$`", "$'", "$$" as in ECMAScript
    int match_count() const;
    // Text of match `index`; `position` receives its byte offset in the subject (-1 when there is none).
    Text match_text(int index, int* position = nullptr) const;
    // Text of sub-match `sub` of match `match`; `position` as above (-1 for a group that took no part).
    Text submatch_text(int match, int sub, int* position = nullptr) const;
    int submatch_count() const; // sub-matches of the first match

    // Why the last execute returned false, or the last replace gave "": the backtracking limit
    // of the call rather than a bad pattern.
    bool stopped_by_limit() const { return stopped_by_limit_; }

  private:
    std::shared_ptr<vbscript::RegExp> regexp_;
    std::shared_ptr<const vbscript::MatchCollection> matches_;
    std::shared_ptr<const vbscript::Subject> subject_; // the subject's bytes and their UTF-8 form
    mutable bool stopped_by_limit_ = false;
};
