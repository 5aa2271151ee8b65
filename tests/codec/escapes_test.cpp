#include "codec/escapes.h"

#include "codec_test_util.h"
#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace codec_test;

namespace {

// Double-byte GBK characters whose trail bytes read as ASCII: 81 41 ("A"), 81 61 ("a"), 95 5C ("\").
const Text kTrailA = "\x81\x41";
const Text kTrailLowA = "\x81\x61";
const Text kTrailBackslash = "\x95\x5C";

TEST(TextBetween, Markers) {
    struct Case {
        Text text, left, right;
        int start;
        bool ignore_case;
        Text want;
    } cases[] = {
        {"a\"b\"c", G("#引号"), G("#引号"), 0, false, "b"},
        {"a\"b\"c", G("#引号"), "x", 0, false, ""},
        {"a\"b\"c", "x", "c", 0, false, ""},
        {"<a>1</a><a>2</a>", "<a>", "</a>", 0, false, "1"},
        {"<a>1</a><a>2</a>", "<a>", "</a>", 2, false, "2"}, // from byte 2 the first <a> is passed
        {"<A>1</a>", "<a>", "</A>", 0, false, ""},
        {"<A>1</a>", "<a>", "</A>", 0, true, "1"},
        {"id=" + G("#引号") + "x", "id=" + G("#引号"), G("#引号"), 0, false,
         ""}, // marker text kept literally
        {"k=\"v\";", "k=#引号"_gbk, G("#引号;"), 0, false, "v"},
        // The trail byte 0x41 is not an "A": the marker is found after the character.
        {kTrailA + "A" + "x]", "a", "]", 0, true, "x"},
        {"<<" + G("中"), "<<", "", 0, false, ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(text_between(c.text, c.left, c.right, c.start, c.ignore_case), c.want) << hex(c.text);
}

TEST(TextReplacePairs, CountCaseAndOrder) {
    EXPECT_EQ(text_replace_pairs("aXa xa", 1, 0, false, "a", "b"), "bXa xa");
    EXPECT_EQ(text_replace_pairs("aXa xa", 0, 0, false, "x", "-"), "a-a -a"); // case ignored by default
    EXPECT_EQ(text_replace_pairs("aXa xa", 0, 0, true, "x", "-"), "aXa -a");
    EXPECT_EQ(text_replace_pairs("aaaa", 0, 3, true, "a", "b"), "aabb"); // from byte 3
    EXPECT_EQ(text_replace_pairs("aaaa", 0, 9, true, "a", "b"), "aaaa");
    EXPECT_EQ(text_replace_pairs("aaa", 0, 0, true, "aa", "a"), "aa"); // no rescan of the output
    // Pairs run in turn, each over the text of the one before.
    EXPECT_EQ(text_replace_pairs("#1 #2", 0, 0, true, "#1", "#2", "#2", "two", "", "x", "t", "T"), "Two Two");
    // Count 1 applies to each pair.
    EXPECT_EQ(text_replace_pairs("a a b b", 1, 0, true, "a", "x", "b", "y"), "x a y b");
    EXPECT_EQ(text_replace_pairs("abc", 0, 0, false, "", "x"), "abc");
    EXPECT_EQ(text_replace_pairs("", 0, 0, false, "a", "x"), "");
}

TEST(TextReplacePairs, StepsOverDoubleByteCharacters) {
    struct Case {
        Text text, find, repl;
        bool case_sensitive;
        Text want;
    } cases[] = {
        // The trail byte looks like "A" or "a": only the real letters are replaced.
        {kTrailA + "a" + kTrailLowA + "A", "a", "x", false, kTrailA + "x" + kTrailLowA + "x"},
        {kTrailA + "a", "A", "x", true, kTrailA + "a"},
        {kTrailLowA + "a", "aa", "x", false, kTrailLowA + "a"}, // "a" trail + "a" is no "aa"
        {kTrailBackslash + "u4e2d\\u", "\\u", "%u", true, kTrailBackslash + "u4e2d%u"},
        // A double-byte find text matches its bytes exactly, whatever the case flag.
        {G("中文") + kTrailA, kTrailLowA, "x", false, G("中文") + kTrailA},
        {G("中文中"), G("中"), G("汉"), false, G("汉文汉")},
        {G("简体ABC体"), G("体a"), "-", false, G("简-BC体")},
    };
    for (auto& c : cases)
        EXPECT_EQ(hex(text_replace_pairs(c.text, 0, 0, c.case_sensitive, c.find, c.repl)), hex(c.want))
            << hex(c.text);
}

TEST(UrlEscapes, Encode) {
    struct Case {
        Text text;
        bool keep, utf8;
        Text want;
    } cases[] = {
        {"a b", true, false, "a%20b"},       {"a b", false, false, "%61%20%62"},
        {G("中"), false, true, "%E4%B8%AD"}, {G("中"), false, false, "%D6%D0"},
        {G("中"), true, false, "%D6%D0"},    {"Az09-._~/", true, false, "Az09-.%5F%7E%2F"},
        {"\n", false, false, "%0A"},         {"", true, true, ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(enc_url_encode(c.text, c.keep, c.utf8), c.want) << hex(c.text);

    EXPECT_EQ(enc_url_encode_form("a b+"), "a+b%2B");
    EXPECT_EQ(enc_url_encode_form(G("中 ")), "%D6%D0+");
    EXPECT_EQ(enc_url_encode_form(""), "");
    EXPECT_EQ(enc_url_encode_form_utf8(G("中 a")), "%E4%B8%AD+a");
    EXPECT_EQ(enc_url_encode_form_utf8(""), "");
}

TEST(UrlEscapes, CoreRoutinesStayInTheirBuffer) {
    const auto* src = reinterpret_cast<const std::uint8_t*>("ab/c");
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    // Room for "ab" and the zero; "%2F" needs three more and does not fit.
    EXPECT_EQ(enc_url_encode_form_core(src, 4, buf, 5), 2);
    EXPECT_EQ(std::string(buf), "ab");
    EXPECT_EQ(buf[5], '#');
    EXPECT_EQ(enc_url_encode_form_core(src, 4, buf, 6), 5);
    EXPECT_EQ(std::string(buf), "ab%2F");
    EXPECT_EQ(enc_url_encode_form_core(nullptr, 4, buf, 6), 0);
    EXPECT_EQ(enc_url_encode_form_core(src, 0, buf, 6), 0);
    EXPECT_EQ(enc_url_encode_form_core(src, 4, buf, 0), 0);

    const auto* enc = reinterpret_cast<const std::uint8_t*>("%41%42%43");
    EXPECT_EQ(enc_url_decode_core(enc, 9, buf, 3), 2);
    EXPECT_EQ(std::string(buf), "AB");
    EXPECT_EQ(enc_url_decode_core(enc, 9, nullptr, 3), 0);
    EXPECT_EQ(enc_url_decode_core(enc, -1, buf, 3), 0);
}

TEST(UrlEscapes, Decode) {
    struct Case {
        Text text, want;
    } cases[] = {
        {"a+b%41%zz", "a bA%zz"},
        {"%4", "%4"},
        {"%", "%"},
        {"100%", "100%"},
        {"%e4%B8%aD", "\xE4\xB8\xAD"},
        {"a%00b", "a"}, // a decoded zero byte ends the text
        {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(hex(enc_url_decode(c.text)), hex(c.want)) << c.text;
    EXPECT_EQ(enc_url_decode_utf8("%E4%B8%AD"), G("中"));
    EXPECT_EQ(enc_url_decode_utf8("%E4%B8%AD+%E6%96%87"), G("中 文"));
    EXPECT_EQ(enc_url_decode_utf8("a%00%E4%B8%AD"), "a");
    EXPECT_EQ(enc_url_decode_utf8("%FF"), "?");
    EXPECT_EQ(enc_url_decode_utf8(""), "");
}

TEST(PercentEscapes, DecodeWithoutChecks) {
    EXPECT_EQ(enc_percent_decode("%41%62c"), "Abc");
    EXPECT_EQ(enc_percent_decode("%e4%b8%ad", true), G("中"));
    EXPECT_EQ(hex(enc_percent_decode("%e4%b8%ad")), "E4B8AD");
    EXPECT_EQ(enc_percent_decode("a+b"), "a+b");     // no "+" rule here
    EXPECT_EQ(hex(enc_percent_decode("%zz")), "DE"); // 16 * -2 + -2, low eight bits
    EXPECT_EQ(enc_percent_decode("x%00y"), "x");
}

TEST(PercentEscapes, PercentU) {
    struct Case {
        Text text, want;
    } cases[] = {
        {"%u4E2D%u6587", G("中文")},
        {"%u4e2da", G("中") + "a"},
        {"%uFF0C%u00E9", G("，é")}, // four hex digits that do not start with a decimal digit
        {"%41%62", "Ab"},
        {"%E9", G("é")}, // "%XX" is the unit 00XX, as unescape reads it
        {"%u0000x", "%u0000x"},
        {"%uzzzz", "%uzzzz"},
        {"%u4E", "%u4E"},
        {"%zz%", "%zz%"},
        {G("中%u6587") + kTrailBackslash, G("中文") + kTrailBackslash},
        {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(hex(enc_percent_u_decode(c.text)), hex(c.want)) << c.text;
}

TEST(HexToInt, Table) {
    struct Case {
        const char* hex;
        std::int64_t want;
    } cases[] = {
        {"FF", 255}, {"ff", 255}, {"4e2d", 0x4E2D}, {"", 0}, {"0", 0}, {"7FFFFFFFFFFFFFFF", INT64_MAX},
        {"G", -2},   {"1G", 14},
    };
    for (auto& c : cases)
        EXPECT_EQ(enc_hex_to_int(c.hex), c.want) << c.hex;
}

TEST(Entities, BothWays) {
    EXPECT_EQ(enc_text_to_unicode_entities(G("中a")), "&#20013&#97");
    EXPECT_EQ(enc_unicode_entities_to_text("&#20013&#97"), G("中a"));
    EXPECT_EQ(enc_text_to_unicode_entities(G("  中 　")), "&#20013"); // blanks, also full-width, trimmed
    EXPECT_EQ(enc_text_to_unicode_entities("   "), "");
    EXPECT_EQ(enc_text_to_unicode_entities(G("€")), "&#8364");

    struct Case {
        Text text, want;
    } cases[] = {
        {"&#20013;&#97;", G("中a")}, // a ";" after the number does no harm
        {"&#65601", "A"},            // low 16 bits: 65601 - 65536 = 65
        {"&#97&#x62&#99", "a"},      // a piece that is no number ends the text
        {"&#97&#0&#98", "a"},
        {"abc&#97", ""},         // so does text before the first "&#"
        {"&#55357&#56832", "?"}, // a surrogate pair has no GBK form
        {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(hex(enc_unicode_entities_to_text(c.text)), hex(c.want)) << c.text;
}

} // namespace

namespace {

TEST(JsEscapes, EscapeThroughTheScriptEngine) {
    struct Case {
        Text text;
        bool brackets, separators;
        Text prefix, want;
    } cases[] = {
        {G("中"), false, false, "", "%u4E2D"},
        {"a b", false, false, "", "a%20b"},
        {"it's", false, false, "", "it's"}, // the quote survives the string literal
        {"{[(x)]}:,\"", false, false, "", "%7B%5B%28x%29%5D%7D%3A%2C%22"},
        {"{[(x)]}:,\"", true, false, "", "{[(x)]}%3A%2C%22"},
        {"{[(x)]}:,\"", false, true, "", "%7B%5B%28x%29%5D%7D:,\""},
        {G("中文"), false, false, "\\u", "\\u4E2D\\u6587"},
        {G("中"), false, false, "  ", "%u4E2D"}, // a blank prefix changes nothing
        {G("中"), false, false, "%u", "%u4E2D"},
        // Whatever the text holds is escaped as typed.
        {"a\\", false, false, "", "a%5C"},
        {"C:\\new\\x41", false, false, "", "C%3A%5Cnew%5Cx41"},
        {"a\r\nb", false, false, "", "a%0D%0Ab"},
        {"", false, false, "", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(enc_js_escape(c.text, c.brackets, c.separators, c.prefix), c.want) << hex(c.text);
}

TEST(JsEscapes, UnescapeThroughTheScriptEngine) {
    struct Case {
        Text text, want;
    } cases[] = {
        {"\\u4e2d", G("中")},
        {"%u4E2D%u6587abc%20", G("中文abc ")},
        {"a\r\n\\u4e2d\r\nb", G("a\r\n中\r\nb")}, // line breaks survive the string literal
        {"\r%41", "A"},                           // one leading carriage return is dropped
        {"it's%21", "it's!"},
        {G("’"), "'"},
        {kTrailBackslash + "u" + "%41", kTrailBackslash + "uA"},
        // The literal breaks (a backslash before the closing quote): decoded without the engine.
        {"%u4E2Da\\", G("中a") + "\\"},
        {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(hex(enc_js_unescape(c.text)), hex(c.want)) << hex(c.text);
}

TEST(JsEscapes, LeaveTheApartmentAsFound) {
    int before = com_apartment_count();
    enc_js_escape("x");
    enc_js_unescape("x");
    EXPECT_EQ(com_apartment_count(), before);
}

} // namespace
