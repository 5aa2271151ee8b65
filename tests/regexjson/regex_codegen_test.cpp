// Code generation: the four templates word for word, the two quote modes and the options.
#include "platform/codepage.h"
#include "platform/settings.h"
#include "regexjson/regex_codegen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls the code generators directly, without a window, and compares their GBK output with text
// spelled out here. joined() builds a whole expected routine from UTF-8 lines and converts it once
// at the end; the option tests look for a single 创建 line instead. The four templates come from two
// choices, module or support library and all matches or one match. The pattern, the options and a
// download address are filled into them.
Text gbk(const std::string& utf8) {
    return codepage::utf8_to_gbk(utf8);
}

// Lines joined by CR LF, with or without a final one.
Text joined(const std::vector<std::string>& lines, bool final_break) {
    // Collected in UTF-8 and converted as a whole, so every piece passed in, the addresses
    // included, must still be UTF-8.
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        s += lines[i];
        // Two lines give "a CRLF b", plus a closing CR LF only if asked for.
        if (i + 1 < lines.size() || final_break) s += "\r\n";
    }
    return gbk(s);
}

// Taken from the settings rather than written out, so the expected text follows the configured
// value. It is turned back into UTF-8 because joined() converts everything to GBK, and text
// already in GBK would be converted twice.
std::string module_address() {
    return codepage::gbk_to_utf8(settings::get("regex_module_download_url"));
}
std::string library_address() {
    return codepage::gbk_to_utf8(settings::get("regex_library_download_url"));
}

TEST(RegexCodegen, ToolbarButtonWritesTemplateOneWithEveryOption) {
    // After the pattern come the quote mode, then case sensitivity, multiline and global. The 创建
    // line lists the last three in that order and puts the quote mode at the end: true, true,
    // false, true gives 真, 假, 真, 真.
    Text code = regex_generate_module_batch(gbk("formhash\" value=\"(\\d+)"), true, true, false, true);
    EXPECT_EQ(
        code,
        joined(
            {
                ".版本 2",
                "",
                ".子程序 正则_匹配批量, 整数型, , "
                "本子程序采用【阿林仿恒达编程助手】生成。成功返回匹配的数量，失败返回0。",
                ".参数 源文本, 文本型, , 欲被匹配的文本",
                ".局部变量 局部_正则, 正则表达式类, , , 此类为恒达模块里面的正则类，恒达模块下载地址：" +
                    module_address(),
                ".局部变量 局部_匹配数, 整数型",
                ".局部变量 局部_计次, 整数型",
                "",
                ".如果真 (局部_正则.创建 (“formhash#引号 value=#引号(\\d+)”, 源文本, 真, 假, 真, 真) ＝ 假)",
                "    信息框 (“正则创建失败，请检查正则表达式语句是否有误！”, #错误图标, , )",
                "    返回 (0)",
                ".如果真结束",
                "局部_匹配数 ＝ 局部_正则.取匹配数量 ()",
                ".如果真 (局部_匹配数 ＝ 0)",
                "    信息框 (“匹配失败，请检检查正则语句是否有误，数量：0”, #错误图标, , )",
                "    返回 (0)",
                ".如果真结束",
                ".计次循环首 (局部_匹配数, 局部_计次)",
                "    输出调试文本 (“匹配文本 ” ＋ 到文本 (局部_计次) ＋ “ 中的子匹配文本 1：” ＋ "
                "局部_正则.取子匹配文本 (局部_计次, 1, ))",
                ".计次循环尾 ()",
                "返回 (局部_匹配数)",
            },
            true));
}

TEST(RegexCodegen, SingleMatchTemplatesWordForWord) {
    // The header and parameter lines are the same in both single-match templates, so they are
    // written once. The lines in front differ, as the support library needs its own .支持库 line, and
    // so does everything after.
    std::vector<std::string> module_head = {
        ".子程序 正则_匹配单个, 文本型, , "
        "本子程序采用【阿林仿恒达编程助手】生成。成功返回匹配的文本，失败返回空文本。",
        ".参数 源文本, 文本型, , 欲被匹配的文本",
        ".参数 匹配索引, 整数型, , 表达式的索引，从1开始将代表为子匹配文本的索引。",
        ".参数 子匹配索引, 整数型, 可空, 可空。 子表达式的索引，从1开始将代表为子匹配文本的索引",
    };
    std::vector<std::string> t2 = {".版本 2", ""};
    t2.insert(t2.end(), module_head.begin(), module_head.end());
    std::vector<std::string> rest2 = {
        ".局部变量 局_正则, 正则表达式类, , , 此类为恒达模块里面的正则类，恒达模块下载地址：" +
            module_address(),
        "",
        ".如果真 (局_正则.创建 (“a\" ＋ #引号 ＋ \"b”, 源文本, 假, 真, 真,假) ＝ 假)",
        "    信息框 (“正则创建失败，请检查正则表达式语句是否有误！”, #错误图标, )",
        "    返回 (“”)",
        ".如果真结束",
        ".如果真 (局_正则.取匹配数量 () ＝ 0)",
        "    信息框 (“匹配失败，请检检查正则语句是否有误，数量：0”, #错误图标, )",
        "    返回 (“”)",
        ".如果真结束",
        ".如果真 (匹配索引 ＜ 1)",
        "    信息框 (“参数二 - 匹配索引必须大于0。”, #错误图标, )",
        "    返回 (“”)",
        ".如果真结束",
        "",
        ".判断开始 (匹配索引 ＞ 0 且 子匹配索引 ＞ 0)  ' 如果 匹配索引 和 子匹配索引 "
        "都大于0，则匹配子匹配文本",
        "    返回 (局_正则.取子匹配文本 (匹配索引, 子匹配索引))",
        "",
        ".判断 (匹配索引 ＞ 0)  ' 如果只有匹配索引大于0，则返回指定的匹配文本",
        "    返回 (局_正则.取匹配文本 (匹配索引))",
        ".默认",
        "",
        ".判断结束",
        "返回 (“”)",
    };
    t2.insert(t2.end(), rest2.begin(), rest2.end());
    // The plain split text of 生成代码 puts ASCII quotes around the constant's pieces.
    Text two = regex_generate_code(kRegexGenModule, kRegexMatchOne, gbk("a\"b"), false, true);
    // Whole-text comparison: a changed space counts too, such as the missing one before the last 假
    // in the 创建 line.
    EXPECT_EQ(two, joined(t2, false)); // the one template without a final line break

    std::vector<std::string> t4 = {".版本 2", ".支持库 RegEx", ""};
    t4.insert(t4.end(), module_head.begin(), module_head.end());
    std::vector<std::string> rest4 = {
        ".局部变量 局_正则, 正则表达式, , , 采用的 正则表达式 支持库，无此支持库的请到此下载：" +
            library_address(),
        ".局部变量 局_搜索结果, 搜索结果, 静态, \"0\"",
        "",
        ".如果真 (局_正则.创建 (“\\d#引号”, 假) ＝ 假)",
        "    信息框 (“正则创建失败，请检查正则表达式语句是否有误！”, #错误图标, , )",
        "    返回 (“”)",
        ".如果真结束",
        "局_正则.多行模式 ＝ 真",
        "局_搜索结果 ＝ 局_正则.搜索全部 (源文本)",
        ".如果真 (取数组成员数 (局_搜索结果) ＝ 0)",
        "    信息框 (“匹配失败，请检检查正则语句是否有误，数量：0”, #错误图标, , )",
        "    返回 (“”)",
        ".如果真结束",
        ".如果真 (匹配索引 ＜ 1)",
        "    信息框 (“参数二 - 匹配索引必须大于0。”, #错误图标, , )",
        "    返回 (“”)",
        ".如果真结束",
        "",
        ".判断开始 (匹配索引 ＞ 0 且 子匹配索引 ＞ 0)  ' 如果 匹配索引 和 子匹配索引 "
        "都大于0，则匹配子匹配文本",
        "    .如果真 (匹配索引 ＞ 取数组成员数 (局_搜索结果))",
        "        返回 (“”)",
        "    .如果真结束",
        "    返回 (局_搜索结果 [匹配索引].取子匹配文本 (源文本, 子匹配索引, ))",
        "",
        ".判断 (匹配索引 ＞ 0)  ' 如果只有匹配索引大于0，则返回指定的匹配文本",
        "    .如果真 (匹配索引 ＞ 取数组成员数 (局_搜索结果))",
        "        返回 (“”)",
        "    .如果真结束",
        "    返回 (局_搜索结果 [匹配索引].取匹配文本 (源文本, ))",
        ".默认",
        "",
        ".判断结束",
        "返回 (“”)",
    };
    t4.insert(t4.end(), rest4.begin(), rest4.end());
    // With the quote mode on, the pattern \d" becomes \d#引号 within one constant, and the backslash
    // is not doubled.
    EXPECT_EQ(regex_generate_code(kRegexGenSupportLibrary, kRegexMatchOne, gbk("\\d\""), true, false),
              joined(t4, true));
}

TEST(RegexCodegen, SupportLibraryAllMatchesWordForWord) {
    EXPECT_EQ(
        regex_generate_code(kRegexGenSupportLibrary, kRegexMatchAll, gbk("[\\u4e00-\\u9fa5]+"), false, true),
        joined(
            {
                ".版本 2",
                ".支持库 RegEx",
                "",
                ".子程序 正则_匹配批量, 整数型, , "
                "本子程序采用【阿林仿恒达编程助手】生成。成功返回匹配的数量，失败返回0。",
                ".参数 源文本, 文本型, , 欲被匹配的文本",
                ".局部变量 局部_正则, 正则表达式, , , 采用的 正则表达式 支持库，无此支持库的请到此下载：" +
                    library_address(),
                ".局部变量 局部_搜索结果, 搜索结果, 静态, \"0\"",
                ".局部变量 局部_匹配数, 整数型, , , 匹配数量",
                ".局部变量 i, 整数型",
                "",
                ".如果真 (局部_正则.创建 (“[\\u4e00-\\u9fa5]+”, 假) ＝ 假)",
                "    信息框 (“正则创建失败，请检查正则表达式语句是否有误！”, #错误图标, , )",
                "    返回 (0)",
                ".如果真结束",
                "局部_正则.多行模式 ＝ 真",
                "局部_搜索结果 ＝ 局部_正则.搜索全部 (源文本)",
                "局部_匹配数 ＝ 取数组成员数 (局部_搜索结果)",
                ".如果真 (局部_匹配数 ＝ 0)",
                "    信息框 (“匹配失败，请检检查正则语句是否有误，数量：0”, #错误图标, , )",
                "    返回 (0)",
                ".如果真结束",
                ".计次循环首 (局部_匹配数, i)",
                "    输出调试文本 (“匹配文本 ” ＋ 到文本 (i) ＋ “ 中的子匹配文本 1：” ＋ 局部_搜索结果 "
                "[i].取子匹配文本 (源文本, 1, ))",
                ".计次循环尾 ()",
                "返回 (局部_匹配数)",
            },
            true));
}

// The 创建 line of each button and option set: quote rewriting and the filled options.
TEST(RegexCodegen, CreateLineByPatternAndOptions) {
    // The code is generated while the array is being filled, so the loop below only searches. The
    // label names the failing case in the message. Between the first two cases only the quote mode
    // differs: Yes keeps one constant with #引号 inside, No closes and reopens the constant around
    // #引号 with Chinese quotes and writes 假 as the last argument.
    struct Case {
        const char* what;
        Text code;
        const char* create_line;
    } cases[] = {
        {"生成, Yes", regex_generate_module_batch(gbk("formhash\" value=\"(\\d+)"), true, false, true, true),
         ".如果真 (局部_正则.创建 (“formhash#引号 value=#引号(\\d+)”, 源文本, 假, 真, 真, 真) ＝ 假)"},
        {"生成, No", regex_generate_module_batch(gbk("formhash\" value=\"(\\d+)"), false, false, true, true),
         ".如果真 (局部_正则.创建 (“formhash” ＋ #引号 ＋ “ value=” ＋ #引号 ＋ “(\\d+)”, 源文本, 假, 真, "
         "真, 假) ＝ 假)"},
        {"生成 takes Multiline and Global from the boxes",
         regex_generate_module_batch(gbk("x"), false, true, false, false),
         ".如果真 (局部_正则.创建 (“x”, 源文本, 真, 假, 假, 假) ＝ 假)"},
        {"生成代码 writes 真 for Multiline and Global", regex_generate_code(0, 0, gbk("x"), false, false),
         ".如果真 (局部_正则.创建 (“x”, 源文本, 假, 真, 真, 假) ＝ 假)"},
        {"生成代码, quotes ticked", regex_generate_code(0, 0, gbk("\"\""), true, true),
         ".如果真 (局部_正则.创建 (“#引号#引号”, 源文本, 真, 真, 真, 真) ＝ 假)"},
        {"生成代码, split with plain quotes", regex_generate_code(0, 0, gbk("id=\"(\\w+)\""), false, false),
         ".如果真 (局部_正则.创建 (“id=\" ＋ #引号 ＋ \"(\\w+)\" ＋ #引号 ＋ \"”, 源文本, 假, 真, 真, 假) ＝ "
         "假)"},
        {"empty pattern: an empty constant", regex_generate_code(0, 0, Text(), false, false),
         ".如果真 (局部_正则.创建 (“”, 源文本, 假, 真, 真, 假) ＝ 假)"},
        {"Chinese pattern, GBK trail bytes untouched",
         regex_generate_code(1, 0, gbk("表\\[数]“”"), false, false),
         ".如果真 (局部_正则.创建 (“表\\[数]“””, 假) ＝ 假)"},
        // A placeholder name inside the pattern is the user's text, not a placeholder.
        {"placeholder text in the pattern",
         regex_generate_module_batch(gbk("【是否全局匹配】【自动替换引号】"), true, false, false, false),
         ".如果真 (局部_正则.创建 (“【是否全局匹配】【自动替换引号】”, 源文本, 假, 假, 假, 真) ＝ 假)"},
    };
    for (const Case& c : cases) {
        Text want = gbk(c.create_line);
        // The CR LF on both sides makes this a match of the whole line, so extra text before or
        // after the call would fail.
        EXPECT_NE(c.code.find("\r\n" + want + "\r\n"), Text::npos) << c.what << "\n"
                                                                   << codepage::gbk_to_utf8(c.code);
    }
}

TEST(RegexCodegen, TemplateChoiceAndFailure) {
    // For valid choices the number is 2 * generate type + match type + 1, so (1, 0) gives 3.
    EXPECT_EQ(regex_code_template_number(0, 0), 1);
    EXPECT_EQ(regex_code_template_number(0, 1), 2);
    EXPECT_EQ(regex_code_template_number(1, 0), 3);
    EXPECT_EQ(regex_code_template_number(1, 1), 4);
    // Either choice out of range, below or above, gives the failure text instead of code. Both
    // choices have to be checked by themselves: (2, 0) and (1, 2) would each come to 5 by the
    // numbering above, while -1 is what an unchosen combo box passes.
    for (auto [g, m] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {-1, -1}, {2, 0}, {1, 2}})
        EXPECT_EQ(regex_generate_code(g, m, gbk("x"), false, false), gbk("生成代码失败")) << g << "," << m;
    // The support library's text begins with its two header lines.
    for (int m : {0, 1})
        EXPECT_EQ(
            regex_generate_code(1, m, gbk("x"), false, false).rfind(gbk(".版本 2\r\n.支持库 RegEx\r\n"), 0),
            0u);
    // No placeholder is left in any template.
    for (int g : {0, 1})
        for (int m : {0, 1})
            EXPECT_EQ(regex_generate_code(g, m, gbk("x"), false, false).find(gbk("【是否")), Text::npos);
    // Templates are numbered 1 to 4; the neighbours on both sides give an empty text, not the
    // failure text.
    EXPECT_EQ(regex_code_template(0), "");
    EXPECT_EQ(regex_code_template(5), "");
}

} // namespace
