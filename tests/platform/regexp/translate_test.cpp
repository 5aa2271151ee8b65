/*
 * Translates a table of patterns under the four combinations of caseless and multiline, then
 * measures how large each translation really compiles. The measured size is held against the
 * estimate that the translation itself carries, and the estimate against the permitted maximum.
 * The two bounds work as a chain, so a pattern that passes both also compiles within the maximum.
 */
#include "platform/regexp/regexp_checks.h"
#include "platform/regexp/translate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeated(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

// What a translation says it compiles to is never less than what it does compile to, so that
// the bound on it bounds the compiled form itself.
TEST(RegExpTranslate, EstimateOfTheCompiledFormIsFromAbove) {
    // Each entry has to translate successfully, so even a count like 100000000 must be accepted
    // and still be estimated within the maximum.
    const std::string patterns[] = {
        "a",
        "(a){1000}",
        "(?:ab){0,1000}",
        "(?:ab){1000,}?",
        "(?=a){1000}b",
        "[a-z]{1000}",
        "(?:\\s|x){3000}",
        "(?:[^\\S]|\\w\\b){2,4000}?",
        "(a|b|c){100000}",
        "(a){100000000}",
        "(?:a{70000}){0,70000}?x",
        "(?:(?:ab){300}){300}",
        "(?:(?:a|b){65535}){0,3}",
        "([\\u4e00-\\u9fa5]+\\d){20000}",
        "(?:[\\ud800-\\udbff][\\udc00-\\udfff]|\\u{2}.){9000}",
        "(?<n>x|y){65536,}z\\k<n>",
        "(?:\\1(a)|\\cJ\\x41\\101){5000}",
        "(?:[à-ÿΣσ]|ǅ|k){20000}",
        "\\(e|[\\u0031\\u0000-\\u0fa5]",
        "(?:[\\u01c7-\\u03ac]x|[^\\u0100-\\u024f\\u1e00-\\u1eff]){9000}",
        repeated("(?:a|", 400) + "b" + repeated(")", 400),
        repeated("(", 900) + "a" + repeated(")", 900) + "{3}",
        repeated("(?:[abc]{2,5}|\\d)", 3000),
    };
    for (const std::string& p : patterns)
        for (bool caseless : {false, true})
            for (bool multiline : {false, true}) {
                vbscript::Translation t = vbscript::translate_pattern(p, multiline, caseless);
                ASSERT_TRUE(t.ok) << p.substr(0, 60) << ": " << t.message;
                std::size_t bytes = regexp_checks::compiled_size(t.pcre2, caseless);
                // A size of zero would meet the upper bound below without proving anything, so it
                // is ruled out first.
                ASSERT_GT(bytes, 0u) << p.substr(0, 60);
                // The estimate is in units of four bytes: a translation announcing 1000 units may
                // compile to at most 4000 bytes.
                EXPECT_LE(bytes, 4 * t.code_units) << p.substr(0, 60) << (caseless ? " caseless" : "");
                EXPECT_LE(4 * t.code_units, vbscript::kMaxCompiledSize) << p.substr(0, 60);
            }
}

} // namespace
