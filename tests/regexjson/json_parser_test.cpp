#include "regexjson/json_parser.h"

#include "platform/codepage.h"
#include "regexjson/json_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find("\r\n", from);
        out.push_back(text.substr(from, at - from));
        if (at == std::string::npos) return out;
        from = at + 2;
    }
}

TEST(JsonParser, PrettyPrintLineByLine) {
    JsonParser p;
    Text error;
    JsonValue v = p.parse(R"({"b":1,"a":[true,null]})", &error);
    ASSERT_EQ(v.kind(), "object");
    EXPECT_EQ(lines_of(p.to_text(v)), (std::vector<std::string>{
                                          "{",
                                          "    \"a\" : [",
                                          "        true,",
                                          "        null",
                                          "    ],",
                                          "    \"b\" : 1",
                                          "}",
                                      }));
    EXPECT_EQ(p.to_text(v, false), R"({"a":[true,null],"b":1})");
    EXPECT_EQ(lines_of(p.to_text(p.parse(R"({"a":[1,2]})"), true, false)),
              (std::vector<std::string>{"{", "    \"a\" : [", "        1,", "        2", "    ]", "}"}));
}

TEST(JsonParser, PrinterEdges) {
    JsonParser p;
    struct Case {
        const char* json;
        bool pretty;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"[]", true, "[\r\n\r\n]"},
        {"{}", true, "{\r\n\r\n}"},
        {"[]", false, "[]"},
        {R"(["a/b\nc\t\"\\"])", false, R"(["a\/b\nc\t\"\\"])"},
        {"[1.5, -0.25, 1e+2, 3]", false, "[1.5,-0.25,100,3]"},
        {"[1.5e+999, -1.5e+999, 1.5e-999]", false, "[null,null,0.0]"}, // out of the double range
        {R"({"x":{"y":[{}]}})", false, R"({"x":{"y":[{}]}})"},
        {"[[1]]", true, "[\r\n    [\r\n        1\r\n    ]\r\n]"},
        {"\"\xd6\xd0\"", false, "\"\xd6\xd0\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.to_text(p.parse(c.json), c.pretty), c.text) << c.json;

    p.set_indent_text("\t");
    EXPECT_EQ(p.to_text(p.parse("[1]")), "[\r\n\t1\r\n]");
    EXPECT_EQ(p.set_indent(true, 3), "\t\t\t");
    EXPECT_EQ(p.set_indent(false, 3), "");
    EXPECT_EQ(JsonParser::line_end(false), "");
}

// What the printer writes, the document reader reads back as the same kinds and bits, and it
// prints the same text again.
void expect_print_read_print(const JsonParser& p, const JsonValue& v, const Text& printed) {
    Text error;
    JsonValue back = p.parse(printed, &error);
    ASSERT_EQ(error, "") << printed;
    EXPECT_EQ(back.save_bytes(), v.save_bytes()) << printed; // doubles are kept as their bits
    EXPECT_EQ(p.to_text(back, false), printed);
}

TEST(JsonParser, NumbersSurvivePrintAndRead) {
    JsonParser p;
    struct Case {
        const char* json;
        const char* printed;
        const char* kind; // of the first element
    };
    const std::vector<Case> cases = {
        {"[1.0e-7]", "[1.0e-07]", "double"},
        {"[1.0e+22]", "[1.0e+22]", "double"},
        {R"({ "min": -1.0e+28, "max": 1.0e+28 })", R"({"max":1.0e+28,"min":-1.0e+28})", "object"},
        {"[-0.000000000000000000000000000000000000000000000000000000000000000000000000000001]", "[-1.0e-78]",
         "double"},
        {"[0.0002]", "[2.0e-04]", "double"},
        {"[4.9406564584124654e-324]", "[5.0e-324]", "double"},
        {"[1.7976931348623157e+308]", "[1.7976931348623157e+308]", "double"},
        {"[-0.0]", "[-0.0]", "double"},
        {"[0.1]", "[0.1]", "double"},
        {"[1.0, 100.0, 123456789012345678.0]", "[1.0,100.0,123456789012345680.0]", "double"},
        {"[1.5e+3, 2.5E-1]", "[1500.0,0.25]", "double"},
        // A literal without a fraction is a whole number, exponent or not, held in 64 bits when its
        // value fits; past that, or not whole, it stays the double it reads as.
        {"[9223372036854775807, -9223372036854775808]", "[9223372036854775807,-9223372036854775808]", "long"},
        {"[9223372036854775808, -9223372036854775809]", "[9223372036854775808.0,-9223372036854775808.0]",
         "double"},
        {"[1e+2, 1e+30, -1e+30, 1e-7]", "[100,1.0e+30,-1.0e+30,1.0e-07]", "long"},
        {"[1E+22, 123e+45, 1e-2, -5e+18]", "[1.0e+22,1.23e+47,0.01,-5000000000000000000]", "double"},
        {"[-0]", "[0]", "long"},
    };
    for (const auto& c : cases) {
        Text error;
        JsonValue v = p.parse(c.json, &error);
        ASSERT_EQ(error, "") << c.json;
        JsonValue first = v.kind() == "array" ? v.item(1) : v;
        EXPECT_EQ(first.kind(), c.kind) << c.json;
        Text printed = p.to_text(v, false);
        EXPECT_EQ(printed, c.printed) << c.json;
        expect_print_read_print(p, v, printed);
    }
    double zero = p.parse("[-0.0]").item(1).as_double();
    EXPECT_TRUE(zero == 0 && std::signbit(zero));
    EXPECT_EQ(p.parse("[4.9406564584124654e-324]").item(1).as_double(),
              std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(p.parse("[1.7976931348623157e+308]").item(1).as_double(), std::numeric_limits<double>::max());
}

TEST(JsonParser, RandomDoublesSurvivePrintAndRead) {
    JsonParser p;
    std::mt19937_64 rng(20261231);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 40000; ++i) {
        double x;
        if (i % 2 == 0) { // any bit pattern: subnormals and the far ends of the range
            std::uint64_t bits = rng();
            std::memcpy(&x, &bits, sizeof x);
            if (!std::isfinite(x)) continue;
        } else if (i % 4 == 1) { // everyday magnitudes
            x = unit(rng) * std::pow(10.0, exponent(rng));
        } else { // whole numbers held as doubles, also past 2^53 and 2^63
            x = std::ldexp(std::round(unit(rng) * 1e6), exponent(rng) * 2);
        }
        JsonValue v = p.new_double(x);
        Text printed = p.to_text(v, false);
        expect_print_read_print(p, v, printed);
        Text error;
        JsonValue own = p.parse_own(printed, &error); // the second reader keeps it a double too
        EXPECT_EQ(own.save_bytes(), v.save_bytes()) << printed;
        if (HasFailure()) return;
    }
}

TEST(JsonParser, SortKeysAndTableOrder) {
    JsonParser p;
    JsonValue v;
    v.set_member("b", p.new_long(1));
    v.set_member("B", p.new_long(2));
    v.set_member("a", p.new_long(3));
    EXPECT_EQ(p.to_text(v, false, true), R"({"B":2,"a":3,"b":1})");
    EXPECT_EQ(p.to_text(v, false, false), R"({"B":2,"a":3,"b":1})"); // the table keeps byte order

    std::vector<Text> names = {"b", "B", "a", "c"};
    JsonParser::sort_names(names);
    EXPECT_EQ(names, (std::vector<Text>{"B", "a", "b", "c"}));
    JsonParser::sort_names(names, true);
    EXPECT_EQ(names, (std::vector<Text>{"c", "b", "a", "B"}));
    JsonParser::sort_names(names, false, false);
    EXPECT_EQ(names, (std::vector<Text>{"a", "b", "B", "c"}));
}

TEST(JsonParser, EscapeAndUnescape) {
    EXPECT_EQ(JsonParser::escape_text("a\\b\"c/d\re\nf\tg\bh\fi"), R"("a\\b\"c\/d\re\nf\tg\bh\fi")");
    // GBK pairs are left alone, even when the trail byte is a backslash.
    EXPECT_EQ(JsonParser::escape_text("\x81\\"), "\"\x81\\\"");
    EXPECT_EQ(JsonParser::unescape_text(R"(a\"b\/c\r\n\t\b\f\\)"), "a\"b/c\r\n\t\b\f\\");
    EXPECT_EQ(JsonParser::unescape_text(R"(\\n)"), R"(\n)");
    EXPECT_EQ(JsonParser::unescape_text(R"(\q\)"), R"(\q\)");
    EXPECT_EQ(JsonParser::unescape_text(JsonParser::escape_text("x/\\n").substr(1, 6)), "x/\\n");
}

TEST(JsonParser, ParseErrorsComeBackWithPosition) {
    JsonParser p;
    Text error;
    JsonValue v = p.parse("[1,\n]", &error);
    EXPECT_TRUE(v.is_null());
    EXPECT_EQ(codepage::gbk_to_utf8(error), "无法解析的内容(2:0)");

    std::string deep(100000, '[');
    v = p.parse(deep, &error);
    EXPECT_TRUE(v.is_null());
    EXPECT_EQ(codepage::gbk_to_utf8(error).rfind("嵌套层次过深", 0), 0u);
}

TEST(JsonParser, ToValuesFromADocument) {
    JsonDocument d;
    ASSERT_TRUE(d.parse_text(R"({"k":1,"k":2,"s":"\u4e2d","d":0.5,"b":false,"n":null,"a":[{"x":1}]})"));
    JsonParser p;
    JsonValue v;
    ASSERT_TRUE(p.to_values(d, "", v));
    std::vector<Text> names;
    EXPECT_EQ(v.member_names(names), 6);
    EXPECT_EQ(v.member("k").as_int(), 1);
    EXPECT_EQ(v.member("s").as_text(), "中"_gbk);
    EXPECT_EQ(v.member("d").kind(), "double");
    EXPECT_DOUBLE_EQ(v.member("d").as_double(), 0.5);
    EXPECT_EQ(v.member("b").kind(), "bool");
    EXPECT_TRUE(v.member("n").is_null());
    EXPECT_EQ(v.member("a").item(1).member("x").as_int(), 1);

    ASSERT_TRUE(p.to_values(d, "a[1]", v));
    EXPECT_EQ(v.kind(), "object");
    ASSERT_TRUE(p.to_values(d, "x", v, d.find_node("a[1]")));
    EXPECT_EQ(v.as_int(), 1);
    EXPECT_FALSE(p.to_values(d, "missing", v));
    EXPECT_TRUE(v.is_null());
}

TEST(JsonParser, OwnReaderAccepts) {
    JsonParser p;
    struct Case {
        const char* json;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {R"(  {"a" : [1, 2.5, "x\"y", true, null], "b":{}}  )", R"({"a":[1,2.5,"x\"y",true,null],"b":{}})"},
        {"[]", "[]"},
        {"[1,]", "[1]"},
        {"42", "42"},
        {"[abc]", "[abc]"},
    };
    for (const auto& c : cases) {
        Text error;
        JsonValue v = p.parse_own(c.json, &error);
        EXPECT_EQ(error, "") << c.json;
        EXPECT_EQ(p.to_text(v, false, true), c.printed) << c.json;
    }
    EXPECT_EQ(p.parse_own("[abc]").item(1).kind(), "unknow");
    EXPECT_EQ(p.parse_own("[-3]").item(1).kind(), "long");
}

TEST(JsonParser, OwnReaderErrors) {
    JsonParser p;
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"   ", "要解析的JSON内容为空"},
        {"{a:1}", "解析出错，对象名称必须带引号"},
        {R"({"a" 1})", "解析出错，未找到分割符 \":\""},
        {R"({"a":1 "b":2})", "解析出错，JSON格式不正确"},
        {"[1 2]", "未知的符号“2”"},
        {"[1", "解析出错，JSON格式不正确"},
        {R"({"a":)", "JSON文本格式不正确"},
        {"[", "解析出错，JSON格式不正确"},
    };
    for (const auto& [json, message] : cases) {
        Text error;
        JsonValue v = p.parse_own(json, &error);
        EXPECT_TRUE(v.is_null()) << json;
        EXPECT_EQ(codepage::gbk_to_utf8(error), message) << json;
    }
    Text error;
    p.parse_own(std::string(100000, '['), &error);
    EXPECT_EQ(codepage::gbk_to_utf8(error), "嵌套层次过深");
}

TEST(JsonParser, Factories) {
    JsonParser p;
    EXPECT_EQ(p.new_long(-5).as_text(), "-5");
    EXPECT_EQ(p.new_double(0.25).as_text(), "0.25");
    EXPECT_EQ(p.new_double(100).as_text(), "100.0");
    EXPECT_EQ(p.new_string("s").kind(), "string");
    EXPECT_EQ(p.new_bool(true).as_text(), "true");
    EXPECT_TRUE(p.new_null().is_null());
}

} // namespace
