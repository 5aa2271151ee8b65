// The common-pattern tree of the "正则调试" page through the UI runtime, offscreen: the first
// level from the start-up thread, branches loaded when first expanded, hints on selection.
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/odbc/odbc.h"
#include "regexjson/page/regex_tree_page.h"
#include "regexjson/regex_tree.h"
#include "ui/runtime.h"

#include "regex_extra_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

Text gbk(const std::string& utf8) {
    return codepage::utf8_to_gbk(utf8);
}

struct Record {
    int id;
    const char *item, *number, *hint;
    const char* parent;
};
// A small catalogue: two branches open at start-up, one closed branch, a leaf without a hint.
const Record kRecords[] = {
    {1, "常用正则语句", "1", "常用说明", "0"},
    {2, "匹配相关数字", "101", "数字说明", "1"},
    {3, "整数", "10101", "正则：^-?\\d+$", "101"},
    {4, "匹配字符串", "102", "字符串说明", "1"},
    {5, "汉字", "10201", "正则：[\\u4e00-\\u9fa5]+", "102"},
    {6, "网络相关", "103", "网络说明", "1"},
    {7, "电子邮箱", "10301", "邮箱说明", "103"},
    {8, "正则语法", "2", "语法说明", "0"},
    {9, "元字符", "201", "元字符说明", "2"},
    {10, "没有说明", "3", "", "0"},
};

class RegexTreePageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { regex_extra_test::ensure_main_window(); }
    void SetUp() override {
        char dir_template[] = "/tmp/regex_tree_page_XXXXXX";
        dir_ = mkdtemp(dir_template);
        files::set_run_directory(files::from_native(dir_));
        files::make_directory(files::config_directory());
        ui::ctl("选择夹_主控制").set_current(5);
        ui::ctl("树型框1").clear();
        g_regex_database.close();
        g_regex_tree_node = std::make_unique<DataNode>();
        ui::set_message_box_answerer([this](const Text& text, const Text&, int) {
            boxes.push_back(text);
            return ui::IDOK;
        });
    }
    void TearDown() override {
        ui::set_message_box_answerer(nullptr);
        g_regex_database.close();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    static Text mdb_path() { return files::config_path("date.mdb"); }
    static void write_catalogue() {
        odbc::Database db;
        ASSERT_TRUE(db.create(mdb_path()));
        ASSERT_TRUE(db.execute(gbk("CREATE TABLE [树型框] (ID INTEGER PRIMARY KEY, 项目 TEXT, 编号 TEXT, "
                                   "说明文本 TEXT, 图标索引 INTEGER, 上级编号 TEXT)")));
        for (const Record& r : kRecords)
            ASSERT_TRUE(add_record(db, r.id, r.item, r.number, r.hint, r.parent));
    }
    static bool add_record(odbc::Database& db, int id, const char* item, const char* number, const char* hint,
                           const char* parent) {
        return db.execute(gbk("INSERT INTO [树型框] VALUES (?, ?, ?, ?, 1, ?)"),
                          {std::int64_t(id), gbk(item), gbk(number), gbk(hint), gbk(parent)});
    }

    static ui::Unit tree() { return ui::ctl("树型框1"); }
    // The item texts under `item` (-1: the top level), joined by "|".
    static std::string children(int item) {
        std::string out;
        for (int c : tree().tree_children(item))
            out += (out.empty() ? "" : "|") + codepage::gbk_to_utf8(tree().tree_text(c));
        return out;
    }
    static int find(int parent, const char* text) {
        for (int c : tree().tree_children(parent))
            if (tree().tree_text(c) == gbk(text)) return c;
        return -2;
    }

    std::string dir_;
    std::vector<Text> boxes;
};

TEST_F(RegexTreePageTest, StartUpLoadsTheFirstLevelAndOpensTheNamedBranches) {
    write_catalogue();
    regex_extra_test::run_start_up_thread();
    EXPECT_EQ(children(-1), "常用正则语句|正则语法|没有说明");
    int common = find(-1, "常用正则语句");
    ASSERT_GE(common, 0);
    EXPECT_EQ(tree().tree_data(common), 1); // the record's ID
    EXPECT_EQ(tree().tree_image(common), 1);
    EXPECT_EQ(tree().get_int("image_count"), 3) << "folder, pattern, note";
    // Loaded at once, without a click: the placeholders are gone.
    EXPECT_EQ(children(common), "匹配相关数字|匹配字符串|网络相关");
    EXPECT_EQ(children(find(common, "匹配相关数字")), "整数");
    EXPECT_EQ(children(find(common, "匹配字符串")), "汉字");
    // Other branches wait behind a placeholder.
    int net = find(common, "网络相关");
    ASSERT_EQ(tree().tree_children(net).size(), 1u);
    EXPECT_EQ(children(net), "...");
    EXPECT_EQ(tree().tree_data(tree().tree_children(net)[0]), -99);
    EXPECT_EQ(children(find(-1, "正则语法")), "...");
    // A leaf gets no placeholder.
    EXPECT_TRUE(tree().tree_children(find(-1, "没有说明")).empty());
    EXPECT_TRUE(tree().tree_children(find(find(common, "匹配相关数字"), "整数")).empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RegexTreePageTest, ABranchLoadsWhenFirstExpandedAndNeverAgain) {
    write_catalogue();
    regex_extra_test::run_start_up_thread();
    int syntax = find(-1, "正则语法");
    tree().expand(syntax, true);
    ui::process_pending_messages();
    EXPECT_EQ(children(syntax), "元字符");
    EXPECT_EQ(tree().tree_data(find(syntax, "元字符")), 9);

    // A record added later is not looked for: a loaded branch only shows what it has.
    {
        odbc::Database db;
        ASSERT_TRUE(db.open(mdb_path(), false));
        ASSERT_TRUE(add_record(db, 20, "新增", "202", "", "2"));
    }
    tree().expand(syntax, false);
    tree().expand(syntax, true);
    ui::process_pending_messages();
    EXPECT_EQ(children(syntax), "元字符");

    int net = find(find(-1, "常用正则语句"), "网络相关");
    tree().expand(net, true);
    ui::process_pending_messages();
    EXPECT_EQ(children(net), "电子邮箱");
}

TEST_F(RegexTreePageTest, ChoosingAnItemShowsItsHint) {
    write_catalogue();
    regex_extra_test::run_start_up_thread();
    int digits = find(find(-1, "常用正则语句"), "匹配相关数字");
    ui::ctl("选择夹3").set_current(1);
    tree().set_tree_current(find(digits, "整数"));
    ui::process_pending_messages();
    EXPECT_EQ(ui::ctl("编辑框_语法提示").text(), gbk("正则：^-?\\d+$"));
    EXPECT_EQ(ui::ctl("选择夹3").current(), 0);

    // No hint: the item's own text, and the page stays where it is.
    ui::ctl("选择夹3").set_current(1);
    tree().set_tree_current(find(-1, "没有说明"));
    ui::process_pending_messages();
    EXPECT_EQ(ui::ctl("编辑框_语法提示").text(), gbk("没有说明"));
    EXPECT_EQ(ui::ctl("选择夹3").current(), 1);

    // A branch's hint is known once its level is loaded.
    tree().set_tree_current(find(-1, "正则语法"));
    ui::process_pending_messages();
    EXPECT_EQ(ui::ctl("编辑框_语法提示").text(), gbk("语法说明"));
}

TEST_F(RegexTreePageTest, MissingOrForeignDatabaseLeavesTheTreeEmptyWithoutAMessage) {
    regex_extra_test::run_start_up_thread();
    EXPECT_EQ(tree().count(), 0);
    // A file that is no database of ours (an Access file, say) reads as no records too.
    files::write_file(mdb_path(), std::string_view("\0\1\0\0Standard Jet DB", 19));
    regex_extra_test::run_start_up_thread();
    EXPECT_EQ(tree().count(), 0);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
