// The code generators of the "正则调试" page through the UI runtime, offscreen.
#include "platform/codepage.h"
#include "regexjson/page/regex_codegen_page.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"

#include "regex_extra_test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills the controls of the generator page, clicks its buttons and compares the text written to
// the output box, in GBK, with expected lines. The fixture empties that box and records message
// boxes; options() then sets the inputs, a click generates, and code() reads the result back. 生成
// asks about quotes first, while 生成代码 goes by the choice boxes and leaves the same text in
// g_regex_copy_text. The controls and that global outlive a single test, so inputs are set before
// each generating click.
Text gbk(const std::string& utf8) {
    return codepage::utf8_to_gbk(utf8);
}

class RegexCodegenPageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { regex_extra_test::ensure_main_window(); }
    void SetUp() override {
        ui::ctl("选择夹_主控制").set_current(5);
        main_window_test::record_message_boxes(boxes, &answer);
        ui::ctl("编辑框2").set_text(Text());
        g_regex_copy_text.clear();
    }
    // The recorder writes into boxes and reads answer, both members of this fixture, so it is
    // detached before they are destroyed.
    void TearDown() override { ui::set_message_box_answerer(nullptr); }

    // An index of -1 for either combo box stands for nothing chosen. The pattern is given in UTF-8
    // and converted here.
    static void options(const char* pattern, bool global, bool multiline, bool case_sensitive,
                        bool replace_quotes = false, int generate_type = 0, int match_type = 0) {
        ui::ctl("编辑框_正则文本").set_text(gbk(pattern));
        ui::ctl("选择框_全局").set_checked(global);
        ui::ctl("选择框_多行模式").set_checked(multiline);
        ui::ctl("选择框_区分大小写").set_checked(case_sensitive);
        ui::ctl("选择框_替换引号").set_checked(replace_quotes);
        ui::ctl("组合框_生成类型").set_current(generate_type);
        ui::ctl("组合框_匹配类型").set_current(match_type);
    }
    static Text code() { return ui::ctl("编辑框2").text(); }
    // Needs a CR LF on both sides, so a partial line does not count, and neither would the first
    // line or an unterminated last one.
    static bool has_line(const Text& text, const char* line) {
        return text.find("\r\n" + gbk(line) + "\r\n") != Text::npos;
    }

    // Handed over by address in SetUp, so a test can change the reply between clicks.
    int answer = ui::IDYES;
    std::vector<main_window_test::ShownBox> boxes;
};

TEST_F(RegexCodegenPageTest, GenerateAsksAboutQuotesAndWritesTheModuleRoutine) {
    struct Case {
        int answer;
        const char* create_line;
    } cases[] = {
        {ui::IDYES,
         ".如果真 (局部_正则.创建 (“formhash#引号 value=#引号(\\d+)”, 源文本, 真, 假, 真, 真) ＝ 假)"},
        {ui::IDNO,
         ".如果真 (局部_正则.创建 (“formhash” ＋ #引号 ＋ “ value=” ＋ #引号 ＋ “(\\d+)”, 源文本, 真, 假, "
         "真, 假) ＝ 假)"},
    };
    for (const Case& c : cases) {
        // Whatever the choice boxes say, this button writes the module's all-matches routine.
        options("formhash\" value=\"(\\d+)", true, false, true, false, 1, 1);
        // Starts on another tab, so that finding tab 4 at the end shows the click switched it.
        ui::ctl("选择夹3").set_current(1);
        answer = c.answer;
        boxes.clear();
        ui::ctl("超级按钮_生成").click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, gbk("友情提醒"));
        EXPECT_EQ(boxes[0].flags, ui::MB_YESNO | ui::MB_ICONQUESTION);
        EXPECT_EQ(boxes[0].text, gbk("是否智能处理引号(只支持恒达模块3.15版以上的), 说明如下：\r\n\r\n"
                                     "有时正则表达式带有引号,如：【formhash\" value=\"121007124】\r\n"
                                     "这里的引号处理起来很麻烦，这里将会把\"换成#引号，\r\n"
                                     "如： 【formhash#引号 value=#引号121007124】"));
        EXPECT_TRUE(has_line(code(), c.create_line)) << codepage::gbk_to_utf8(code());
        // rfind from position 0 that returns 0 means "starts with". No .支持库 line follows the
        // version, although options() chose 1 and 1.
        EXPECT_EQ(code().rfind(gbk(".版本 2\r\n\r\n.子程序 正则_匹配批量, 整数型"), 0), 0u);
        EXPECT_EQ(ui::ctl("选择夹3").current(), 4);
    }
}

TEST_F(RegexCodegenPageTest, GenerateCodeFollowsTheChoiceBoxes) {
    struct Case {
        int generate_type, match_type;
        bool replace_quotes;
        const char* begins;
        const char* create_line;
    } cases[] = {
        {0, 0, true, ".版本 2\r\n\r\n.子程序 正则_匹配批量",
         ".如果真 (局部_正则.创建 (“a#引号b”, 源文本, 假, 真, 真, 真) ＝ 假)"},
        {0, 1, false, ".版本 2\r\n\r\n.子程序 正则_匹配单个",
         ".如果真 (局_正则.创建 (“a\" ＋ #引号 ＋ \"b”, 源文本, 假, 真, 真,假) ＝ 假)"},
        {1, 0, true, ".版本 2\r\n.支持库 RegEx\r\n\r\n.子程序 正则_匹配批量",
         ".如果真 (局部_正则.创建 (“a#引号b”, 假) ＝ 假)"},
        {1, 1, false, ".版本 2\r\n.支持库 RegEx\r\n\r\n.子程序 正则_匹配单个",
         ".如果真 (局_正则.创建 (“a\" ＋ #引号 ＋ \"b”, 假) ＝ 假)"},
    };
    // With quotes ticked, a"b becomes a#引号b inside one constant; unticked, it is split around #引号
    // with ASCII quotes.
    for (const Case& c : cases) {
        // Multiline and Global off in the boxes: this button writes 真 for both all the same.
        options("a\"b", false, false, false, c.replace_quotes, c.generate_type, c.match_type);
        ui::ctl("超级按钮_生成代码").click();
        EXPECT_EQ(code().rfind(gbk(c.begins), 0), 0u) << c.generate_type << c.match_type;
        EXPECT_TRUE(has_line(code(), c.create_line)) << codepage::gbk_to_utf8(code());
        EXPECT_EQ(code(), g_regex_copy_text);
    }
    // Four clicks and no question: here the quote mode comes from the choice box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RegexCodegenPageTest, NoTemplateForAnUnchosenItem) {
    for (auto [g, m] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}}) {
        options("x", true, true, false, false, g, m);
        ui::ctl("超级按钮_生成代码").click();
        EXPECT_EQ(code(), gbk("生成代码失败"));
    }
}

TEST_F(RegexCodegenPageTest, CopyPutsTheGeneratedCodeOnTheClipboard) {
    options("\\d+", true, true, false, false, 1, 0);
    ui::ctl("超级按钮_生成代码").click();
    // Emptied first, so the text found afterwards can only come from the copy button.
    ui::set_clipboard_text(Text());
    ui::ctl("超级按钮_复制").click();
    EXPECT_EQ(ui::clipboard_text(), code());
    // Two empty texts would also compare equal above.
    EXPECT_FALSE(code().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, gbk("复制成功"));
    EXPECT_EQ(boxes[0].title, Text());
    EXPECT_EQ(boxes[0].flags, ui::MB_ICONINFORMATION);
}

} // namespace
