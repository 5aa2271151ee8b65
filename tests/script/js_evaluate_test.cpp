/*
 * Checks the text work around evaluating a script expression: cutting texts at a marker, building
 * the call, sorting a result's variant type into a code and turning that code into the lines
 * shown. The functions are called directly with plain values, and no script engine is set up.
 * Texts are GBK, so a search must respect double-byte characters. The last test covers the changes
 * made to a script before it is loaded.
 */
#include "platform/codepage.h"
#include "platform/script_control/automation.h"
#include "script/js_evaluate.h"
#include "script/js_text.h"

#include <gtest/gtest.h>

using namespace script_control;

TEST(JsText, BeforeAndAfterLast) {
    // The two texts are a pair: here the A is a character of its own and is found, while in the
    // next one the same byte is half of a character and must be passed over.
    const Text gbk = "中A(x)"_gbk;
    const Text trail = "\x81\x41(b)"; // a double-byte character whose trail byte is 'A'
    // start only sets where the search begins. From 4 in ab(c(d it finds the second bracket, and
    // the result still runs from the beginning of the text. Zero and negative values search from
    // the beginning; a missing or empty marker gives empty text.
    struct Case {
        Text text, marker;
        int start;
        bool ignore_case;
        Text before;
    } before_cases[] = {
        {"f(1,2)", "(", 0, false, "f"},     {"f(1,2)", "(", -5, false, "f"}, {"f(1,2)", "(", 3, false, ""},
        {"ab(c(d", "(", 4, false, "ab(c"},  {"abc", "x", 0, false, ""},      {"abc", "", 0, false, ""},
        {"xABx", "ab", 0, false, ""},       {"xABx", "ab", 0, true, "x"},    {trail, "A", 0, false, ""},
        {trail, "(", 0, false, "\x81\x41"}, {gbk, "A", 0, false, "中"_gbk},
    };
    for (const Case& c : before_cases)
        EXPECT_EQ(js_text_before(c.text, c.marker, c.start, c.ignore_case), c.before) << c.text;

    EXPECT_EQ(js_text_after_last("f(1) f(2)", "f"), "(2)");
    // The search runs backwards from start, which counts from 1. The letters f stand at 1 and 6,
    // so 5 and 1 both find the first, and 0 leaves nothing to search. Without a start the last one
    // is found.
    EXPECT_EQ(js_text_after_last("f(1) f(2)", "f", 5), "(1) f(2)");
    EXPECT_EQ(js_text_after_last("f(1) f(2)", "f", 1), "(1) f(2)");
    EXPECT_EQ(js_text_after_last("f(1) f(2)", "f", 0), "");
    EXPECT_EQ(js_text_after_last("abc", "x"), "");
    EXPECT_EQ(js_text_after_last("abc", ""), "");
    EXPECT_EQ(js_text_after_last("xFy", "f", std::nullopt, true), "y");
    EXPECT_EQ(js_text_after_last(trail, "A"), "");
    EXPECT_EQ(js_trim_blanks("  a b  "), "a b");
    EXPECT_EQ(js_trim_blanks("   "), "");
}

TEST(JsEvaluate, CallTemplates) {
    // The template holds one empty string literal for each parameter, so it is already a valid
    // call.
    EXPECT_EQ(js_call_template("a", 0), "a()");
    EXPECT_EQ(js_call_template("b", 1), "b(\"\")");
    EXPECT_EQ(js_call_template("c", 3), "c(\"\",\"\",\"\")");
}

TEST(JsEvaluate, CallText) {
    // Blanks inside the brackets stay as typed; the last case shows that the one between name and
    // bracket is dropped when the parts are joined.
    struct Case {
        Text expression, evaluated;
    } cases[] = {
        {"  f(1)", "  f(1)"},             // no comma: exactly as typed, leading blanks kept
        {"  f( 1 , 2 )  ", "f( 1 , 2 )"}, // a comma: the name joined to the trimmed rest
        {"obj.m(\"a\",\"b\")", "obj.m(\"a\",\"b\")"},
        {"1,2", "1,2"}, // no "(": no name, no rest
        {"f (1,2)", "f(1,2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(js_call_text(c.expression), c.evaluated) << c.expression;
}

TEST(JsEvaluate, VariantTypeCodes) {
    // In these cases an array's code is 6 plus that of its element: 7 for VT_I4, 8 for VT_BSTR and
    // 5 for VT_NULL, whose code is -1. An array of variants has its own code, 13, where the sum
    // would give 5.
    struct Case {
        std::uint16_t vt;
        int code;
    } cases[] = {
        {VT_EMPTY, 0},
        {VT_NULL, -1},
        {VT_I2, 1},
        {VT_I4, 1},
        {VT_R8, 1},
        {VT_CY, 1},
        {VT_DECIMAL, 1},
        {VT_I1, 1},
        {VT_UI8, 1},
        {VT_UINT, 1},
        {VT_BSTR, 2},
        {VT_LPSTR, 2},
        {VT_LPWSTR, 2},
        {VT_BOOL, 3},
        {VT_DATE, 4},
        {VT_FILETIME, 4},
        {VT_DISPATCH, 5},
        {VT_UNKNOWN, 5},
        {VT_ERROR, 6},
        {VT_VARIANT, -1},
        {VT_ARRAY | VT_VARIANT, 13},
        {VT_ARRAY | VT_I4, 7},
        {VT_ARRAY | VT_BSTR, 8},
        {VT_ARRAY | VT_NULL, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(js_variant_type_code(c.vt), c.code) << c.vt;
}

TEST(JsEvaluate, ResultMessages) {
    using V = std::vector<Text>;
    // A logical value arrives as text, -1 for true and 0 for false. Codes 4, -1 and 13 get no type
    // line. For an object the page decides whether a second line follows.
    struct Case {
        int code;
        Text text;
        int page;
        V lines;
    } cases[] = {
        {0, "", 0, {"返回类型：空"_gbk, "计算结果：此版本不支持！"_gbk}},
        {1, "3.5", 2, {"返回类型：数值型"_gbk, "计算结果：3.5"_gbk}},
        {2, "abc", 0, {"返回类型：文本型"_gbk, "计算结果：abc"_gbk}},
        {3, "0", 0, {"返回类型：逻辑型"_gbk, "计算结果：假"_gbk}},
        {3, "-1", 0, {"返回类型：逻辑型"_gbk, "计算结果：真"_gbk}},
        {5, "[object Object]", 0, {"返回类型：对象型"_gbk}},
        {5, "[object Object]", 3, {"返回类型：对象型"_gbk, "计算结果：此版本不支持！"_gbk}},
        {4, "2024", 0, {"计算结果：2024"_gbk}},
        {-1, "", 0, {"计算结果："_gbk}},
        {13, "x", 0, {"计算结果：x"_gbk}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(js_result_messages(c.code, c.text, c.page), c.lines) << c.code;
}

TEST(JsEvaluate, LoadRepairs) {
    // The result is the whole repaired script, or empty text when nothing needs changing, so a
    // caller must not load the empty text in place of the script.
    EXPECT_EQ(js_repair_navigator("a();"), "navigator={};\r\na();\r\n");
    EXPECT_EQ(js_repair_navigator("navigator={};\r\na();\r\n"), ""); // repaired already
    EXPECT_TRUE(js_asn1_repair_wanted("window.ASN1 = {}"));
    // Here and in the next case window.ASN1 is already assigned on to another name, and no repair
    // is asked for.
    EXPECT_FALSE(js_asn1_repair_wanted("ASN1=window.ASN1 = {}"));
    EXPECT_FALSE(js_asn1_repair_wanted("var a = window.ASN1 = {}"));
    EXPECT_TRUE(js_asn1_repair_wanted("var a =window.asn1 = {}")); // the tests are case-sensitive
}
