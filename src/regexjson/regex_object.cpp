/*
 * Runs a pattern over a GBK subject and answers questions about the matches. execute comes first:
 * it sets the expression, the subject and the collection that the other methods read. Pattern and
 * replacement cross to UTF-8 for the engine, while match texts are cut from the subject's original
 * GBK bytes. replace runs the expression again over the kept subject and does not use the
 * collection.
 */
#include "regexjson/regex_object.h"
#include "platform/codepage.h"
#include "platform/regexp/regexp.h"

using vbscript::MatchCollection;
using vbscript::RegExp;
using vbscript::Subject;

// There is no COM apartment to enter on this platform: the regular-expression object is ours.
RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(const RegexObject& other) = default;
RegexObject& RegexObject::operator=(const RegexObject& other) = default;

bool RegexObject::execute(const Text& pattern, const Text& subject, bool case_sensitive, bool multiline,
                          bool global, bool replace_quotes) {
    matches_.reset();
    // A new object for each run: a copy of this RegexObject that shares the previous one keeps its
    // pattern, options and matches.
    regexp_ = std::make_shared<RegExp>();
    regexp_->put("IgnoreCase", !case_sensitive);
    regexp_->put("Multiline", multiline);
    regexp_->put("Singleline", true); // not a property of the object: the write fails and is ignored
    regexp_->put("Global", global);
    std::string p = codepage::gbk_to_utf8(pattern);
    // Done after the conversion because the mark is a UTF-8 literal here. For a#引号b the loop
    // builds a" and the final append adds b; without a mark the whole pattern is appended
    // unchanged.
    if (replace_quotes) {
        static const std::string_view quote_mark = "#引号";
        std::string quoted;
        std::size_t from = 0;
        for (std::size_t at; (at = p.find(quote_mark, from)) != std::string::npos;
             from = at + quote_mark.size())
            quoted.append(p, from, at - from).append(1, '"');
        p = quoted.append(p, from);
    }
    regexp_->Pattern = p;
    subject_ = Subject::from_gbk(subject);
    matches_ = regexp_->Execute(subject_);
    // A null collection alone does not tell a bad pattern from a stopped match; this flag does.
    stopped_by_limit_ = regexp_->error() == vbscript::RegExpError::MatchLimit;
    return matches_ != nullptr;
}

// Gives the pattern as it was compiled, so after a run with replace_quotes it shows double quotes
// where "#引号" stood.
Text RegexObject::pattern() const {
    return regexp_ ? codepage::utf8_to_gbk(regexp_->Pattern) : Text();
}

Text RegexObject::replace(const Text& replacement) const {
    // execute sets expression and subject together, so this one test covers the use of subject_
    // below.
    if (!regexp_) return {};
    Text out = codepage::utf8_to_gbk(
        regexp_->Replace(codepage::gbk_to_utf8(subject_->source()), codepage::gbk_to_utf8(replacement)));
    stopped_by_limit_ = regexp_->error() == vbscript::RegExpError::MatchLimit;
    return out;
}

int RegexObject::match_count() const {
    return matches_ ? matches_->Count() : 0;
}

int RegexObject::submatch_count() const {
    // Counts the pattern's groups, but gives 0 without a match: (a)(b) yields 2 on "ab" and 0 on
    // "xy".
    return matches_ && matches_->Count() > 0 ? matches_->groups() : 0;
}

namespace {

// The subject's own bytes of group g of match i, with their offset; -1 when there are none.
Text group_text(const MatchCollection* m, int i, int g, int* position) {
    // Set before the checks, so that each early return leaves -1.
    if (position) *position = -1;
    // Group 0 is the whole match and sub-matches run from 1, so g equal to groups() is still
    // valid.
    if (!m || i < 0 || i >= m->Count() || g < 0 || g > m->groups()) return {};
    // A group that took no part gives "" with -1; one that matched empty text gives "" with a real
    // offset.
    if (m->begin(i, g) == MatchCollection::npos) return {};
    std::size_t from = m->begin_at(i, g).source, to = m->end_at(i, g).source;
    if (position) *position = int(from);
    return Text(m->subject().source().substr(from, to - from));
}

} // namespace

Text RegexObject::match_text(int index, int* position) const {
    return group_text(matches_.get(), index - 1, 0, position);
}

Text RegexObject::submatch_text(int match, int sub, int* position) const {
    // Refused here because group_text would take 0 as the whole match.
    if (sub < 1) {
        if (position) *position = -1;
        return {};
    }
    return group_text(matches_.get(), match - 1, sub, position);
}
