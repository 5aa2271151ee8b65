// The ".js" association: the desktop entry always, the default only where the user has none,
// every row written once and never again while it holds its value.
#include "platform/codepage.h"
#include "platform/registry/registry.h"
#include "shell/file_association.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class FileAssociation : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("assoc_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        for (auto& [var, sub] :
             {std::pair{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}}) {
            const char* old = std::getenv(var);
            saved_.emplace(var, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(var, (dir_ / sub).c_str(), 1);
        }
    }
    void TearDown() override {
        fs::remove_all(dir_);
        for (auto& [var, old] : saved_)
            old ? ::setenv(var.c_str(), old->c_str(), 1) : ::unsetenv(var.c_str());
    }
    std::string slurp(const char* rel) const {
        std::ifstream in(dir_ / rel);
        std::stringstream s;
        s << in.rdbuf();
        return in ? s.str() : "<missing>";
    }
    // Every file under the folder with its content and time.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot() const {
        std::map<std::string, std::pair<std::string, fs::file_time_type>> all;
        for (auto& e : fs::recursive_directory_iterator(dir_))
            if (e.is_regular_file()) {
                auto rel = fs::relative(e.path(), dir_).string();
                all[rel] = {slurp(rel.c_str()), e.last_write_time()};
            }
        return all;
    }
    fs::path dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(FileAssociation, DefaultOnlyWhereTheUserHasNoneAndASecondStartChangesNothing) {
    const Text program = "/opt/墨舟 工具/墨舟编程助手"_gbk, icon = "/opt/墨舟 工具/inkboat.ico"_gbk;
    const std::string others = "[Added Associations]\napplication/javascript=editor.desktop;\n\n"
                               "[Default Applications]\ntext/html=browser.desktop;\n";
    struct Case {
        const char* what;
        const char* user_list;    // the user's mimeapps.list before the start; nullptr: none
        const char* user_default; // the user's JavaScript default after it
    } cases[] = {
        {"no list of the user's", nullptr, "jsfile.desktop;"},
        {"a list without a JavaScript default", "", "jsfile.desktop;"},
        {"the user's own default", "application/javascript=code.desktop\n", "code.desktop"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "config");
        fs::remove_all(dir_ / "data");
        std::string before;
        if (c.user_list) {
            fs::create_directories(dir_ / "config");
            before = others + c.user_list;
            std::ofstream(dir_ / "config/mimeapps.list") << before;
        }
        EXPECT_TRUE(shell_register_file_association(program, "js", icon, false, "js文件"_gbk));

        // The entry with its MIME type, whatever the user's default.
        const std::string entry = slurp("data/applications/jsfile.desktop");
        for (const char* line :
             {"Exec=\"/opt/墨舟 工具/墨舟编程助手\" %f\n", "MimeType=application/javascript;\n",
              "Icon=/opt/墨舟 工具/inkboat.ico\n", "Name=js文件\n"})
            EXPECT_NE(entry.find(line), std::string::npos) << line << entry;
        using namespace registry;
        EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, ".js\\").value_or(""), "jsfile");
        EXPECT_EQ(read_value(HKEY_CLASSES_ROOT, "jsfile\\shell\\open\\command\\").value_or(""),
                  program + " \"%1\"");

        const std::string list = slurp("config/mimeapps.list");
        if (std::string(c.user_default) == "code.desktop") {
            EXPECT_EQ(list, before) << "the user's own list stays as it was";
        } else {
            EXPECT_NE(list.find("[Default Applications]\n"), std::string::npos) << list;
            EXPECT_NE(list.find("application/javascript=jsfile.desktop;\n"), std::string::npos) << list;
            if (c.user_list) {
                EXPECT_NE(list.find("text/html=browser.desktop;"), std::string::npos) << list;
                EXPECT_NE(list.find("[Added Associations]\napplication/javascript=editor.desktop;"),
                          std::string::npos)
                    << list;
            }
        }

        // A second start: every row holds its value, so no file is written.
        const auto files = snapshot();
        EXPECT_TRUE(shell_register_file_association(program, "js", icon, false, "js文件"_gbk));
        EXPECT_EQ(snapshot(), files);
    }
}

TEST_F(FileAssociation, ClearingTheUserChoiceLeavesTheClassDefault) {
    fs::create_directories(dir_ / "config");
    std::ofstream(dir_ / "config/mimeapps.list")
        << "[Default Applications]\napplication/javascript=code.desktop;\n";
    const Text program = "/opt/p", icon = "/opt/inkboat.ico";
    EXPECT_TRUE(shell_register_file_association(program, "js", icon, true, "js文件"_gbk));
    EXPECT_EQ(slurp("config/mimeapps.list").find("code.desktop"), std::string::npos);
    EXPECT_EQ(registry::read_value(registry::HKEY_CLASSES_ROOT, ".js\\").value_or(""), "jsfile");
    // An unknown extension cannot be written.
    EXPECT_FALSE(shell_register_file_association(program, "zzz", icon, false, "zzz"));
}

} // namespace
