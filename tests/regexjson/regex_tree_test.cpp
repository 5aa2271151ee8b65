// The common-pattern tree's store: levels, children, numbers by ID, hints, and the shipped
// "date.mdb".
#include "platform/codepage.h"
#include "platform/files.h"
#include "regexjson/regex_object.h"
#include "regexjson/regex_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// The store keeps and compares GBK bytes while the literals here are UTF-8, so non-ASCII text must
// pass through this before it is stored or compared.
Text gbk(const std::string& utf8) {
    return codepage::utf8_to_gbk(utf8);
}

// Gives each test its own folder with a database of six records, opened as g_regex_database.
// Records are linked by number: 上级编号 holds the 编号 of the parent, and "0" stands for the top. So 1
// has the children 11 and 12, 2 has 21, and 3 has none.
class RegexTreeStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X, so this must be a writable array and not
        // a pointer to a literal.
        char dir_template[] = "/tmp/regex_tree_XXXXXX";
        dir_ = mkdtemp(dir_template);
        path_ = files::from_native(dir_) + "/date.mdb";
        odbc::Database db;
        ASSERT_TRUE(db.create(path_));
        ASSERT_TRUE(db.execute(gbk("CREATE TABLE [树型框] (ID INTEGER PRIMARY KEY, 项目 TEXT, 编号 TEXT, "
                                   "说明文本 TEXT, 图标索引 INTEGER, 上级编号 TEXT)")));
        // Records 2 and 5 share one item text so that their hints compete for one attribute. The
        // quotes in record 6 would break a statement put together from text; here the values are
        // bound to the question marks.
        struct Row {
            int id;
            const char *item, *number, *hint;
            int icon;
            const char* parent;
        } rows[] = {
            {1, "常用", "1", "常用说明", 0, "0"},    {2, "邮箱", "11", "邮箱说明", 1, "1"},
            {3, "网址", "12", "", 1, "1"},           {4, "语法", "2", "语法说明", 0, "0"},
            {5, "邮箱", "21", "第二个邮箱", 2, "2"}, {6, "引号' or '1'='1", "3", "x", 0, "0"},
        };
        for (const Row& r : rows)
            ASSERT_TRUE(db.execute(gbk("INSERT INTO [树型框] VALUES (?, ?, ?, ?, ?, ?)"),
                                   {std::int64_t(r.id), gbk(r.item), gbk(r.number), gbk(r.hint),
                                    std::int64_t(r.icon), gbk(r.parent)}));
        // The connection that filled the table is closed before the store opens the same file
        // through its own global one.
        db.close();
        // The node is global and outlives a test, so each test begins with a fresh one.
        g_regex_tree_node = std::make_unique<DataNode>();
        ASSERT_TRUE(regex_open_pattern_database(path_));
    }
    void TearDown() override {
        // The global connection also outlives the fixture; it is closed before the folder with its
        // file is removed.
        g_regex_database.close();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string dir_;
    Text path_;
};

TEST_F(RegexTreeStoreTest, LevelsComeInTableOrderWithTheirHints) {
    // Loading a level returns the direct children only and, as a side effect, files their hints
    // under the item texts. That is why the hint of 邮箱, one level down, is still empty below.
    auto top = regex_tree_load_level("0");
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].item, gbk("常用"));
    EXPECT_EQ(top[0].id, 1);
    EXPECT_EQ(top[0].number, "1");
    EXPECT_EQ(top[1].item, gbk("语法"));
    EXPECT_EQ(regex_tree_hints().attribute(gbk("常用")), gbk("常用说明"));
    EXPECT_EQ(regex_tree_hints().attribute(gbk("邮箱")), ""); // not loaded yet

    auto level = regex_tree_load_level("1");
    ASSERT_EQ(level.size(), 2u);
    EXPECT_EQ(level[0].icon, 1);
    EXPECT_EQ(level[1].hint, "");
    EXPECT_EQ(regex_tree_hints().attribute(gbk("邮箱")), gbk("邮箱说明"));
    // Two records of one item text share an attribute: the last one loaded wins.
    regex_tree_load_level("2");
    EXPECT_EQ(regex_tree_hints().attribute(gbk("邮箱")), gbk("第二个邮箱"));
    EXPECT_TRUE(regex_tree_load_level("99").empty());
}

TEST_F(RegexTreeStoreTest, ChildrenAndNumbers) {
    // A number has children when some record names it as parent. 11 and 3 exist as records, but
    // none names them.
    EXPECT_TRUE(regex_tree_has_children("0"));
    EXPECT_TRUE(regex_tree_has_children("1"));
    EXPECT_FALSE(regex_tree_has_children("11")); // a leaf
    EXPECT_FALSE(regex_tree_has_children("3"));
    // Numbers are values, never SQL: a quote in one selects nothing rather than everything.
    EXPECT_FALSE(regex_tree_has_children("0' or '1'='1"));
    EXPECT_TRUE(regex_tree_load_level("1' or '1'='1").empty());
    // The lookup goes from the ID to the number, which are unrelated values: ID 2 has number 11.
    // An unknown ID gives empty text.
    EXPECT_EQ(regex_tree_number_of(2), "11");
    EXPECT_EQ(regex_tree_number_of(4), "2");
    EXPECT_EQ(regex_tree_number_of(77), "");
}

TEST_F(RegexTreeStoreTest, NoDatabaseMeansNoRecords) {
    // SetUp has already opened a good database; it must be closed first, or the calls below could
    // still be answered from it.
    g_regex_database.close();
    EXPECT_FALSE(regex_open_pattern_database(path_ + "-missing"));
    EXPECT_TRUE(regex_tree_load_level("0").empty());
    EXPECT_FALSE(regex_tree_has_children("0"));
    EXPECT_EQ(regex_tree_number_of(1), "");
}

// The file the build puts into the run folder.
class ShippedPatternsTest : public ::testing::Test {
  protected:
    // One connection serves the whole suite, which is enough because these tests only read.
    static void SetUpTestSuite() {
        ASSERT_TRUE(regex_open_pattern_database(
            files::from_native(TOOLBOX_BINARY_DIR "/run/墨舟编程助手配置文件夹/date.mdb")));
    }
    static void TearDownTestSuite() { g_regex_database.close(); }

    // Every record under `number`, depth first.
    static void walk(const Text& number, std::vector<RegexTreeRecord>& out) {
        // A record goes into the list before its children, and the recursion ends where a level is
        // empty. It relies on the parent links forming no cycle.
        for (auto& r : regex_tree_load_level(number)) {
            out.push_back(r);
            walk(r.number, out);
        }
    }
    static bool top_level_alternative(const Text& gbk_pattern) {
        std::string pattern = codepage::gbk_to_utf8(gbk_pattern); // GBK trail bytes include '\\' and '|'
        int depth = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            char c = pattern[i];
            // Skips the character after a backslash, so \( and \| change neither the depth nor the
            // result. For a|b the result is true; for (a|b) the bar is met at depth 1 and it is
            // false.
            if (c == '\\')
                ++i;
            else if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            else if (c == '|' && depth == 0)
                return true;
        }
        return false;
    }
    // The text after `label` on its line of the hint ("" when there is no such line).
    static bool field(const Text& hint, const std::string& label, Text& value) {
        Text l = gbk(label);
        // A label counts only at the very start of the hint or right after a CR LF, so the same
        // words inside a line are passed over. Searching backwards from 0 tests the start alone.
        std::size_t at = hint.rfind(l, 0) == 0 ? 0 : hint.find("\r\n" + l);
        if (at == Text::npos) return false;
        // When the label was found after a line end, `at` points to the CR, so two more bytes are
        // skipped. For a label L: in "a\r\nL:x" that is 1 + 2 + 2 = 5, the place of x.
        at += (at == 0 ? 0 : 2) + l.size();
        std::size_t end = hint.find("\r\n", at);
        value = hint.substr(at, end == Text::npos ? Text::npos : end - at);
        return true;
    }
};

TEST_F(ShippedPatternsTest, TreeIsWellFormed) {
    std::vector<RegexTreeRecord> all;
    walk("0", all);
    // Without a lower bound the loop below would pass on an empty tree.
    ASSERT_GT(all.size(), 50u);
    std::set<Text> items, numbers;
    for (auto& r : all) {
        // Hints are filed by item text, so a second record with the same text would replace the
        // first one's hint.
        EXPECT_TRUE(items.insert(r.item).second) << "item twice: " << codepage::gbk_to_utf8(r.item);
        // Children are found by their parent's number; two records with one number would show the
        // same children, and the walk would list them twice.
        EXPECT_TRUE(numbers.insert(r.number).second) << "number twice: " << r.number;
        EXPECT_FALSE(r.hint.empty()) << codepage::gbk_to_utf8(r.item);
        // Hints are shown in an edit box: CR LF line ends only.
        for (std::size_t i = 0; i < r.hint.size(); ++i) {
            if (r.hint[i] == '\n') {
                EXPECT_TRUE(i > 0 && r.hint[i - 1] == '\r') << codepage::gbk_to_utf8(r.item);
            }
        }
        // Every character has a GBK form: the texts read back find their own record.
        odbc::RecordSet same =
            g_regex_database.query(gbk("select * from [树型框] where ID=? and 项目=? and 说明文本=?"),
                                   {std::int64_t(r.id), r.item, r.hint});
        EXPECT_EQ(same.record_count(), 1u) << "text without a GBK form in " << codepage::gbk_to_utf8(r.item);
        EXPECT_EQ(regex_tree_number_of(r.id), r.number);
    }
    for (const char* name : {"常用正则语句", "匹配相关数字", "匹配字符串"})
        EXPECT_TRUE(items.count(gbk(name))) << name;
    // Every record is reachable from the top.
    odbc::RecordSet rs = g_regex_database.query(gbk("select count(*) as n from [树型框]"));
    // A record whose parent number does not exist is counted by the table but never reached by the
    // walk, so the two totals would differ.
    EXPECT_EQ(std::size_t(rs.read_number("n")), all.size());
}

TEST_F(ShippedPatternsTest, EveryPatternMatchesItsExample) {
    std::vector<RegexTreeRecord> all;
    walk("0", all);
    int patterns = 0;
    for (auto& r : all) {
        Text pattern, example;
        // A hint without a pattern line is skipped; once it has one, an example line is required
        // as well.
        if (!field(r.hint, "正则：", pattern)) continue;
        ASSERT_TRUE(field(r.hint, "示例：", example)) << codepage::gbk_to_utf8(r.item);
        ++patterns;
        RegexObject regex;
        ASSERT_TRUE(regex.execute(pattern, example, false, true, true)) << codepage::gbk_to_utf8(r.item);
        EXPECT_GE(regex.match_count(), 1)
            << codepage::gbk_to_utf8(r.item) << ": " << codepage::gbk_to_utf8(pattern);
        // Anchored patterns without a top-level alternative match the example as a whole.
        if (pattern.rfind("^", 0) == 0 && pattern.back() == '$' && !top_level_alternative(pattern)) {
            // In ^a|b$ each anchor binds to one branch only, so the first match may be just a part
            // of the example. Such patterns are therefore left out of this comparison.
            EXPECT_EQ(regex.match_text(1), example) << codepage::gbk_to_utf8(r.item);
        }
    }
    // If the label ever changed in the file, the loop would skip the records and check nothing;
    // this bound makes that visible.
    EXPECT_GT(patterns, 40);
}

} // namespace
