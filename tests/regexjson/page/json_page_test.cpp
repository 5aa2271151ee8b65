// The "Json调试" page through the UI runtime, offscreen.
#include "platform/codepage.h"
#include "regexjson/page/json_page.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class JsonPageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { main_window_test::load_main_window(register_json_page, "textJson"); }
    void SetUp() override {
        ui::ctl("选择夹_主控制").set_current(6);
        boxes.clear();
        main_window_test::record_message_boxes(boxes);
    }
    void TearDown() override { ui::set_message_box_answerer(nullptr); }

    static void quick_parse(const std::string& json) {
        ui::ctl("textJson").set_text(json);
        ui::ctl("btnToJsonFast").click();
    }
    static std::vector<std::string> tree_texts() {
        std::vector<std::string> out;
        ui::Unit t = ui::ctl("treeJsonFast");
        for (int i = 0; i < t.count(); ++i)
            out.push_back(codepage::gbk_to_utf8(t.tree_text(i)));
        return out;
    }
    std::vector<main_window_test::ShownBox> boxes;
};

// First, while textJson still holds the template's sample.
TEST_F(JsonPageTest, SampleDocumentAnswersTheSamplePath) {
    ui::Unit box = ui::ctl("textJson");
    Text sample = box.text();
    ASSERT_FALSE(sample.empty());
    ui::ctl("btnToJsonFast").click();
    ui::ctl("编辑框_路径").set_text("payInfo[2].payInfoMain.transBankName");
    ui::ctl("按钮4").click();
    EXPECT_EQ(codepage::gbk_to_utf8(ui::ctl("编辑框_快速JSON内容").text()), "招商银行");

    ui::ctl("btnClear").click();
    EXPECT_EQ(box.text(), "");
}

TEST_F(JsonPageTest, QuickTreeOfFiveItemsWithTheirPaths) {
    quick_parse(R"({"a":{"b c":[1,"x"]}})");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ui::ctl("treeJson").visible());
    EXPECT_TRUE(ui::ctl("treeJsonFast").visible());
    EXPECT_TRUE(ui::ctl("编辑框_路径").visible());
    EXPECT_EQ(tree_texts(),
              (std::vector<std::string>{"[Object]", "a: [Object]", "b c: [Array]", "[0] 1", "[1] “x”"}));
    EXPECT_EQ(json_page_paths(), (std::vector<Text>{"", "a", "a['b c']", "a['b c'][0]", "a['b c'][1]"}));
    ui::Unit t = ui::ctl("treeJsonFast");
    EXPECT_EQ(t.tree_parent(0), -1);
    EXPECT_EQ(t.tree_parent(1), 0);
    EXPECT_EQ(t.tree_parent(2), 1);
    EXPECT_EQ(t.tree_parent(3), 2);
    EXPECT_EQ(t.tree_parent(4), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.tree_data(i), i + 1); // the document's node numbers
}

// The path row belongs to this page: it must not show over the other pages.
TEST_F(JsonPageTest, PathRowStaysOnItsPage) {
    quick_parse(R"({"a":1})");
    const char* row[] = {"编辑框_路径", "按钮4", "编辑框_快速JSON内容"};
    for (const char* name : row)
        EXPECT_TRUE(ui::ctl(name).visible()) << name;
    ui::ctl("选择夹_主控制").set_current(3);
    for (const char* name : row)
        EXPECT_FALSE(ui::ctl(name).visible()) << name;
}

TEST_F(JsonPageTest, ChosenItemGivesItsPathAndTheValueByPath) {
    quick_parse(codepage::utf8_to_gbk(R"({"a":{"b c":[1,"x"]},"_x1":"中"})"));
    ui::Unit t = ui::ctl("treeJsonFast");
    int item = -1;
    for (int i = 0; i < t.count(); ++i)
        if (t.tree_text(i) == "[1] “x”"_gbk) item = i;
    ASSERT_GE(item, 0);
    t.set_tree_current(item);
    EXPECT_EQ(ui::ctl("编辑框_路径").text(), "a['b c'][1]");
    EXPECT_EQ(ui::ctl("编辑框_代码预览").text(), "a['b c'][1]");

    // The path box counts elements from 0, as the tree does.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a['b c'][1]", "x"}, {"a['b c'][0]", "1"},    {"a['b c'][2]", ""}, {"a[0]", ""}, {"_x1", "中"},
        {"", "[Object]"},     {"a['b c']", "[Array]"}, {"nothing", ""},     {"a[", ""},
    };
    for (const auto& [path, value] : cases) {
        ui::ctl("编辑框_路径").set_text(codepage::utf8_to_gbk(path));
        ui::ctl("按钮4").click();
        EXPECT_EQ(codepage::gbk_to_utf8(ui::ctl("编辑框_快速JSON内容").text()), value) << path;
    }
}

TEST_F(JsonPageTest, MemberPaths) {
    const std::vector<std::pair<std::pair<const char*, const char*>, const char*>> cases = {
        {{"", "_x1"}, "_x1"},       {{"a", "_x1"}, "a._x1"},        {{"", "b c"}, "['b c']"},
        {{"a", "b c"}, "a['b c']"}, {{"a", "it's"}, "a[\"it's\"]"}, {{"a", ""}, "a['']"},
        {{"", ""}, "['']"},         {{"x[0]", "9"}, "x[0].9"},      {{"", "中"}, "['中']"},
    };
    for (const auto& [in, path] : cases)
        EXPECT_EQ(codepage::gbk_to_utf8(json_member_path(in.first, codepage::utf8_to_gbk(in.second))), path);
}

TEST_F(JsonPageTest, RepeatedNamesShowTheFirstValue) {
    quick_parse(R"({"k":1,"k":2})");
    EXPECT_EQ(tree_texts(), (std::vector<std::string>{"[Object]", "k: 1", "k: 1"}));
}

TEST_F(JsonPageTest, FormatReprintsIndented) {
    ui::ctl("textJson").set_text(R"({"a":[1,2]})");
    ui::ctl("btnFormat").click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ui::ctl("textJson").text(), "{\r\n    \"a\" : [\r\n        1,\r\n        2\r\n    ]\r\n}");
}

TEST_F(JsonPageTest, FormattingTwiceKeepsTheNumbers) {
    ui::Unit box = ui::ctl("textJson");
    box.set_text(R"({"d":[1.0e-7,1e+2],"max":-1.0e+28})");
    const Text formatted =
        "{\r\n    \"d\" : [\r\n        1.0e-07,\r\n        100\r\n    ],\r\n    \"max\" : -1.0e+28\r\n}";
    ui::ctl("btnFormat").click();
    EXPECT_EQ(box.text(), formatted);
    ui::ctl("btnFormat").click();
    EXPECT_EQ(box.text(), formatted);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(JsonPageTest, ParseFailuresShowTheErrorAndLeaveTheText) {
    ui::ctl("textJson").set_text("[1,\r\n]");
    ui::ctl("btnFormat").click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(codepage::gbk_to_utf8(boxes[0].text), "无法解析的内容(2:0)");
    EXPECT_EQ(codepage::gbk_to_utf8(boxes[0].title), "解析失败");
    EXPECT_EQ(ui::ctl("textJson").text(), "[1,\r\n]");

    quick_parse(R"({"ok":1})");
    std::vector<Text> paths = json_page_paths();
    quick_parse(R"({"a":})");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(codepage::gbk_to_utf8(boxes[1].text), "无法解析的内容(1:6)");
    EXPECT_EQ(ui::ctl("treeJsonFast").count(), 0);
    EXPECT_EQ(json_page_paths(), paths); // kept until the next successful parse
}

TEST_F(JsonPageTest, DeepNestingIsAnErrorMessage) {
    quick_parse(std::string(100000, '['));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(codepage::gbk_to_utf8(boxes[0].text).rfind("嵌套层次过深(1:", 0), 0u);
    ui::ctl("btnFormat").click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(codepage::gbk_to_utf8(boxes[1].title), "解析失败");
}

TEST_F(JsonPageTest, LargeArrayLoadsAsOneBlock) {
    std::string json = "[";
    for (int i = 0; i < 200000; ++i)
        json += std::to_string(i) + ",";
    json += "{\"last\":\"\\u0000cut\"}]";
    quick_parse(json);
    ui::Unit t = ui::ctl("treeJsonFast");
    ASSERT_EQ(t.count(), 200003);
    EXPECT_EQ(codepage::gbk_to_utf8(t.tree_text(200000)), "[199999] 199999");
    EXPECT_EQ(codepage::gbk_to_utf8(t.tree_text(200002)), "last: “"); // a record's text ends at a zero byte
    EXPECT_EQ(json_page_paths()[200002], "[200000].last");
    EXPECT_EQ(int(t.tree_children(0).size()), 200001);
}

TEST_F(JsonPageTest, GeneratedRoutineReadsTheChosenPath) {
    const std::vector<std::string> fixed = {".版本 2",
                                            "",
                                            ".子程序 Json_取文本, 文本型",
                                            ".参数 Json数据, 文本型",
                                            ".局部变量 Json, 类_json",
                                            ".局部变量 str, 文本型",
                                            "Json_.解析 (Json数据)"};
    auto expected = [&](const std::string& path) {
        std::string s;
        for (const auto& l : fixed)
            s += l + "\r\n";
        s += "str ＝ Json_.取通用属性 (“" + path + "”)\r\nJson_.清除 ()\r\n返回 (str)\r\n\r\n\r\n";
        return s;
    };
    ui::ctl("编辑框_代码预览").set_text("");
    ui::ctl("btnToJsonFast1").click();
    EXPECT_EQ(codepage::gbk_to_utf8(ui::clipboard_text()), expected("payInfo[2].payInfoMain.transBankName"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(codepage::gbk_to_utf8(boxes[0].text), "代码生成成功！");
    EXPECT_EQ(codepage::gbk_to_utf8(boxes[0].title), "墨舟编程助手：");
    EXPECT_EQ(boxes[0].flags, ui::MB_ICONINFORMATION);

    ui::ctl("编辑框_代码预览").set_text("a['b c'][0]");
    ui::ctl("btnToJsonFast1").click();
    EXPECT_EQ(codepage::gbk_to_utf8(ui::clipboard_text()), expected("a['b c'][0]"));
}

} // namespace
