/*
 * Runs RegexObject on GBK text and pins down what its callers may rely on. The accessors report on
 * the latest execute, whose result stays in the object, and match and submatch numbers count from
 * 1. After pattern and subject, execute takes case sensitivity, multiline, global search and quote
 * substitution, in that order. Positions come back through an optional pointer as byte offsets
 * from 0 in the GBK subject. The later tests cover patterns and subjects large enough to need
 * limits or searching in parts.
 */
#include "platform/codepage.h"
#include "regexjson/regex_object.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RegexObject, PatternThatDoesNotCompile) {
    RegexObject r;
    // The unclosed group makes execute return false while stopped_by_limit stays false, so a
    // caller can tell a bad pattern from a search that was cut short.
    EXPECT_FALSE(r.execute("(abc"_gbk, "abc"_gbk));
    EXPECT_FALSE(r.stopped_by_limit());
    EXPECT_EQ(r.match_count(), 0);
    EXPECT_EQ(r.submatch_count(), 0);
    // The 7 must be overwritten: match_text writes -1 even when there is no such match, so a
    // caller that reuses its variable never reads an old position.
    int pos = 7;
    EXPECT_EQ(r.match_text(1, &pos), "");
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(r.submatch_text(1, 1), "");
    EXPECT_EQ(r.replace("x"_gbk), "");
}

TEST(RegexObject, ValidPatternWithoutMatch) {
    RegexObject r;
    // True means that the pattern compiled and the search ran to its end, not that something was
    // found; match_count tells that.
    EXPECT_TRUE(r.execute("xyz"_gbk, "abc"_gbk));
    EXPECT_EQ(r.match_count(), 0);
    EXPECT_EQ(r.match_text(1), "");
}

TEST(RegexObject, PatternBeforeAnyExecuteIsEmpty) {
    RegexObject r;
    EXPECT_EQ(r.pattern(), "");
    // pattern() gives back the pattern after substitution: with the last option on, the token #引号
    // has become one double quote.
    r.execute("a#引号b"_gbk, ""_gbk, false, true, true, true);
    EXPECT_EQ(r.pattern(), "a\"b");
}

TEST(RegexObject, QuoteSubstitution) {
    // The option changes the pattern but not the subject. When it is on, a subject holding the
    // token itself is not found; when it is off, only that subject is.
    struct Case {
        bool replace_quotes;
        const char* subject;
        int count;
    } cases[] = {{true, "a\"b", 1}, {true, "a#引号b", 0}, {false, "a\"b", 0}, {false, "a#引号b", 1}};
    for (auto& c : cases) {
        RegexObject r;
        ASSERT_TRUE(
            r.execute("a#引号b"_gbk, codepage::utf8_to_gbk(c.subject), false, true, true, c.replace_quotes));
        EXPECT_EQ(r.match_count(), c.count) << c.subject << " " << c.replace_quotes;
    }
}

TEST(RegexObject, OmittedOptionsAreCaseInsensitiveMultilineGlobal) {
    RegexObject r;
    // The anchors take CR LF as a line end and leave the CR out of the match. Lines one and two
    // match whole; in xab the ab does not begin its line.
    ASSERT_TRUE(r.execute("^ab$"_gbk, "AB\r\nab\r\nxab"_gbk));
    ASSERT_EQ(r.match_count(), 2);
    EXPECT_EQ(r.match_text(1), "AB");
    EXPECT_EQ(r.match_text(2), "ab");
    // And each option turned the other way.
    ASSERT_TRUE(r.execute("^ab$"_gbk, "AB\r\nab"_gbk, true, true, true));
    EXPECT_EQ(r.match_count(), 1);
    // With global off the search ends after the first of the two matches.
    ASSERT_TRUE(r.execute("ab"_gbk, "ab ab"_gbk, false, true, false));
    EXPECT_EQ(r.match_count(), 1);
    // Without multiline the anchors hold only at the ends of the whole subject, so neither line
    // matches alone.
    ASSERT_TRUE(r.execute("^ab$"_gbk, "ab\r\nab"_gbk, false, false, true));
    EXPECT_EQ(r.match_count(), 0);
}

TEST(RegexObject, SubmatchCountIsThatOfTheFirstMatch) {
    RegexObject r;
    // The matches are 1, 23 and 4. The first leaves the optional second group unused, yet
    // submatch_count is 2.
    ASSERT_TRUE(r.execute("(\\d)(\\d)?"_gbk, "1 23 4"_gbk));
    ASSERT_EQ(r.match_count(), 3);
    EXPECT_EQ(r.submatch_count(), 2);
    EXPECT_EQ(r.submatch_text(2, 2), "3");
    EXPECT_EQ(r.submatch_text(3, 2), ""); // took no part
    // A group number past the last, like a match number past the last below, gives empty text
    // instead of failing.
    EXPECT_EQ(r.submatch_text(3, 3), "");
    EXPECT_EQ(r.submatch_text(4, 1), "");
}

TEST(RegexObject, PositionsAreGbkByteOffsets) {
    // A Chinese character takes two bytes in GBK. In 中aba the character fills bytes 0 and 1, so
    // the letters stand at 2, 3 and 4, and the second group begins at 4.
    struct Case {
        const char* pattern;
        const char* subject;
        int match, sub; // sub 0: the match itself
        const char* text;
        int position;
    } cases[] = {
        {"abc", "中文abc", 1, 0, "abc", 4}, // character offset 2, byte offset 4
        {"x", "中文x x", 2, 0, "x", 6},     // a search from the character offset would stop at the first x
        {"(a)b(a)", "中aba", 1, 2, "a", 4}, // and one from the match's start at its first a
        {"(文+)", "中文文字", 1, 1, "文文", 2}, {"字", "中文文字", 1, 0, "字", 6},
        {"€€(.)", "€€中", 1, 1, "中", 2}, // "€" is one GBK byte
    };
    for (auto& c : cases) {
        RegexObject r;
        ASSERT_TRUE(r.execute(codepage::utf8_to_gbk(c.pattern), codepage::utf8_to_gbk(c.subject)));
        // No case expects -9, so a position that was never written shows up as a failure.
        int pos = -9;
        Text t = c.sub ? r.submatch_text(c.match, c.sub, &pos) : r.match_text(c.match, &pos);
        EXPECT_EQ(t, codepage::utf8_to_gbk(c.text)) << c.pattern << " on " << c.subject;
        EXPECT_EQ(pos, c.position) << c.pattern << " on " << c.subject;
    }
}

TEST(RegexObject, ReplaceWorksOnTheStoredSubject) {
    RegexObject r;
    // replace takes only the new text; pattern and subject are those of the last execute. $1
    // stands for the first group and $& for the whole match.
    ASSERT_TRUE(r.execute("(\\d+)元"_gbk, "价格100元，运费8元"_gbk));
    EXPECT_EQ(r.replace("$1块"_gbk), "价格100块，运费8块"_gbk);
    // This call still finds 元, so the replace before it returned new text and left the stored
    // subject unchanged.
    EXPECT_EQ(r.replace("[$&]"_gbk), "价格[100元]，运费[8元]"_gbk);
}

TEST(RegexObject, CopySharesTheResult) {
    RegexObject r;
    ASSERT_TRUE(r.execute("b"_gbk, "abcb"_gbk));
    // The copy keeps the result that was there when it was made. Running r again gives r a new
    // result and leaves the one c holds alone.
    RegexObject c(r);
    r.execute("z"_gbk, "z"_gbk);
    EXPECT_EQ(c.match_count(), 2);
    int pos = 0;
    EXPECT_EQ(c.match_text(2, &pos), "b");
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(c.pattern(), "b");
}

TEST(RegexObject, RunawayPatternEndsWithFalse) {
    RegexObject r;
    // The nested repeats can divide the 40 letters in exponentially many ways, and the c makes all
    // of them fail. The b at the end keeps a matcher from giving up early because a required
    // letter is absent.
    EXPECT_FALSE(r.execute("(a+)+b"_gbk, Text(40, 'a') + "cb"));
    EXPECT_TRUE(r.stopped_by_limit());
    EXPECT_EQ(r.match_count(), 0);
    // The next run clears the limit flag, so an object stays usable after a stopped search.
    EXPECT_TRUE(r.execute("a"_gbk, "a"_gbk));
    EXPECT_FALSE(r.stopped_by_limit());
}

// Counts that would take gigabytes compiled, with the options the page passes (without case):
// matched in a smaller form, or refused as a pattern that does not compile, so that the page
// shows 【正则创建失败】 rather than the backtracking limit's message.
TEST(RegexObject, HugeCountsOnGroupsMatchOrFailAsPatterns) {
    RegexObject r;
    // The empty group matches once before x and once at the end of the subject, hence two matches;
    // an empty match must not keep the search in place.
    EXPECT_TRUE(r.execute("(){0,80078000}"_gbk, "x"_gbk));
    EXPECT_EQ(r.match_count(), 2);
    EXPECT_EQ(r.submatch_count(), 1);
    // This one compiles, but four letters cannot satisfy the count, so the outcome is a valid
    // pattern without a match.
    EXPECT_TRUE(r.execute("(a){100000000}"_gbk, "aaaa"_gbk));
    EXPECT_EQ(r.match_count(), 0);
    for (const char* p : {"(?:ab){50000000}", "([a-z]+\\d){9999999}", "(?:(?:中文){9000}){9000}"}) {
        EXPECT_FALSE(r.execute(codepage::utf8_to_gbk(p), "abab1"_gbk)) << p;
        EXPECT_FALSE(r.stopped_by_limit()) << p;
    }
}

// A GBK subject holds no surrogates: the surrogate part of a class matches nothing and the
// rest of it keeps its meaning (matches and byte positions as the script language gives them).
TEST(RegexObject, SurrogateEscapesInClassesOnGbkSubjects) {
    // In the second case the range loses its surrogate end but still covers both characters: 中 at
    // byte 0, the hyphen at 2, 文 at 3. In the third, a-c survives beside the surrogate range.
    struct Case {
        const char* pattern;
        const char* subject;
        std::vector<std::pair<const char*, int>> matches;
    } cases[] = {
        {"[\\ud800-\\udbff][\\udc00-\\udfff]", "a--b", {}},
        {"[\\u4e00-\\udfff]", "中-文", {{"中", 0}, {"文", 3}}},
        {"[\\ud800-\\udfffa-c]+", "abc-", {{"abc", 0}}},
        {"[\\ud800-\\udbff][\\udc00-\\udfff]|[\\u2600-\\u27ff]", "晴☆天", {{"☆", 2}}},
    };
    for (auto& c : cases) {
        RegexObject r;
        ASSERT_TRUE(r.execute(codepage::utf8_to_gbk(c.pattern), codepage::utf8_to_gbk(c.subject)))
            << c.pattern;
        ASSERT_EQ(r.match_count(), int(c.matches.size())) << c.pattern;
        for (int i = 1; i <= r.match_count(); ++i) {
            int pos = -1;
            EXPECT_EQ(r.match_text(i, &pos), codepage::utf8_to_gbk(c.matches[std::size_t(i - 1)].first))
                << c.pattern;
            EXPECT_EQ(pos, c.matches[std::size_t(i - 1)].second) << c.pattern;
        }
    }
}

TEST(RegexObject, ChineseClassOnGbkSubject) {
    RegexObject r;
    // ab fills bytes 0 and 1, 中文 2 to 5 and cd 6 and 7, so the second match begins at byte 8.
    ASSERT_TRUE(r.execute("[\\u4e00-\\u9fa5]+"_gbk, "ab中文cd汉字"_gbk));
    ASSERT_EQ(r.match_count(), 2);
    int pos = 0;
    EXPECT_EQ(r.match_text(2, &pos), "汉字"_gbk);
    EXPECT_EQ(pos, 8);
}

} // namespace

namespace {

// Past a few megabytes the subject is decoded and searched in parts: positions stay exact.
TEST(RegexObject, LargeSubjectPositions) {
    Text subject;
    std::vector<int> href_at;
    // Builds a little over 5 MiB of numbered links and notes where each number begins just before
    // appending it, so href_at[i - 1] belongs to match i.
    for (int i = 0; subject.size() < (std::size_t(5) << 20); ++i) {
        subject += "第"_gbk + std::to_string(i) + "条：新闻<a href=\""_gbk;
        href_at.push_back(int(subject.size()));
        subject += std::to_string(i) + "\">";
    }
    RegexObject r;
    ASSERT_TRUE(r.execute("href=\"(\\d+)\""_gbk, subject, true));
    ASSERT_EQ(r.match_count(), int(href_at.size()));
    // There are well over a hundred thousand matches, so this loop takes a sample. The captured
    // number must equal i - 1, which also shows that no match was lost or doubled on the way.
    for (int i = 1; i <= r.match_count(); i += 997) {
        int pos = 0;
        EXPECT_EQ(r.submatch_text(i, 1, &pos), std::to_string(i - 1));
        EXPECT_EQ(pos, href_at[std::size_t(i - 1)]);
    }
    // The last match is checked on its own: an offset error that adds up from part to part would
    // be largest here.
    int last = 0;
    r.submatch_text(r.match_count(), 1, &last);
    EXPECT_EQ(last, href_at.back());
}

} // namespace
