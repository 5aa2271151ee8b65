// The routine database conditions, related routines, the shipped database, file names and the
// way a written routine is opened; and the wizard link's record.
#include "apiassist/api_routines.h"
#include "apiassist/wizard_link.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Exercises the routine search, related lookup, file naming and opening against a small database
// built in a fresh temporary folder. The fixture makes that folder the run directory, writes four
// rows through a local edb::Database, closes it and then opens the global g_api_routine_db on the
// same file. Record numbers in the expectations are therefore the rows' positions counted from 1.
// The run directory, the global database and the program starter outlive a test, so TearDown
// closes the database and drops the starter. Two tests outside the fixture check the shipped
// database and the wizard link's record.
class Routines : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/api_routines_XXXXXX";
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // array.
        dir = mkdtemp(tmpl);
        files::set_run_directory(files::from_native(dir));
        files::make_directory(files::config_directory());
        edb::Database db;
        ASSERT_TRUE(db.create(files::config_path("API例程.edb"_gbk)));
        const std::vector<std::pair<const char*, const char*>> rows = {
            {"窗口API例程.e", "/FindWindowA/GetWindowTextA"},
            {"内存.e", "/RtlMoveMemory"},
            {"api小写.e", "/getwindowtexta"},
            {"无关.e", "/FindWindowAx"},
        };
        for (const auto& [name, apis] : rows)
            db.append({to_bytes(codepage::utf8_to_gbk(name)), to_bytes(apis), to_bytes("CNWTEPRG")});
        // The local handle is closed before the global database opens the same file.
        db.close();
        ASSERT_TRUE(api_open_routine_database());
    }
    void TearDown() override {
        g_api_routine_db.close();
        // The open flag is a separate global, so it is reset by hand along with the close.
        g_api_routine_db_open = false;
        // A test's starter captures a local vector by reference; dropping it here keeps a later
        // call from writing to a vector that is gone.
        api_set_program_starter(nullptr);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
};

// The result is one ascending list without repeats, whatever the order of the names: RtlMoveMemory
// comes first in the second case, yet its record 2 stands between 1 and 4. Record 3 is found
// although its list is in lower case, and an empty list of names finds nothing.
TEST_F(Routines, RelatedRoutinesMatchSlashAndNameWithoutCase) {
    EXPECT_EQ(g_api_routine_db.alias(), "API例程"_gbk);
    struct Case {
        std::vector<Text> apis;
        std::vector<int> want;
    } cases[] = {
        {{"GetWindowTextA"}, {1, 3}},
        {{"RtlMoveMemory", "FindWindowA"}, {1, 2, 4}}, // "/FindWindowA" is a prefix of "/FindWindowAx"
        {{"WindowTextA"}, {}},                         // needs the "/" before the name
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(api_find_related_routines(c.apis), c.want);
}

TEST_F(Routines, SearchByNameIgnoresCaseAndTrailBytes) {
    EXPECT_EQ(api_search_routines("api"), (std::vector<int>{1, 3}));
    EXPECT_EQ(api_search_routines("API"), (std::vector<int>{1, 3}));
    EXPECT_EQ(api_search_routines("内存"_gbk), (std::vector<int>{2}));
    EXPECT_EQ(api_search_routines("zz"), (std::vector<int>{}));
    // "丄" is 0x81 'A' in GBK: its trail byte is neither lowered nor found as a letter.
    EXPECT_EQ(api_lower_ascii("ABC丄Z"_gbk), "abc丄z"_gbk);
    edb::Database& db = g_api_routine_db;
    // The new row becomes record 5. Were its trail byte 0x41 lowered to 0x61, the search for "a"
    // below would return 5 as well.
    db.append({to_bytes("丄.e"_gbk), to_bytes("/X"), {}});
    EXPECT_EQ(api_search_routines("a"), (std::vector<int>{1, 3}));
    EXPECT_EQ(api_search_routines("丄"_gbk), (std::vector<int>{5}));
    const auto names = api_routine_names();
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[1], (std::pair<Text, int>{"内存.e"_gbk, 2}));
}

// With no database open, the search and the name list give empty results instead of failing.
TEST_F(Routines, MissingDatabaseOpensNothing) {
    g_api_routine_db.close();
    files::delete_file(files::config_path("API例程.edb"_gbk));
    EXPECT_FALSE(api_open_routine_database());
    EXPECT_TRUE(api_search_routines("api").empty());
    EXPECT_TRUE(api_routine_names().empty());
}

// The number goes before the extension and counts up from 1. The function only proposes a path, so
// the test writes each file itself before asking again.
TEST_F(Routines, NumberedNamesForFilesThatExist) {
    const Text folder = files::from_native(dir) + "/";
    EXPECT_EQ(api_free_routine_path(folder, "例程.e"_gbk), folder + "例程.e"_gbk);
    files::write_file(folder + "例程.e"_gbk, std::string_view("x"));
    EXPECT_EQ(api_free_routine_path(folder, "例程.e"_gbk), folder + "例程1.e"_gbk);
    files::write_file(folder + "例程1.e"_gbk, std::string_view("x"));
    EXPECT_EQ(api_free_routine_path(folder, "例程.e"_gbk), folder + "例程2.e"_gbk);
}

TEST_F(Routines, OpensWithTheEnvironmentOneLevelUpElseByAssociation) {
    std::vector<std::vector<std::string>> started;
    api_set_program_starter([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    // The file is never created: the starter only records the command line it is given.
    const Text file = files::from_native(dir) + "/a.e";
    // Started elsewhere: no e.exe beside it, so by association.
    EXPECT_TRUE(api_open_e_file(file));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", dir + "/a.e"}));
    // Started from the environment's "wizard" folder: e.exe is one level up.
    files::make_directory(files::from_native(dir) + "/wizard");
    files::set_run_directory(files::from_native(dir) + "/wizard");
    EXPECT_EQ(api_ide_program_path(), files::from_native(dir) + "/e.exe");
    // Written after the path check above, which shows that the path is worked out from the run
    // directory whether or not e.exe is there.
    files::write_file(files::from_native(dir) + "/e.exe", std::string_view("MZ"));
    EXPECT_TRUE(api_open_e_file(file));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], (std::vector<std::string>{dir + "/e.exe", dir + "/a.e"}));
}

TEST(ShippedRoutines, TheConfigurationFileOpensAndHoldsProjectFiles) {
    edb::Database db;
    ASSERT_TRUE(db.open(Text(TOOLBOX_SOURCE_DIR) + "/src/data/config/" + "API例程.edb"_gbk));
    ASSERT_GE(db.record_count(), 3);
    // Records run from 1 up to and including record_count(), and go_to selects the one that the
    // reads below work on.
    for (int r = 1; r <= db.record_count(); ++r) {
        db.go_to(r);
        const Text name = db.read_text(kRoutineName);
        EXPECT_EQ(name.substr(name.size() - 2), ".e");
        EXPECT_EQ(db.read_text(kRoutineApis).substr(0, 1), "/");
        const auto bytes = db.read_bytes(kRoutineFile);
        EXPECT_EQ(Text(bytes.begin(), bytes.begin() + 8), "CNWTEPRG");
    }
}

TEST(WizardLink, RecordsRequestsInOrder) {
    char tmpl[] = "/tmp/api_wizard_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    files::set_run_directory(files::from_native(dir));
    files::make_directory(files::config_directory());
    wizard_clear();
    wizard_request(6, {"256", "拷贝内存_"_gbk, "2", "$"});
    wizard_request(5, {"a"});
    // An exchange is recorded with code 0 and its size only: 8 letters and 2 dots make the 10
    // bytes expected below and in the log.
    wizard_exchange_data("CNWTEPRG..", false);
    const auto& r = wizard_recorded();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].code, 6);
    EXPECT_EQ(r[0].args[1], "拷贝内存_"_gbk);
    EXPECT_EQ(r[2].code, 0);
    EXPECT_EQ(r[2].data_size, 10u);
    const auto log = files::read_file(files::config_path("易向导请求记录.txt"_gbk));
    ASSERT_TRUE(log);
    EXPECT_EQ(to_text(*log), "请求 6: 256, 拷贝内存_, 2, $\r\n请求 5: a\r\n数据交换: 10 字节, 假\r\n"_gbk);
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
