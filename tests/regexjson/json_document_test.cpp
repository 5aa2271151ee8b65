#include "regexjson/json_document.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Text parse_error(const Text& json) {
    JsonDocument d;
    Text error;
    EXPECT_FALSE(d.parse_text(json, 0, &error)) << json;
    return error;
}

TEST(JsonDocument, NodeRecordsAndPathsOfTheSampleDocument) {
    JsonDocument d;
    ASSERT_TRUE(d.parse_text(R"({"a":1,"b":[true,null,"x"]})"));
    ASSERT_EQ(d.node_count(), 6);
    std::vector<int> types;
    for (int n = 1; n <= d.node_count(); ++n)
        types.push_back(d.node(n).type);
    EXPECT_EQ(types, (std::vector<int>{1, 4, 2, 6, 0, 3}));
    EXPECT_EQ(d.node(2).extra, 4);
    EXPECT_EQ(d.node(4).extra, 1);
    EXPECT_EQ(d.get_text("b[3]"), "x");
    EXPECT_EQ(d.find_node("b[0]"), 0);
    EXPECT_EQ(d.get_text("['b'][1]"), "true");
    EXPECT_EQ(d.node_type("b"), 2);
    EXPECT_EQ(d.get_text("b"), "[Array]");
    EXPECT_EQ(d.get_text(""), "[Object]");
    EXPECT_EQ(d.get_text("b[2]"), "null");
    EXPECT_EQ(d.node_type("nothing"), -1);
}

struct Accepted {
    const char* json;
    int nodes;
    std::vector<int> types; // of nodes 1..
};

TEST(JsonDocument, TolerantReaderAccepts) {
    const std::vector<Accepted> cases = {
        {"[1, // one\n2 /* two */]", 3, {2, 4, 4}},
        {"[1, // one\r\n2]", 3, {2, 4, 4}},
        {"// only a comment", 0, {}},
        {"/* block */ [1]", 0, {}}, // the comment is the root value; the rest is not read
        {R"({"a":1 "b":2,})", 3, {1, 4, 4}},
        {R"({,,"a":1,,})", 2, {1, 4}},
        {"[,1]", 2, {2, 4}},
        {"[1 2]", 3, {2, 4, 4}},
        {"[-12]", 2, {2, 4}},
        {"[1.5e-3]", 2, {2, 5}},
        {"[.5, -.5, 1E+2]", 4, {2, 5, 5, 4}},
        {"  \t\r\n true", 1, {6}},
        {R"(["", "a\"b\\c\/d\b\f\n\r\t"])", 3, {2, 3, 3}},
        {"[1] trailing text is not read", 2, {2, 4}},
    };
    for (const auto& c : cases) {
        JsonDocument d;
        Text error;
        ASSERT_TRUE(d.parse_text(c.json, 0, &error)) << c.json << " " << codepage::gbk_to_utf8(error);
        ASSERT_EQ(d.node_count(), c.nodes) << c.json;
        for (int n = 1; n <= c.nodes; ++n)
            EXPECT_EQ(d.node(n).type, c.types[std::size_t(n - 1)]) << c.json;
    }
}

TEST(JsonDocument, NumberKindsAndLiteralText) {
    JsonDocument d;
    ASSERT_TRUE(d.parse_text("[1E+2, 1.5E-3, -7, 2.25]"));
    EXPECT_EQ(d.element_node("", 1), 2);
    EXPECT_EQ(d.node(2).extra, 12);
    EXPECT_EQ(d.node(3).extra, 11);
    EXPECT_EQ(d.get_text("[1]"), "1e+2"); // the exponent letter is lower-cased in the source
    EXPECT_EQ(d.get_text("[2]"), "1.5e-3");
    EXPECT_EQ(d.get_int("[1]"), 100);
    EXPECT_DOUBLE_EQ(d.get_number("[2]"), 0.0015);
    EXPECT_EQ(d.get_int("[3]"), -7);
    EXPECT_EQ(d.get_int("[4]"), 2);
}

struct Rejected {
    const char* json;
    const char* error; // UTF-8 here, GBK in the document
};

TEST(JsonDocument, RejectedInputsWithLineAndColumn) {
    const std::vector<Rejected> cases = {
        {"[1,]", "无法解析的内容(1:4)"},
        {"[1,,2]", "无法解析的内容(1:4)"},
        {"[1e5]", "解析数值出错(1:2)"},
        {"[1.]", "解析数值出错(1:2)"},
        {"[-]", "解析数值出错(1:2)"},
        {R"({"a":/*c*/1})", "对象格式错误(1:11)"},
        {"{//c\n\"a\":1}", "对象格式错误(1:2)"},
        {"{a:1}", "对象格式错误(1:2)"},
        {R"({"a" 1})", "对象键值定义形式错误(1:6)"},
        {R"({"a":})", "无法解析的内容(1:6)"},
        {R"({"a":1)", "对象定义格式不完整(1:7)"},
        {"[1", "数组定义格式不完整(1:3)"},
        {"[1,", "JSON内容不完整(1:4)"},
        {"", "JSON内容不完整(1:1)"},
        {"   ", "JSON内容不完整(1:4)"},
        {"x", "无法解析的内容(1:1)"},
        {"[\"a\nb\"]", "解析文本出错：文本定义包含换行(1:4)"},
        {"[\"ab", "解析文本出错：文本定义未正确收尾(1:5)"},
        {R"(["\x"])", "解析文本出错：未知的转义符(1:4)"},
        {R"(["\u12g4"])", "解析文本出错：Unicode定义出错(1:7)"},
        {R"(["\u12)", "解析文本出错：文本定义未正确收尾(1:7)"},
        {R"({"a)", "无法读取对象名称(1:4)"},
        {"[tru]", "解析逻辑型出错(1:2)"},
        {"[True]", "无法解析的内容(1:2)"},
        {"[nul]", "解析空值出错(1:2)"},
        {"[/x]", "解析注释文本出错(1:2)"},
        {"[/* open\n\n", "解析注释文本出错(1:2)"},
        {"[1x", "无法解析的内容(1:3)"},    // third byte of line 1: column 3
        {"[\n 1x", "无法解析的内容(2:2)"}, // third byte of line 2: column 2
        {"[1,\n2,\n3, x]", "无法解析的内容(3:3)"},
        {"[1, // c\r\n x]", "无法解析的内容(2:1)"}, // CR LF after a line comment counts one line
    };
    for (const auto& c : cases)
        EXPECT_EQ(codepage::gbk_to_utf8(parse_error(c.json)), c.error) << c.json;
}

TEST(JsonDocument, DeepNestingEndsWithAnErrorNotACrash) {
    for (const char* open : {"[", "{\"a\":"}) {
        std::string deep;
        for (int i = 0; i < 100000; ++i)
            deep += open;
        Text error = parse_error(deep);
        EXPECT_EQ(codepage::gbk_to_utf8(error).rfind("嵌套层次过深(1:", 0), 0u)
            << codepage::gbk_to_utf8(error);
    }
    std::string ok(JsonDocument::kMaxDepth, '[');
    ok += std::string(JsonDocument::kMaxDepth, ']');
    JsonDocument d;
    EXPECT_TRUE(d.parse_text(ok));
    EXPECT_EQ(d.node_count(), JsonDocument::kMaxDepth);
}

TEST(JsonDocument, StringsDecodeInPlace) {
    JsonDocument d;
    ASSERT_TRUE(d.parse_text(R"(["\u4e2d\u4E2D", "a\"b\\c\/d\b\f\n\r\t", "\u0041", "\ud83d\ude00", ""])"));
    EXPECT_EQ(d.get_text("[1]"), "中中"_gbk);
    EXPECT_EQ(d.get_text("[2]"), "a\"b\\c/d\b\f\n\r\t");
    EXPECT_EQ(d.get_text("[3]"), "A");
    EXPECT_EQ(d.get_text("[4]"), "??"); // lone surrogates have no ANSI form
    EXPECT_EQ(d.get_text("[5]"), "");
    EXPECT_LT(d.node(6).end, d.node(6).start);

    ASSERT_TRUE(d.parse_text(R"(["\u4e2d"])", 0, nullptr, false));
    EXPECT_EQ(d.get_text("[1]"), std::string("\x2d\x4e", 2)); // the code unit, low byte first

    // A GBK pair whose trail byte is a backslash or a bracket is copied whole.
    const std::string gbk = "[\"\x81\\\x81[\", \"\xd6\xd0\"]";
    ASSERT_TRUE(d.parse_text(gbk));
    EXPECT_EQ(d.get_text("[1]"), "\x81\\\x81[");
    EXPECT_EQ(d.get_text("[2]"), "中"_gbk);
}

TEST(JsonDocument, Utf16ToAnsi) {
    EXPECT_EQ(JsonDocument::utf16_to_ansi(0x4e2d), "中"_gbk);
    EXPECT_EQ(JsonDocument::utf16_to_ansi('a'), "a");
    EXPECT_EQ(JsonDocument::utf16_to_ansi(0x20AC), "\x80");
    EXPECT_EQ(JsonDocument::utf16_to_ansi(0x0E01), "?"); // Thai: not in GBK
}

TEST(JsonDocument, PathsWithQuotedNamesAndIndexes) {
    JsonDocument d;
    const Text json = R"({"a":{"b c":[1,"x"],"_x1":true,"it's":2},"k":1,"k":2,"中":"文","":"e","d.e":3})"_gbk;
    ASSERT_TRUE(d.parse_text(json));
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a['b c'][2]", "x"},
        {"a[\"b c\"][1]", "1"},
        {"a._x1", "true"},
        {"a. _x1", "true"},
        {" a['_x1']", "true"},
        {"a[\"it's\"]", "2"},
        {"k", "1"},
        {"['k']", "1"},
        {"a['b c'][0]", ""},
        {"a['b c'][3]", ""},
        {"a['b c']", "[Array]"},
        {"", "[Object]"},
        {"a[1]", ""},
        {"a._x1.z", ""},
        {"中", "文"},
        {"['']", "e"},
        {"['d.e']", "3"},
        {"d.e", ""},
        {"a['b c']1", ""},
        {".k", "1"},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ(codepage::gbk_to_utf8(d.get_text(codepage::utf8_to_gbk(path))), text) << path;

    // A bare name is read by GBK pairs: a trail byte "[" does not open an index.
    ASSERT_TRUE(d.parse_text("{\"\x81[\":{\"\x81.\":5}}"));
    EXPECT_EQ(d.get_text("\x81[.\x81."), "5");
    EXPECT_EQ(d.get_text("['\x81['].\x81."), "5");

    for (const char* bad : {"", "a.", "a[", "a[x]", "a[1", "a['b'", "a['b'x]", "a[]", "a[1.5]"}) {
        std::vector<JsonPathPart> parts;
        EXPECT_FALSE(JsonDocument::split_path(bad, parts)) << bad;
    }
    std::vector<JsonPathPart> parts;
    ASSERT_TRUE(JsonDocument::split_path("a[1][2].b['c d']e", parts));
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[1].index, 1);
    EXPECT_TRUE(parts[2].is_index);
    EXPECT_EQ(parts[4].name, "c d");
    EXPECT_EQ(parts[5].name, "e");
}

TEST(JsonDocument, StartNodeQueries) {
    JsonDocument d;
    ASSERT_TRUE(d.parse_text(R"({"list":[{"n":"a"},{"n":"b"}]})"));
    int list = d.find_node("list");
    int second = d.element_node("", 2, list);
    EXPECT_EQ(d.get_text("n", second), "b");
    EXPECT_EQ(d.find_node("", second), second);
    EXPECT_EQ(d.member_node("", "n", second), second + 1);
    EXPECT_EQ(d.find_node("", d.node_count() + 1), 0);
    EXPECT_EQ(d.element_node("list", 3), 0);
    EXPECT_EQ(d.member_node("list", "n"), 0); // an array has no members
    EXPECT_EQ(d.array_length("list"), 2);
    EXPECT_EQ(d.array_length(""), 0);
}

TEST(JsonDocument, TypedReaders) {
    JsonDocument d;
    ASSERT_TRUE(d.parse_text(R"({"t":true,"f":false,"z":null,"s":"12.5x","i":12345678901234567,"d":-2.75})"));
    EXPECT_TRUE(d.get_bool("t"));
    EXPECT_FALSE(d.get_bool("f"));
    EXPECT_FALSE(d.get_bool("s"));
    EXPECT_TRUE(d.is_null("z"));
    EXPECT_TRUE(d.is_null("missing"));
    EXPECT_FALSE(d.is_null("t"));
    EXPECT_TRUE(d.has_path("z"));
    EXPECT_FALSE(d.has_path("missing"));
    EXPECT_DOUBLE_EQ(d.get_number("s"), 12.5);
    EXPECT_EQ(d.get_int("s"), 12);
    EXPECT_EQ(d.get_int("i"), 12345678901234567); // all digits, not through a double
    EXPECT_EQ(d.get_int("d"), -2);
    EXPECT_EQ(d.get_number("t"), 0);
    EXPECT_EQ(d.get_text("missing"), "");
}

TEST(JsonDocument, MemberNamesBucketAndDocumentOrder) {
    // "a" hashes to 97 (bucket 2), "b" to 98 (bucket 3), "中" to -1350 (bucket 7).
    EXPECT_EQ(JsonKeyIndex::hash_text("a"), 97);
    EXPECT_EQ(JsonKeyIndex::hash_text("中"_gbk), -1350);
    EXPECT_EQ(JsonKeyIndex::bucket_of(-1350), 7);
    EXPECT_EQ(JsonKeyIndex::bucket_of(-2147483647 - 1), 1);
    EXPECT_EQ(JsonKeyIndex::hash_text("ab"), 97 * 31 + 98);

    const Text json = R"({"中":0,"b":1,"a":2,"b":3})"_gbk;
    JsonDocument d;
    std::vector<Text> names;
    ASSERT_TRUE(d.parse_text(json));
    EXPECT_EQ(d.member_names("", names), 4);
    EXPECT_EQ(names, (std::vector<Text>{"a", "b", "b", "中"_gbk}));
    EXPECT_EQ(d.get_text("b"), "1"); // with repeated names the first wins
    ASSERT_TRUE(d.parse_text(json, 1));
    d.member_names("", names);
    EXPECT_EQ(names, (std::vector<Text>{"中"_gbk, "b", "a", "b"}));
    EXPECT_EQ(d.member_names("a", names), 0);
}

TEST(JsonDocument, LargeObjectsLookUpThroughTheirTable) {
    std::string json = "{";
    for (int i = 0; i < 5000; ++i)
        json += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    json += "\"k7\":-1}";
    JsonDocument d;
    ASSERT_TRUE(d.parse_text(json));
    EXPECT_EQ(d.get_text("k0"), "0");
    EXPECT_EQ(d.get_text("k4999"), "4999");
    EXPECT_EQ(d.get_text("k7"), "7");
    EXPECT_EQ(d.get_text("k5000"), "");
    std::vector<Text> names;
    EXPECT_EQ(d.member_names("", names), 5001);

    JsonKeyIndex k; // filled one by one, past the point where the table takes over
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i)
        keys.push_back("n" + std::to_string(i % 30));
    for (int i = 0; i < 40; ++i) {
        k.select_key(keys[std::size_t(i)]);
        k.add_entry(100 + i);
    }
    EXPECT_EQ(k.lookup("n3"), 103);
    EXPECT_EQ(k.lookup("n29"), 129);
    EXPECT_EQ(k.lookup("n30"), 0);
    int in_buckets = 0;
    for (int b = 1; b <= 32; ++b)
        in_buckets += int(k.bucket(b).entries().size());
    EXPECT_EQ(in_buckets, 40);
    EXPECT_EQ(k.bucket(JsonKeyIndex::bucket_of(JsonKeyIndex::hash_text("n3")))
                  .find(JsonKeyIndex::hash_text("n3"), "n3"),
              103);
}

TEST(JsonDocument, ElementList) {
    JsonElementList l;
    l.append(5);
    l.append(9);
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(l.get(1), 5);
    EXPECT_EQ(l.get(2), 9);
    EXPECT_EQ(l.get(0), 0);
    EXPECT_EQ(l.get(3), 0);
}

TEST(JsonDocument, FailedParseKeepsWhatWasReadAndTheNextParseResets) {
    JsonDocument d;
    EXPECT_FALSE(d.parse_text(R"({"a":1,"b":[2,{"c":3,)"));
    EXPECT_EQ(d.get_text("a"), "1");
    EXPECT_EQ(d.array_length("b"), 2);
    EXPECT_EQ(d.get_text("b[2].c"), "3");
    EXPECT_EQ(d.line(), 1);

    ASSERT_TRUE(d.parse_text("\n\n[7]"));
    EXPECT_EQ(d.node_count(), 2);
    EXPECT_EQ(d.get_text("a"), "");
    EXPECT_EQ(d.get_text("[1]"), "7");
    EXPECT_EQ(d.line(), 3);
    EXPECT_EQ(d.line_start(), 3);
    d.reset();
    EXPECT_EQ(d.node_count(), 0);
    EXPECT_EQ(d.length(), 0);
    EXPECT_EQ(d.line(), 1);
    EXPECT_EQ(d.find_node(""), 0);
}

TEST(JsonDocument, CopiesAnswerOnTheirOwn) {
    auto* d = new JsonDocument;
    ASSERT_TRUE(d->parse_text(R"({"short":1,"name":{"x":"y"}})"));
    JsonDocument copy(*d);
    delete d;
    EXPECT_EQ(copy.get_text("name.x"), "y");
    EXPECT_EQ(copy.get_text("short"), "1");
}

TEST(JsonDocument, ParseBytesTakesTheSameRoute) {
    JsonDocument d;
    ByteSet b = to_bytes(R"({"a":[1]})");
    Text error;
    ASSERT_TRUE(d.parse_bytes(b, 0, &error));
    EXPECT_EQ(d.get_text("a[1]"), "1");
}

} // namespace
