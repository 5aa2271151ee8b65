// File-type keys kept as the user's XDG desktop entry, the class default and the user's default.
#include "platform/codepage.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace registry;

// Points both XDG variables into a temporary folder, so the desktop entries and default lists that
// the tests write and read land there and not in the user's own configuration. The process id
// keeps parallel test processes apart. Tests within one process share the same path, which is why
// it is emptied before and after each of them.
class Registry : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("registry_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // A file that cannot be opened gives an empty string, so a search for expected text then fails
    // as an ordinary expectation.
    std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(Registry, FileTypeRowsRoundTripIntoTheDesktopEntry) {
    // The program path contains a space and is not quoted, while its argument is. The text is GBK
    // here, but the entry checked below holds it as UTF-8.
    const Text cmd = "/opt/my tools/墨舟编程助手 \"%1\""_gbk;
    struct Row {
        Text path, value;
    } rows[] = {{".js\\", "jsfile"},
                {"jsfile\\", "js文件"_gbk},
                {"jsfile\\DefaultIcon\\", "/opt/my tools/inkboat.ico,0"},
                {"jsfile\\shell\\open\\command\\", cmd}};
    // Every row must be absent until its own write, so writing the extension must not make a value
    // appear for the name, icon or command that come later in the table.
    for (auto& r : rows) {
        EXPECT_FALSE(read_value(HKEY_CLASSES_ROOT, r.path)) << r.path;
        EXPECT_TRUE(write_value(HKEY_CLASSES_ROOT, r.path, r.value)) << r.path;
    }
    // Read back only after all rows are written: the jsfile rows end up in one desktop entry, and
    // a later write must not lose what an earlier one put there.
    for (auto& r : rows)
        EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, r.path).value_or("<none>"), r.value) << r.path;
    std::string entry = slurp(dir_ / "data/applications/jsfile.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Name=js文件\n"), std::string::npos) << entry;
    // The entry takes the icon path without its ",0" index, yet the loop above got the value back
    // with the index still on it.
    EXPECT_NE(entry.find("Icon=/opt/my tools/inkboat.ico\n"), std::string::npos) << entry;
    // The quoted "%1" turns into a bare %f, and the quotes move to the program path.
    EXPECT_NE(entry.find("Exec=\"/opt/my tools/墨舟编程助手\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/javascript;\n"), std::string::npos) << entry;
    EXPECT_NE(slurp(dir_ / "config/mimeapps.list")
                  .find("[Default Applications]\napplication/javascript=jsfile.desktop;"),
              std::string::npos);
}

TEST_F(Registry, OtherDefaultsOfTheUserStay) {
    fs::create_directories(dir_ / "config");
    // The same MIME type is already listed under another section and an unrelated type has a
    // default, so the write has to add its line without disturbing either.
    std::ofstream(dir_ / "config/mimeapps.list")
        << "[Added Associations]\napplication/javascript=editor.desktop;\n\n[Default Applications]\n"
           "text/html=browser.desktop;\n";
    ASSERT_TRUE(write_value(HKEY_CLASSES_ROOT, ".js\\", "jsfile"));
    std::string list = slurp(dir_ / "config/mimeapps.list");
    EXPECT_NE(list.find("text/html=browser.desktop;"), std::string::npos) << list;
    EXPECT_NE(list.find("application/javascript=jsfile.desktop;"), std::string::npos) << list;
    // The user's own choices go when asked; the class default stays.
    const Text key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.js";
    EXPECT_TRUE(delete_item(HKEY_CURRENT_USER, key + "\\OpenWithList"));
    EXPECT_TRUE(delete_item(HKEY_CURRENT_USER, key + "\\"));
    // The class default is still found after the user's list has lost it, so it cannot be kept in
    // that list alone.
    EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, ".js\\").value_or(""), "jsfile");
    list = slurp(dir_ / "config/mimeapps.list");
    EXPECT_NE(list.find("text/html=browser.desktop;"), std::string::npos) << list;
    // The search is for the bare MIME type, so the line under Added Associations must be gone as
    // well as the default.
    EXPECT_EQ(list.find("application/javascript"), std::string::npos) << list;
    // A default of the user's own is theirs: the class default goes beside it.
    std::ofstream(dir_ / "config/mimeapps.list")
        << "[Default Applications]\napplication/javascript=code.desktop\n";
    ASSERT_TRUE(write_value(HKEY_CLASSES_ROOT, ".js\\", "jsfile"));
    // The whole file is compared, so even a reordered or appended line would fail here.
    EXPECT_EQ(slurp(dir_ / "config/mimeapps.list"),
              "[Default Applications]\napplication/javascript=code.desktop\n");
    EXPECT_NE(slurp(dir_ / "data/applications/mimeapps.list").find("application/javascript=jsfile.desktop;"),
              std::string::npos);
}

TEST_F(Registry, PathsAndValuesThatAreNotOursAreRefused) {
    const struct {
        HKEY root;
        Text path, value;
    } bad[] = {
        {HKEY_CLASSES_ROOT, ".zzz\\", "zzzfile"},        // no MIME type known
        {HKEY_CLASSES_ROOT, "../x\\", "v"},              // leaves the folder
        {HKEY_CLASSES_ROOT, "a/b\\DefaultIcon\\", "v"},  // a separator in the id
        {HKEY_CLASSES_ROOT, "jsfile\\", "two\r\nlines"}, // a value on two lines
        {HKEY_CLASSES_ROOT, ".js\\", "../evil"},         // the default names a file elsewhere
        {HKEY_CURRENT_USER, "Software\\Other\\", "v"},
    };
    for (auto& b : bad)
        EXPECT_FALSE(write_value(b.root, b.path, b.value)) << b.path;
    // Joined to the applications folder, "../x" would name data/x.desktop, one level up. A refusal
    // must not leave that file behind.
    EXPECT_FALSE(fs::exists(dir_ / "data/x.desktop"));
}

// The program always comes out in double quotes, with $, backquote and backslash escaped by a
// backslash and % doubled, so "100%" becomes "100%%". In "/opt/a b/prog \"%1\"" the first space
// belongs to the path, so the program cannot simply end at the first space.
TEST(RegistryExec, CommandsBecomeQuotedExecLines) {
    struct Case {
        const char* command;
        const char* exec;
    } cases[] = {
        {"/usr/bin/prog \"%1\"", "\"/usr/bin/prog\" %f"},
        {"/opt/a b/prog \"%1\"", "\"/opt/a b/prog\" %f"},
        {"\"/opt/a b/prog\" \"%1\"", "\"/opt/a b/prog\" %f"},
        {"/opt/$x`y\\z/100%/prog %1", "\"/opt/\\$x\\`y\\\\z/100%%/prog\" %f"},
    };
    for (auto& c : cases)
        EXPECT_EQ(exec_line_of_command(c.command), c.exec) << c.command;
}

} // namespace
