// The database stand-in: records of numbered fields, the current record, find.
#include "platform/edb/edb.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Each test gets its own directory and file, so a write in one test can't show in another. The
// file always holds three records of three fields: a GBK name, a text and four raw bytes.
class Edb : public ::testing::Test {
  protected:
    Text path;
    void SetUp() override {
        char tmpl[] = "/tmp/edb_test_XXXXXX";
        // mkdtemp replaces the X characters in tmpl and creates the directory. dir_ keeps a copy
        // for TearDown, because tmpl ends with this method.
        dir_ = mkdtemp(tmpl);
        path = files::from_native(dir_) + "/"_gbk + "例程.edb"_gbk;
        edb::Database db;
        ASSERT_TRUE(db.create(path));
        for (const char* name : {"甲.e", "乙API.e", "丙.e"})
            db.append(
                {to_bytes(codepage::utf8_to_gbk(name)), to_bytes("/GetA/SetB"), ByteSet{0, 1, 0, 0xFF}});
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
};

TEST_F(Edb, ReopenedFileKeepsRecordsAndFieldBytes) {
    edb::Database db;
    ASSERT_TRUE(db.open(path, "API例程"_gbk));
    EXPECT_EQ(db.alias(), "API例程"_gbk);
    EXPECT_EQ(db.record_count(), 3);
    EXPECT_EQ(db.current(), 1);
    ASSERT_TRUE(db.go_to(2));
    EXPECT_EQ(db.read_text(1), "乙API.e"_gbk);
    EXPECT_EQ(db.read_bytes(3), (ByteSet{0, 1, 0, 0xFF})) << "field 3 holds bytes as they are";
    EXPECT_EQ(db.read_text(3), "") << "as text it ends at the first zero";
    // Field 9 lies past the three fields each record has, and reading it gives empty bytes.
    EXPECT_TRUE(db.read_bytes(9).empty());
    // Records count from 1, so with three of them both 0 and 4 are out of range. A refused move
    // leaves the current record at 2.
    EXPECT_FALSE(db.go_to(0));
    EXPECT_FALSE(db.go_to(4));
    EXPECT_EQ(db.current(), 2);
}

TEST_F(Edb, SkipAndFindWalkToTheEnd) {
    edb::Database db;
    ASSERT_TRUE(db.open(path));
    db.skip(2);
    EXPECT_EQ(db.current(), 3);
    db.skip(1);
    EXPECT_TRUE(db.at_end());
    EXPECT_TRUE(db.read_bytes(1).empty());
    // Every record whose name holds "API" or "甲", walking as the lists do.
    db.go_first();
    std::vector<int> found;
    const Text a = "API", b = "甲"_gbk;
    // find tests the current record first and stays on a match, so without the skip(1) the loop
    // would report record 1 for ever. Record 1 matches b, record 2 matches a, and record 3 matches
    // neither, which ends the walk.
    while (db.find([&](const edb::Database& d) {
        const Text n = d.read_text(1);
        return n.find(a) != Text::npos || n.find(b) != Text::npos;
    })) {
        found.push_back(db.current());
        db.skip(1);
    }
    EXPECT_EQ(found, (std::vector<int>{1, 2}));
    EXPECT_TRUE(db.at_end());
}

TEST_F(Edb, WriteReplacesAField) {
    edb::Database db;
    ASSERT_TRUE(db.open(path));
    db.go_to(3);
    EXPECT_TRUE(db.write(2, Text("/Other")));
    // The first database is still open here, so the write must reach the file without waiting for
    // a close.
    edb::Database again;
    ASSERT_TRUE(again.open(path));
    again.go_to(3);
    EXPECT_EQ(again.read_text(2), "/Other");
}

TEST_F(Edb, MissingOrForeignFilesDoNotOpen) {
    edb::Database db;
    EXPECT_FALSE(db.open(path + ".none"));
    EXPECT_FALSE(files::file_exists(path + ".none")) << "opening never creates";
    const Text other = files::from_native(dir_) + "/plain.edb";
    ASSERT_TRUE(files::write_file(other, std::string_view("not a database at all")));
    EXPECT_FALSE(db.open(other));
    EXPECT_FALSE(db.is_open());
    EXPECT_EQ(db.record_count(), 0);
    // Even a condition that accepts everything finds nothing when no file is open.
    EXPECT_FALSE(db.find([](const edb::Database&) { return true; }));
}

} // namespace
