// The ".js" association: every row written once, never again while it holds its value.
#include "platform/codepage.h"
#include "platform/registry/registry.h"
#include "shell/file_association.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(FileAssociation, WritesEachRowOnceAndKeepsAPathWithBlanksWhole) {
    const fs::path dir = fs::temp_directory_path() / ("assoc_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const Text program = "/opt/墨舟 工具/墨舟编程助手"_gbk, icon = "/opt/墨舟 工具/inkboat.ico"_gbk;
    EXPECT_TRUE(shell_register_file_association(program, "js", icon, false, "js文件"_gbk));
    using namespace registry;
    EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, "jsfile\\shell\\open\\command\\").value_or(""),
              program + " \"%1\"");
    EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, "jsfile\\DefaultIcon\\").value_or(""), icon + ",0");
    std::ifstream in(dir / "data/applications/jsfile.desktop");
    std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(entry.find("Exec=\"/opt/墨舟 工具/墨舟编程助手\" %f"), std::string::npos) << entry;

    // Holding the wanted values, nothing is written again.
    const auto entry_time = fs::last_write_time(dir / "data/applications/jsfile.desktop");
    const auto list_time = fs::last_write_time(dir / "config/mimeapps.list");
    EXPECT_TRUE(shell_register_file_association(program, "js", icon, false, "js文件"_gbk));
    EXPECT_EQ(fs::last_write_time(dir / "data/applications/jsfile.desktop"), entry_time);
    EXPECT_EQ(fs::last_write_time(dir / "config/mimeapps.list"), list_time);

    // Clearing the user's choice first; an unknown extension cannot be written.
    EXPECT_TRUE(shell_register_file_association(program, "js", icon, true, "js文件"_gbk));
    EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, ".js\\").value_or(""), "jsfile");
    EXPECT_FALSE(shell_register_file_association(program, "zzz", icon, false, "zzz"));
    fs::remove_all(dir);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
}

} // namespace
