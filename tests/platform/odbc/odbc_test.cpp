// The ODBC connection stand-in: open, parameterised queries with non-ASCII names, failures.
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/odbc/odbc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class OdbcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir_template[] = "/tmp/odbc_test_XXXXXX";
        dir_ = mkdtemp(dir_template);
        path_ = files::from_native(dir_) + "/数据库.mdb"_gbk;
        odbc::Database db;
        ASSERT_TRUE(db.create(path_));
        ASSERT_TRUE(db.execute(
            "CREATE TABLE [树型框] (ID INTEGER PRIMARY KEY, 项目 TEXT, 上级编号 TEXT, 分数 REAL)"_gbk));
        const char* rows[][3] = {{"1", "常用", "0"}, {"2", "邮箱", "1"}, {"3", "网址", "1"}};
        for (auto& r : rows)
            ASSERT_TRUE(db.execute("INSERT INTO [树型框] VALUES (?, ?, ?, ?)"_gbk,
                                   {std::int64_t(std::atoi(r[0])), codepage::utf8_to_gbk(r[1]),
                                    codepage::utf8_to_gbk(r[2]), 2.5}));
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string dir_;
    Text path_;
};

TEST_F(OdbcTest, QueryReadsRecordsInOrderByFieldName) {
    odbc::Database db;
    ASSERT_TRUE(db.open(path_));
    odbc::RecordSet rs = db.query("select * from [树型框]  where 上级编号=? order by ID"_gbk, {"1"_gbk});
    ASSERT_TRUE(rs.is_open());
    ASSERT_EQ(rs.record_count(), 2u);
    rs.move_first();
    EXPECT_EQ(rs.read_text("项目"_gbk), "邮箱"_gbk);
    EXPECT_EQ(rs.read_number("id"), 2); // ASCII names in any case
    EXPECT_EQ(rs.read_text("ID"), "2");
    EXPECT_EQ(rs.read_number("分数"_gbk), 2.5);
    EXPECT_EQ(rs.read_text("分数"_gbk), "2.5");
    rs.move_next();
    EXPECT_EQ(rs.read_text("项目"_gbk), "网址"_gbk);
    rs.move_next();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.read_text("项目"_gbk), "");
    EXPECT_EQ(rs.read_text("没有的字段"_gbk), "");
}

TEST_F(OdbcTest, ParameterTextIsNeverSql) {
    odbc::Database db;
    ASSERT_TRUE(db.open(path_));
    odbc::RecordSet rs = db.query("select * from [树型框] where 上级编号=?"_gbk, {"0' or '1'='1"});
    EXPECT_TRUE(rs.is_open());
    EXPECT_TRUE(rs.eof());
    // A second statement after the first is refused, not run.
    EXPECT_FALSE(db.query("select * from [树型框]; drop table [树型框]"_gbk).is_open());
    EXPECT_EQ(db.query("select * from [树型框]"_gbk).record_count(), 3u);
}

TEST_F(OdbcTest, FailuresGiveEmptyRecordSets) {
    odbc::Database db;
    EXPECT_FALSE(db.query("select 1").is_open()); // not connected
    EXPECT_FALSE(db.open(path_ + "x"));           // missing file
    std::string junk = dir_ + "/junk.mdb";
    files::write_file(files::from_native(junk), std::string_view("Standard Jet DB, not ours"));
    EXPECT_FALSE(db.open(files::from_native(junk)));
    EXPECT_FALSE(db.is_open());

    ASSERT_TRUE(db.open(path_));
    struct Case {
        const char* sql;
        std::vector<odbc::Value> params;
    } cases[] = {
        {"select * from [没有的表]", {}},
        {"select * from [树型框] where ID=?", {}},                                 // a mark without its value
        {"select * from [树型框] where ID=?", {std::int64_t(1), std::int64_t(2)}}, // one too many
        {"selec * from", {}},
    };
    for (auto& c : cases) {
        odbc::RecordSet rs = db.query(codepage::utf8_to_gbk(c.sql), c.params);
        EXPECT_FALSE(rs.is_open()) << c.sql;
        EXPECT_TRUE(rs.eof()) << c.sql;
        EXPECT_EQ(rs.read_text("ID"), "") << c.sql;
    }
    // Read-only by default.
    EXPECT_FALSE(db.execute("DELETE FROM [树型框]"_gbk));
    EXPECT_EQ(db.query("select * from [树型框]"_gbk).record_count(), 3u);
}

} // namespace
