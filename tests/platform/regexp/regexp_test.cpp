/*
 * Runs patterns through RegExp and compares matches, replacements and errors with expected texts.
 * Many cases are table rows: run() turns a whole result into one line of text, and spans() gives
 * just positions and lengths where the matched text would be too long to list. In both, a failed
 * Execute becomes text that begins with "error: ", so a refusal can stand in a table like any
 * other result. Later tests cover the step budget, the UTF-16 indices and the search in parts,
 * where the result of one loop is the reference for the split ones.
 */
#include "platform/codepage.h"
#include "platform/regexp/regexp.h"
#include "platform/regexp/regexp_checks.h"
#include "platform/regexp/translate.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <string_view>

using namespace std::literals;
using vbscript::RegExp;
using vbscript::RegExpError;

namespace {

// Matches as the script language's exec loop lists them: "value"@index(sub, ...), ~ for a
// group that took no part.
std::string quoted(const std::string& s) {
    std::string o = "\"";
    // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so none of them meets a
    // case below and the character comes out whole.
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            o += "\\\"";
            break;
        case '\\':
            o += "\\\\";
            break;
        case '\n':
            o += "\\n";
            break;
        case '\r':
            o += "\\r";
            break;
        case '\t':
            o += "\\t";
            break;
        case '\b':
            o += "\\b";
            break;
        case 0:
            o += "\\u0000";
            break;
        default:
            o += char(c);
        }
    }
    return o + "\"";
}

// Flags are looked up by letter, so their order does not matter and an unknown letter has no
// effect. A call that fails gives its message, while a call that finds nothing gives an empty
// string, so the two cannot be confused. For example (a)|(b) on "b" gives "b"@0(~,"b").
std::string run(std::string_view pattern, std::string_view flags, std::string_view subject) {
    RegExp re;
    re.Pattern = std::string(pattern);
    re.Global = flags.find('g') != flags.npos;
    re.IgnoreCase = flags.find('i') != flags.npos;
    re.Multiline = flags.find('m') != flags.npos;
    auto m = re.Execute(subject);
    if (!m) return "error: " + re.error_message();
    std::string out;
    for (int i = 0; i < m->Count(); ++i) {
        auto item = m->Item(i);
        if (i) out += ' ';
        out += quoted(item.Value()) + "@" + std::to_string(item.FirstIndex());
        auto subs = item.SubMatches();
        // A pattern without groups gets no parentheses at all, so the expected text also tells
        // whether the pattern had groups.
        if (subs.Count() == 0) continue;
        out += '(';
        for (int j = 0; j < subs.Count(); ++j) {
            if (j) out += ',';
            // Matched() is what tells a group that took no part from one that matched the empty
            // text: (){0,5} lists ~ where (){2,78008000} lists "".
            out += subs.Matched(j) ? quoted(subs.Item(j)) : "~";
        }
        out += ')';
    }
    return out;
}

// The fields are views and own nothing, which is fine for rows built from literals, as these last
// for the whole program. The sv suffix also keeps the length, so a subject may hold a zero byte in
// the middle.
struct ExecCase {
    std::string_view pattern, flags, subject, expected;
};

// Expected lists come from the script language's own RegExp on the same cases.
const ExecCase kExecCases[] = {
    {"[\\s\\S]+?;"sv, "g"sv,
     "a\x0a"
     "b;c;"sv,
     "\"a\\nb;\"@0 \"c;\"@4"sv},
    {"(?<=\\$)\\d+"sv, "g"sv, "$12 13 $4"sv, "\"12\"@1 \"4\"@8"sv},
    {"\\d{2,}"sv, "g"sv, "1 22 333"sv, "\"22\"@2 \"333\"@5"sv},
    {"[^\\u4e00-\\u9fa5]+"sv, "g"sv, "中ab文,c"sv, "\"ab\"@1 \",c\"@4"sv},
    {"a(?=b)|c"sv, "g"sv, "ab ac cb"sv, "\"a\"@0 \"c\"@4 \"c\"@6"sv},
    {"(a)\\1"sv, "gi"sv, "aA Aa ab"sv, "\"aA\"@0(\"a\") \"Aa\"@3(\"A\")"sv},
    {"\\Bb\\B"sv, "g"sv, "abc b ab"sv, "\"b\"@1"sv},
    {"<([a-z]+)[^>]*>(.*?)</\\1>"sv, "gi"sv, "<B>x</b><i a=1>y</i>"sv,
     "\"<B>x</b>\"@0(\"B\",\"x\") \"<i a=1>y</i>\"@8(\"i\",\"y\")"sv},
    {"[\\w.]+@[\\w.]+"sv, "g"sv, "mail: a.b@c.cn, x@y"sv, "\"a.b@c.cn\"@6 \"x@y\"@16"sv},
    {"^\\s*$"sv, "gm"sv,
     "a\x0a"
     "  \x0a"
     "\x0a"
     "b"sv,
     "\"  \\n\"@2 \"\"@5"sv},
    {"a.*?b"sv, "g"sv, "aXbYb"sv, "\"aXb\"@0"sv},
    {"a.*b"sv, "g"sv, "aXbYb"sv, "\"aXbYb\"@0"sv},
    {"[\\u4e00-\\u9fa5]+"sv, "g"sv, "abc中文def汉字"sv, "\"中文\"@3 \"汉字\"@8"sv},
    {"[一-龥]+"sv, "g"sv, "abc中文def汉字"sv, "\"中文\"@3 \"汉字\"@8"sv},
    {"\\d+(?=元)"sv, "g"sv, "价格100元200美元"sv, "\"100\"@2"sv},
    {"foo(?!bar)"sv, "g"sv, "foobar foobaz"sv, "\"foo\"@7"sv},
    {"(\\w)\\1"sv, "g"sv, "aabbcd"sv, "\"aa\"@0(\"a\") \"bb\"@2(\"b\")"sv},
    {"\\1(a)"sv, "g"sv, "aa"sv, "\"a\"@0(\"a\") \"a\"@1(\"a\")"sv},
    {"^\\w+"sv, "gm"sv,
     "ab\x0a"
     "cd"sv,
     "\"ab\"@0 \"cd\"@3"sv},
    {"^\\w+"sv, "g"sv,
     "ab\x0a"
     "cd"sv,
     "\"ab\"@0"sv},
    {"\\w+$"sv, "g"sv,
     "ab\x0a"
     "cd\x0a"
     ""sv,
     ""sv},
    {"\\w+$"sv, "gm"sv,
     "ab\x0a"
     "cd\x0a"
     ""sv,
     "\"ab\"@0 \"cd\"@3"sv},
    {"x*"sv, "g"sv, "abc"sv, "\"\"@0 \"\"@1 \"\"@2 \"\"@3"sv},
    {"a*"sv, "g"sv, "baaa"sv, "\"\"@0 \"aaa\"@1 \"\"@4"sv},
    {"a.b"sv, "g"sv,
     "a\x0d"
     "b a\x0a"
     "b a\u2028b a\x09"
     "b"sv,
     "\"a\\tb\"@12"sv},
    {"a[^]b"sv, "g"sv,
     "a\x0d"
     "b"sv,
     "\"a\\rb\"@0"sv},
    {"\\s+"sv, "g"sv, "a\u3000b\u00a0c\ufeffd"sv, "\"\u3000\"@1 \"\u00a0\"@3 \"\ufeff\"@5"sv},
    {"[^\\S]+"sv, "g"sv, "a \u3000b"sv, "\" \u3000\"@1"sv},
    {"[a\\S]+"sv, "g"sv, "  xa \u3000"sv, "\"xa\"@2"sv},
    {"[^a\\S]+"sv, "g"sv, "a \u3000a"sv, "\" \u3000\"@1"sv},
    {"[]"sv, "g"sv, "abc"sv, ""sv},
    {"a{"sv, "g"sv, "a{b"sv, "\"a{\"@0"sv},
    {"a{2}"sv, "g"sv, "aaaaa"sv, "\"aa\"@0 \"aa\"@2"sv},
    {"x{1,2}?"sv, "g"sv, "xxx"sv, "\"x\"@0 \"x\"@1 \"x\"@2"sv},
    {"\\x41\\u0042"sv, "g"sv, "AB"sv, "\"AB\"@0"sv},
    {"\\101"sv, "g"sv, "A"sv, "\"A\"@0"sv},
    {"\\8"sv, "g"sv, "8"sv, "\"8\"@0"sv},
    {"[\\d-z]"sv, "g"sv, "-z5"sv, "\"-\"@0 \"z\"@1 \"5\"@2"sv},
    {"abc"sv, "gi"sv, "xABCx"sv, "\"ABC\"@1"sv},
    {"(a)|(b)"sv, "g"sv, "b"sv, "\"b\"@0(~,\"b\")"sv},
    {"^$"sv, "gm"sv,
     "a\x0d"
     "\x0a"
     "\x0d"
     "\x0a"
     "b"sv,
     "\"\"@2 \"\"@3 \"\"@4"sv},
    {"\\bfoo\\b"sv, "g"sv, "a foo b foob"sv, "\"foo\"@2"sv},
    {"(?:ab)+"sv, "g"sv, "ababab"sv, "\"ababab\"@0"sv},
    {"\\cJ"sv, "g"sv,
     "a\x0a"
     "b"sv,
     "\"\\n\"@1"sv},
    {"\\a\\z\\Q"sv, "g"sv, "azQ"sv, "\"azQ\"@0"sv},
    {"a$"sv, "g"sv,
     "a\x0a"
     ""sv,
     ""sv},
    {"a$"sv, "gm"sv,
     "a\x0d"
     "\x0a"
     "b"sv,
     "\"a\"@0"sv},
    {"\\n"sv, "g"sv,
     "a\x0a"
     "b"sv,
     "\"\\n\"@1"sv},
    {"[\\b]"sv, "g"sv,
     "a\x08"
     "b"sv,
     "\"\\b\"@1"sv},
    {"(\\d+)-(\\d+)"sv, "g"sv, "10-20 30-40"sv, "\"10-20\"@0(\"10\",\"20\") \"30-40\"@6(\"30\",\"40\")"sv},
    {"a|"sv, "g"sv, "ab"sv, "\"a\"@0 \"\"@1 \"\"@2"sv},
    {"\\u{2}"sv, "g"sv, "uu"sv, "\"uu\"@0"sv},
    {"\\k<x>"sv, "g"sv, "k<x>"sv, "\"k<x>\"@0"sv},
    {"(?<y>a)\\k<y>"sv, "g"sv, "aa"sv, "\"aa\"@0(\"a\")"sv},
    {"[\\u4e00-\\u9fa5]"sv, "gi"sv, "A中"sv, "\"中\"@1"sv},
    {"\\D\\W"sv, "g"sv, "a- 1"sv, "\"a-\"@0"sv},
    {"\\0"sv, "g"sv,
     "a\x00"
     "b"sv,
     "\"\\u0000\"@1"sv},
    {"(a)?b\\1"sv, "g"sv, "b"sv, "\"b\"@0(~)"sv},
    {"\\/"sv, "g"sv, "a/b"sv, "\"/\"@1"sv},
    {"."sv, "g"sv, "中𝌆"sv, "\"中\"@0 \"𝌆\"@1"sv},
};

TEST(RegExpDialect, MatchesAsTheScriptLanguage) {
    // EXPECT lets the loop go on after a failing row, so one run shows every row that differs.
    for (auto& c : kExecCases)
        EXPECT_EQ(run(c.pattern, c.flags, c.subject), c.expected)
            << "/" << c.pattern << "/" << c.flags << " on " << c.subject;
}

// Surrogate escapes: the subject (UTF-8, from GBK) holds no surrogates, so the surrogate part
// of a class matches nothing and the rest of the class keeps its meaning.
const ExecCase kSurrogateCases[] = {
    {"[\\ud800-\\udbff][\\udc00-\\udfff]"sv, "g"sv, "a--b"sv, ""sv},
    {"[\\u4e00-\\udfff]"sv, "g"sv, "中-文"sv, "\"中\"@0 \"文\"@2"sv},
    {"[\\ud800-\\udfffa-c]+"sv, "g"sv, "abc-"sv, "\"abc\"@0"sv},
    {"[^\\ud800-\\udfff]+"sv, "g"sv, "ab-中"sv, "\"ab-中\"@0"sv},
    {"[^\\ud800-\\udbff][\\udc00-\\udfff]?"sv, "g"sv, "a中"sv, "\"a\"@0 \"中\"@1"sv},
    {"[\\ud800]|[^\\udc00]"sv, "g"sv, "ab"sv, "\"a\"@0 \"b\"@1"sv},
    {"[a-\\ud800]+"sv, "g"sv, "az中-"sv, "\"az中\"@0"sv},
    {"[\\d-\\ud800]"sv, "g"sv, "1-x"sv, "\"1\"@0 \"-\"@1"sv},
    {"[\\udc00-\\uffff]+"sv, "g"sv, "a\ue000\uffefb"sv, "\"\ue000\uffef\"@1"sv},
    {"[\\u0000-\\uffff]+"sv, "g"sv, "a中\u3000"sv, "\"a中\u3000\"@0"sv},
    {"[\\ud83c-\\ud83e][\\udc00-\\udfff]|[\\u2600-\\u27ff]"sv, "g"sv, "晴☀天✈-"sv, "\"☀\"@1 \"✈\"@3"sv},
    {"[\\ud800-\\udbff][\\udc00-\\udfff]|\\w+"sv, "gi"sv, "中Ab1_-"sv, "\"Ab1_\"@1"sv},
    // The usual emoji-stripping pattern.
    {"(?:[\\u2700-\\u27bf]|(?:\\ud83c[\\udde6-\\uddff]){2}|[\\ud800-\\udbff][\\udc00-\\udfff]|"
     "[\\u0023-\\u0039]\\ufe0f?\\u20e3|\\u3299|\\u3297|\\u303d|\\u3030|\\u24c2|\\ud83c[\\udd70-\\udd71]|"
     "\\ud83c[\\udd7e-\\udd7f]|\\ud83c\\udd8e|\\ud83c[\\udd91-\\udd9a]|\\ud83c[\\udde6-\\uddff]|"
     "\\ud83c[\\ude01-\\ude02]|\\ud83c\\ude1a|\\ud83c\\ude2f|\\ud83c[\\ude32-\\ude3a]|"
     "\\ud83c[\\ude50-\\ude51]|\\u203c|\\u2049|[\\u25aa-\\u25ab]|\\u25b6|\\u25c0|[\\u25fb-\\u25fe]|"
     "\\u00a9|\\u00ae|\\u2122|\\u2139|\\ud83c\\udc04|[\\u2600-\\u26FF]|\\u2b05|\\u2b06|\\u2b07|\\u2b1b|"
     "\\u2b1c|\\u2b50|\\u2b55|\\u231a|\\u231b|\\u2328|\\u23cf|[\\u23e9-\\u23f3]|[\\u23f8-\\u23fa]|"
     "\\ud83c\\udccf|\\u2934|\\u2935|[\\u2190-\\u21ff])"sv,
     "g"sv, "好✂a©b®™↔中#\u20e3文\u3030"sv,
     "\"✂\"@1 \"©\"@3 \"®\"@5 \"™\"@6 \"↔\"@7 \"#\u20e3\"@9 \"\u3030\"@12"sv},
};

TEST(RegExpDialect, SurrogateEscapesInClassesMatchAsTheScriptLanguage) {
    for (auto& c : kSurrogateCases)
        EXPECT_EQ(run(c.pattern, c.flags, c.subject), c.expected) << "/" << c.pattern << "/" << c.flags;
}

std::string repeated(std::string_view piece, std::size_t n) {
    std::string s;
    // The full length is reserved first, so the text is not moved while it grows. An n of 0 gives
    // an empty string.
    s.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        s += piece;
    return s;
}

// Three levels of "(?:", "a", ")" give (?:(?:(?:a))). The closing piece may carry a quantifier, as
// in ")+" or "){100}", and then each level is repeated, so the counts multiply.
std::string nested(std::string_view open, std::string_view inner, std::string_view close, std::size_t n) {
    return repeated(open, n) + std::string(inner) + repeated(close, n);
}

// Where and how long (UTF-16 units) each match is, for matches too long to list.
std::string spans(const std::string& pattern, const std::string& subject) {
    // The search is global whatever the case, unlike in run(). Each match is written as
    // start+length: a{2,70000}? on "aaaaa" gives "0+2 2+2", and the fifth letter is left over
    // because the minimum is two.
    RegExp re;
    re.Pattern = pattern;
    re.Global = true;
    auto m = re.Execute(subject);
    if (!m) return "error: " + re.error_message();
    std::string out;
    for (int i = 0; i < m->Count(); ++i)
        out += (i ? " " : "") + std::to_string(m->Item(i).FirstIndex()) + "+" +
               std::to_string(m->Item(i).Length());
    return out;
}

// Patterns past PCRE2's own bounds that the script language takes: counts above 65535,
// deep nests of groups. Expected spans as the script language gives them.
TEST(RegExpDialect, LargeCountsAndDeepNestsMatchAsTheScriptLanguage) {
    // These rows own their texts, unlike ExecCase: many are built at run time by repeated() and
    // nested(), and views of such temporaries would dangle.
    struct Case {
        std::string pattern, subject, expected;
    } cases[] = {
        {"a{65536}", std::string(65537, 'a'), "0+65536"},
        {"a{65536}", std::string(65535, 'a'), ""},
        {"[\\s\\S]{70000}", repeated("ab\n中", 35001), "0+70000 70000+70000"},
        {"a{65536,}", std::string(70000, 'a'), "0+70000"},
        {"a{0,70000}", std::string(140005, 'a'), "0+70000 70000+70000 140000+5 140005+0"},
        {"a{0,70000}?b", std::string(70001, 'a') + "b", "1+70001"},
        {"a{2,70000}?", "aaaaa", "0+2 2+2"},
        {".{65536,70000}", std::string(200000, 'a'), "0+70000 70000+70000"},
        {"\\d{1,131071}x", std::string(131073, '1') + "x", "2+131072"},
        {"x{1,200000}?y", std::string(150000, 'x') + "y", "0+150001"},
        // Groups repeated this often compile past the 8-bit library's size.
        {"(?:ab|c){65536}", std::string(65537, 'c'), "0+65536"},
        {"(?:a|bc){70000}d", repeated("bc", 3) + std::string(69997, 'a') + "d", "0+70004"},
        {nested("(?:", "a", ")", 5000), "xa", "1+1"},
        {nested("(?:", "a|b", ")", 5000), "xab", "1+1 2+1"},
        {nested("(?:a|", "b", ")", 500), "xab", "1+1 2+1"},
        {nested("(?:", "a", ")+", 500), "xaa", "1+2"},
    };
    // Some rows overshoot a maximum by one, so the start has to move. For a{0,70000}?b on 70001
    // letters and a "b", index 0 would need 70001 passes, one too many; index 1 needs 70000, and
    // with the "b" the length is 70001. The pattern is cut to 40 characters in the message because
    // a nest of 5000 levels is over 20,000 characters long.
    for (auto& c : cases)
        EXPECT_EQ(spans(c.pattern, c.subject), c.expected) << c.pattern.substr(0, 40);

    // A capture group counted past 65535 keeps the last pass, as the script language does.
    struct Captured {
        // In the (ab|c){0,70000}d row the subject offers 3 + 69998 = 70001 passes, one above the
        // maximum. The match therefore leaves out the first "ab" and starts at index 2, and the
        // group holds the "c" of the last pass.
        std::string pattern, subject, expected;
    } captured[] = {
        {"(a){70000}", std::string(70001, 'a'), "\"" + std::string(70000, 'a') + "\"@0(\"a\")"},
        {"(ab|c){0,70000}d", repeated("ab", 3) + std::string(69998, 'c') + "d",
         "\"abab" + std::string(69998, 'c') + "d\"@2(\"c\")"},
        {"(?<n>x|y){65536,}z", std::string(40000, 'x') + std::string(30000, 'y') + "z",
         "\"" + std::string(40000, 'x') + std::string(30000, 'y') + "z\"@0(\"y\")"},
        {"(a){2,70000}?", "aaaaa", "\"aa\"@0(\"a\") \"aa\"@2(\"a\")"},
        {"(a|b){0,70000}?c", "abc", "\"abc\"@0(\"b\")"},
        {"x(a){65536,70000}", "x" + std::string(65535, 'a'), ""},
    };
    for (auto& c : captured)
        EXPECT_EQ(run(c.pattern, "g", c.subject), c.expected) << c.pattern;

    // Nested capture groups: every one takes part.
    for (std::size_t depth : {std::size_t(300), std::size_t(RegExp::kMaxNesting)}) {
        // The second depth is the limit itself, so this fixes the deepest nest that must still be
        // accepted; one level more is refused in PastTheDocumentedBoundsPatternsAreRefused.
        RegExp re;
        re.Pattern = nested("(", "a", ")", depth);
        auto m = re.Execute("xa");
        // ASSERT ends the test here on a null result, since the lines below dereference m.
        ASSERT_NE(m, nullptr) << depth << ": " << re.error_message();
        ASSERT_EQ(m->Count(), 1);
        EXPECT_EQ(m->Item(0).FirstIndex(), 1u);
        ASSERT_EQ(m->Item(0).SubMatches().Count(), int(depth));
        // Groups are numbered by their opening bracket, so the last submatch is the innermost one.
        // All levels wrap the same "a".
        EXPECT_EQ(m->Item(0).SubMatches().Item(int(depth) - 1), "a");
    }
}

// Counts that PCRE2 would write a group out for a hundred million times: each pattern ends at
// once, matched as the script language matches it, or refused for the size of its compiled
// form. A group that can match only the empty string is written out once (the script language
// takes no empty pass past the minimum, and the passes of the minimum match alike); a capture
// group of one item repeats the item itself. Expected lists from the script language's own
// RegExp; the refused ones are the bound documented with RegExp::kMaxCompiledSize.
TEST(RegExpDialect, HugeCountsOnGroupsEndWithinTheBound) {
    // The whole message is compared, so a pattern that compiles and finds nothing, which gives an
    // empty string, cannot pass for a refused one.
    const std::string refused = "error: " + vbscript::too_large_message();
    auto a = [](std::size_t n) { return std::string(n, 'a'); };
    // The subject for (?:ab){65536} gets one more "ab" than the count, so the match also has to
    // stop at the right pass.
    const std::string ab65535 = repeated("ab", 65535), ab65536 = repeated("ab", 65536);
    struct Case {
        std::string pattern, subject, expected;
    } cases[] = {
        {"(){0,80078000}", "x", "\"\"@0(~) \"\"@1(~)"},
        {"x(){0,80078000}", "xx", "\"x\"@0(~) \"x\"@1(~)"},
        {"a(){0,80078000}", "ba", "\"a\"@1(~)"},
        {"(){2,78008000}", "x", "\"\"@0(\"\") \"\"@1(\"\")"},
        {"(a){100000000}", "aaaa", ""},
        {"(a){0,100000000}", "aaa", "\"aaa\"@0(\"a\") \"\"@3(~)"},
        {"(?:ab){50000000}", "abab", refused},
        {"([a-z]+\\d){9999999}", "ab1", refused},
        // Counts about 65535, on small and large groups.
        {"(a){65535}", a(65536), "\"" + a(65535) + "\"@0(\"a\")"},
        {"(a){65536}", a(65537), "\"" + a(65536) + "\"@0(\"a\")"},
        {"(?:ab){65535}", ab65535, "\"" + ab65535 + "\"@0"},
        {"(?:ab){65536}", ab65536 + "ab", "\"" + ab65536 + "\"@0"},
        {"([a-z]\\d){65536}", repeated("a1", 65536), "\"" + repeated("a1", 65536) + "\"@0(\"a1\")"},
        {"(?:[a-z]+\\d){65535}", repeated("a1", 65535), "\"" + repeated("a1", 65535) + "\"@0"},
        {"(|b){70000}", "b", "\"\"@0(\"\") \"\"@1(\"\")"},
        // Nested counts.
        {"(x{65535}){65535}", "x", ""},
        {"(?:(?:ab){1000}){1000}", "ab", ""},
        {"(?:(?:ab){2000}){2000}", "ab", refused},
        {"(?:(?:ab){60000}){60000}", "ab", refused},
        {"(?:(?=(a)){100000}){100000}a", "ba", "\"a\"@1(\"a\")"},
        {"(?:a{70000}){0,70000}?x", "x", "\"x\"@0"},
        // Groups that match only the empty string, at small counts too.
        {"(){0,5}", "x", "\"\"@0(~) \"\"@1(~)"},
        {"(?:(?=(a))|(?=(.))){3}b", "ab", "\"b\"@1(~,\"b\")"},
        {"(?=(a))*a", "ba", "\"a\"@1(~)"},
        {"(?=(a)){2,}a", "ba", "\"a\"@1(\"a\")"},
        {"(?!|(?=(a))\\d){0}", "x1", "\"\"@0(~) \"\"@1(~) \"\"@2(~)"},
        // A group at {0} does not tell where a match may start.
        {"(?:x|(?=a)){0}\\b", "ba", "\"\"@0 \"\"@2"},
        {"(?:x|(?=(a))){0,3}\\b", "ba", "\"\"@0(~) \"\"@2(~)"},
    };
    // In the row (?:x|(?=a)){0}\b on "ba" the matches are at 0, before the "b", and at 2, the end.
    // A search that tried just the places with an "x" or an "a" would miss both, since index 1
    // lies between two word characters and is no boundary.
    for (auto& c : cases)
        EXPECT_EQ(run(c.pattern, "g", c.subject), c.expected) << c.pattern;
}

// A 20,000-way alternation compiles past the 8-bit library's size: it is searched through the
// 32-bit library, with the same offsets, groups and UTF-16 indices.
TEST(RegExpDialect, AlternationOfTwentyThousandMatchesAsTheScriptLanguage) {
    std::string alternatives;
    // Without the lookahead, 词1 would be tried first and would match the front of 词19999. The \b
    // turns it down because another digit follows, so the search goes on to the alternative with
    // the whole number.
    for (int i = 0; i < 20000; ++i)
        alternatives += (i ? "|词" : "词") + std::to_string(i) + "(?=\\b)";
    const std::string pattern = "(" + alternatives + ")(文)?";
    const std::string subject = "a词19999文 词5 𝌆词77x";
    // The second index is 9: one unit for "a", one for 词, five digits, 文 and the space. 词77x gives
    // nothing, because the "x" after the digits is a word character and leaves no boundary there.
    EXPECT_EQ(run(pattern, "g", subject), "\"词19999文\"@1(\"词19999\",\"文\") \"词5\"@9(\"词5\",~)");
    // The same object again, on another subject: no UTF-32 form of the last one is kept.
    RegExp re;
    re.Pattern = pattern;
    re.Global = true;
    // The match is at index 0 in the first text and at index 1 in the second, so text or offsets
    // left from the first call would show up as a wrong value.
    for (const char* text : {"词1 词2", "x词3"}) {
        auto m = re.Execute(text);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Item(0).Value(), text[0] == 'x' ? "词3" : "词1");
    }
    // Group 1 is the whole alternation, so $1 puts back the word and its number; this takes the
    // large pattern through Replace as well as Execute.
    EXPECT_EQ(re.Replace("词7 词8", "[$1]"), "[词7] [词8]");
}

// Past the bounds documented with RegExp::kMaxNesting the pattern is refused as invalid.
TEST(RegExpDialect, PastTheDocumentedBoundsPatternsAreRefused) {
    // The nest of 501 levels is one more than the 500 that
    // LargeCountsAndDeepNestsMatchAsTheScriptLanguage accepts for the same pieces. The last
    // pattern looks small, but five levels of {100} multiply to ten thousand million passes. The
    // strings live in the initializer list, which lasts as long as the loop, so the reference p
    // stays good.
    for (const std::string& p :
         {nested("(", "a", ")", RegExp::kMaxNesting + 1), nested("(?:a|", "b", ")", 501),
          std::string("((a)){70000}"), std::string("(?:ab){50000000}"), nested("(?:", "ab", "){100}", 5)}) {
        RegExp re;
        re.Pattern = p;
        EXPECT_EQ(re.Execute("a"), nullptr) << p.substr(0, 40);
        EXPECT_EQ(re.error(), RegExpError::Syntax) << p.substr(0, 40);
    }
}

TEST(RegExpDialect, RejectsWhatTheScriptLanguageRejects) {
    // Several of these are valid in PCRE2 itself, such as a++ (possessive), (?i)a and (?P<x>a).
    // They would be accepted if the pattern reached the library as written, so they have to be
    // turned down before that.
    for (auto p : {"a++", "*a", "(?i)a", "[z-a]", "(", "a)", "a{2,1}", "a**", "\\", "[a", "(?P<x>a)",
                   "a{1}{2}", "|*", "^*", "[\\udfff-\\ud800]", "[\\udc00-\\ud800]+"}) {
        RegExp re;
        re.Pattern = p;
        EXPECT_EQ(re.Execute("a"), nullptr) << p;
        EXPECT_EQ(re.error(), RegExpError::Syntax) << p;
        EXPECT_FALSE(re.error_message().empty()) << p;
    }
}

struct ReplaceCase {
    std::string_view pattern, flags, subject, replacement, expected;
};

// A two-digit reference counts as such just when the pattern has that many groups. With one group
// $10 is $1 and then "0", so "a0"; with ten groups it is the tenth, "j", and $01 is the first,
// "a". A reference to no group, like $2 beside one group or $0, stays in the text as written.
const ReplaceCase kReplaceCases[] = {
    {"(\\w+)\\s(\\w+)"sv, ""sv, "John Smith"sv, "$2 $1"sv, "Smith John"sv},
    {"a"sv, "g"sv, "aXa"sv, "[$&]"sv, "[a]X[a]"sv},
    {"X"sv, ""sv, "aXb"sv, "$`|$'"sv, "aa|bb"sv},
    {"a"sv, ""sv, "a"sv, "$$"sv, "$"sv},
    {"(a)"sv, ""sv, "a"sv, "$2"sv, "$2"sv},
    {"(a)"sv, ""sv, "a"sv, "$10"sv, "a0"sv},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)"sv, ""sv, "abcdefghij"sv, "$10$01"sv, "ja"sv},
    {"a"sv, ""sv, "a"sv, "$0"sv, "$0"sv},
    {"a"sv, ""sv, "aaa"sv, "b"sv, "baa"sv},
    {"x*"sv, "g"sv, "abc"sv, "-"sv, "-a-b-c-"sv},
    {"中"sv, "g"sv, "中文中"sv, "zh"sv, "zh文zh"sv},
    {"(a)|(b)"sv, "g"sv, "ab"sv, "[$1$2]"sv, "[a][b]"sv},
    {"a"sv, "g"sv, "aa"sv, "$"sv, "$$"sv},
};

TEST(RegExpReplace, ExpandsDollarPatternsAsTheScriptLanguage) {
    for (auto& c : kReplaceCases) {
        RegExp re;
        re.Pattern = std::string(c.pattern);
        // Just the "g" is read here: an "i" or "m" in a row of this table would change nothing.
        re.Global = c.flags.find('g') != c.flags.npos;
        // For "aXb" with $`|$' the match is replaced by the text before it, a bar and the text
        // after it, "a|b", and between the untouched "a" and "b" that makes "aa|bb". For x* on
        // "abc" each of the four empty matches inserts a dash and the letters between stay, giving
        // "-a-b-c-".
        EXPECT_EQ(re.Replace(c.subject, c.replacement), c.expected) << c.pattern << " with " << c.replacement;
    }
}

TEST(RegExpReplace, InvalidPatternGivesEmptyText) {
    RegExp re;
    re.Pattern = "(a";
    // Replace returns a string and so has no null to signal failure with. Empty text can also be a
    // proper result, so a caller has to ask error() to tell the two apart.
    EXPECT_EQ(re.Replace("abc", "x"), "");
    EXPECT_EQ(re.error(), RegExpError::Syntax);
}

TEST(RegExpProperties, SinglelineIsNotAProperty) {
    RegExp re;
    EXPECT_TRUE(re.put("IgnoreCase", true));
    // The name is taken in lower case too, so the lookup does not depend on the spelling of the
    // member.
    EXPECT_TRUE(re.put("multiline", true));
    EXPECT_TRUE(re.put("Global", true));
    EXPECT_FALSE(re.put("Singleline", true));
    // The members are read directly, to show that put() sets the same fields that Execute uses and
    // that the refused name left them as they were.
    EXPECT_TRUE(re.IgnoreCase && re.Multiline && re.Global);
}

TEST(RegExpProperties, DefaultsAreAllOffAndTestFindsOne) {
    RegExp re;
    EXPECT_FALSE(re.IgnoreCase || re.Multiline || re.Global);
    re.Pattern = "cb";
    EXPECT_TRUE(re.Test("abcb"));
    auto m = re.Execute("abcb");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Count(), 1); // not global
    EXPECT_FALSE(re.Test("ac"));
}

TEST(RegExpIndex, FirstIndexAndLengthCountUtf16Units) {
    RegExp re;
    re.Pattern = "b+";
    re.Global = true;
    auto m = re.Execute("中𝌆bb中b");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Count(), 2);
    EXPECT_EQ(m->Item(0).FirstIndex(), 3u); // 中 is one unit, 𝌆 two
    EXPECT_EQ(m->Item(0).Length(), 2u);
    // 中 (1), 𝌆 (2), "bb" (2) and 中 (1) come to 6 units. Counted in UTF-8 bytes the same place
    // would be 12, so a mix-up of the two cannot pass.
    EXPECT_EQ(m->Item(1).FirstIndex(), 6u);
}

TEST(RegExpLimits, RunawayBacktrackingStopsWithAnError) {
    RegExp re;
    // (a+)+ can split a run of n letters in 2^(n-1) ways, which for 40 letters is about 550
    // thousand million, and the "c" after the run makes each of them fail.
    re.Pattern = "(a+)+b";
    re.Global = true;
    auto m = re.Execute(std::string(40, 'a') + "cb"); // the b is there, so nothing cuts the search short
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(re.error(), RegExpError::MatchLimit);
    // The same object still works afterwards.
    re.Pattern = "a+";
    // A new Pattern on the same object has to take effect on the next call, and the limit reached
    // before must not carry over to it.
    EXPECT_NE(re.Execute("aaa"), nullptr);
}

std::string blocks(std::size_t n, const std::string& block) {
    std::string s;
    // The largest subject built here is 30,000 lines of 1,108 bytes, so the length is reserved
    // ahead to avoid copying the text again and again as it grows.
    s.reserve(n * block.size());
    for (std::size_t i = 0; i < n; ++i)
        s += block;
    return s;
}

// Each search of this pattern backtracks a few million steps and then finds the "b": the
// budget of the whole call stops it, however the call searches (in one loop, or in parts on
// the worker threads past parallel_from).
TEST(RegExpLimits, HeavyBacktrackingAtEveryMatchStopsTheCall) {
    // At the first letter the run of 22 can be split in 2^21 ways, about two million, and $ fails
    // after each because a "b" follows. Each later start halves that, so one search comes to about
    // four million tries before it reaches the "b".
    const std::string block = std::string(22, 'a') + "b";
    // A block is 23 bytes, so the subjects run from 2,300 bytes to 2.3 MB.
    for (std::size_t n : {100u, 1000u, 45000u, 100000u}) {
        std::string subject = blocks(n, block);
        RegExp re;
        re.Pattern = "(a+)+$|b";
        re.Global = true;
        EXPECT_EQ(re.Execute(subject), nullptr) << n;
        EXPECT_EQ(re.error(), RegExpError::MatchLimit) << n;
        // Matches were found before the budget ran out, but no half-replaced text is returned.
        EXPECT_EQ(re.Replace(subject, "x"), "") << n;
        EXPECT_EQ(re.error(), RegExpError::MatchLimit) << n;
        // One search is within the budget: Test and a search that is not global find the "b".
        EXPECT_TRUE(re.Test(subject)) << n;
        // With Global off the call ends at its first match, so the budget has to cover one search
        // and not one for each block.
        re.Global = false;
        auto one = re.Execute(subject);
        ASSERT_NE(one, nullptr) << n;
        // The 22 letters before it take indices 0 to 21, so the first "b" is at 22.
        EXPECT_EQ(one->Item(0).FirstIndex(), 22u) << n;
    }
}

// Ordinary patterns whose searches take a thousand steps and more each (lazy spans over long
// lines) keep going over a large subject, where their steps add up to more than the base:
// the budget grows with the subject.
TEST(RegExpLimits, OrdinaryPatternsOnLargeSubjectsAreNotStopped) {
    const std::string line = "<p>" + std::string(1100, 'x') + "</p>\n";
    std::string subject = blocks(30000, line); // 33 MB
    struct Case {
        const char* pattern;
        int matches;
    } cases[] = {
        {"<p>[\\s\\S]*?</p>", 30000}, {"<p>(.)*?</p>", 30000}, {"(?:x|y)+?<", 30000}, {"^.*$", 30001}};
    // ^.*$ has one match more than there are lines, since the subject ends in a line break and the
    // empty place after it counts as a line of its own. The other patterns need a "<" or a tag and
    // match once a line.
    for (auto& c : cases)
        for (std::size_t from : {std::size_t(-1), std::size_t(0)}) {
            RegExp re;
            re.Pattern = c.pattern;
            re.Global = re.Multiline = true;
            // A from of -1 becomes the largest size_t, which no subject reaches, so that call
            // stays in one loop; 0 lets the call split the subject. The budget has to be enough
            // either way.
            re.parallel_from = from;
            auto m = re.Execute(subject);
            ASSERT_NE(m, nullptr) << c.pattern << ": " << re.error_message();
            EXPECT_EQ(m->Count(), c.matches) << c.pattern;
        }
}

TEST(RegExpLimits, DeepRecursionDoesNotOverflow) {
    RegExp re;
    re.Pattern = "(a|b)*c";
    // The group is passed 200,000 times before the "c", so a matcher that used a stack frame for
    // each pass could run out of stack here.
    auto m = re.Execute(std::string(200000, 'a') + "c");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Count(), 1);
}

TEST(RegExpSubject, InvalidUtf8IsRejected) {
    RegExp re;
    re.Pattern = "a+";
    // The byte 0xFF cannot occur in UTF-8. The "a" before it would match, yet the call gives no
    // result at all rather than a partial one.
    EXPECT_EQ(re.Execute("a\xff"), nullptr);
    EXPECT_EQ(re.error(), RegExpError::Subject);
}

// Whether the UTF-16 units and source offsets kept for every group are those of the subject's map.
bool positions_agree(const vbscript::MatchCollection& m) {
    // The collection carries UTF-16 and source positions beside its UTF-8 offsets. Each is worked
    // out again here from the offset through the subject's map, so a position that was carried
    // along wrongly is found. Group 0 is the whole match, which is why g runs up to and including
    // groups().
    auto& s = m.subject();
    for (int i = 0; i < m.Count(); ++i)
        for (int g = 0; g <= m.groups(); ++g) {
            // A group that took no part has npos as its offset, which is no place in the subject,
            // so it must not be looked up in the map.
            if (m.begin(i, g) == vbscript::MatchCollection::npos) continue;
            auto b = s.offsets_at(m.begin(i, g)), e = s.offsets_at(m.end(i, g));
            if (m.begin_at(i, g).utf16 != b.utf16 || m.begin_at(i, g).source != b.source ||
                m.end_at(i, g).utf16 != e.utf16 || m.end_at(i, g).source != e.source)
                return false;
        }
    return true;
}

TEST(RegExpParts, SearchInPartsGivesTheOneLoopsMatches) {
    // The seed is fixed and the standard defines what mt19937 yields for it, so each run searches
    // the same text and a failure can be repeated.
    std::mt19937 rng(11);
    const char* pieces[] = {"a", "b", " ", "c", "\n", "中", "ab", "aaa"};
    std::string utf8;
    for (int i = 0; i < 6000; ++i) {
        utf8 += pieces[rng() % 8];
    }
    // In this subject 中 takes two source bytes, three UTF-8 bytes and one UTF-16 unit, so
    // positions in one measure cannot be taken for another unnoticed. Both objects search the same
    // Subject, which makes their offsets comparable.
    auto subject = vbscript::Subject::from_gbk(codepage::utf8_to_gbk(utf8));
    struct Case {
        // The patterns are ones that a cut could disturb. \b, (?<=a)b and ^ depend on what stands
        // before a place, and ^a without multiline may match at the start of the subject but not
        // at the start of a part. a* and the empty pattern match empty text, and a(?=(b+)) and
        // (?<=(中))a capture text outside the match itself.
        const char* pattern;
        bool multiline;
    } cases[] = {{"a+", false},        {"a*", false},        {"(a|b)*c", false},
                 {"\\w+", false},      {"^\\w+", true},      {"$", true},
                 {"", false},          {"(?<=a)b", false},   {"a[^]{0,300}?c", false},
                 {"[^c]{200}", false}, {"\\b", false},       {"(a)|(b)", false},
                 {".*", true},         {"中+|(x)", false},   {"^a", false},
                 {"a(?=(b+))", false}, {"(?<=(中))a", false}};
    for (auto& c : cases) {
        RegExp one, parts;
        for (RegExp* re : {&one, &parts}) {
            re->Pattern = c.pattern;
            re->Global = true;
            re->Multiline = c.multiline;
        }
        // No subject is as long as the largest size_t, so this object searches in one loop and its
        // result is the reference.
        one.parallel_from = std::size_t(-1);
        auto expected = one.Execute(subject);
        ASSERT_NE(expected, nullptr) << c.pattern;
        EXPECT_TRUE(positions_agree(*expected)) << c.pattern;
        for (unsigned n : {2u, 3u, 7u}) {
            // The text is at most 18,000 bytes, so the threshold is set to 0 to have even this
            // small subject searched in parts.
            parts.parallel_from = 0;
            parts.parallel_parts = n;
            auto got = parts.Execute(subject);
            ASSERT_NE(got, nullptr) << c.pattern;
            EXPECT_EQ(got->Count(), expected->Count()) << c.pattern << " in " << n << " parts";
            // Equal counts could still hide a match that was moved or cut in two, so the offsets
            // of every group are compared too. The comparison sits inside EXPECT_TRUE, so a
            // failure prints the pattern and the number of parts, not the lists.
            EXPECT_TRUE(regexp_checks::all_offsets(*got) == regexp_checks::all_offsets(*expected))
                << c.pattern << " in " << n << " parts";
            EXPECT_TRUE(positions_agree(*got)) << c.pattern << " in " << n << " parts";
        }
    }
}

} // namespace
