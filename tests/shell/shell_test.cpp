// Globals, self-update steps and the command line, without the UI.
#include "platform/codepage.h"
#include "platform/files.h"
#include "shell/globals.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

TEST(Globals, CreatedInOrderAndEachReleasedOnceLoaderLast) {
    std::vector<std::string> made, freed;
    shell::set_global_observers([&](const char* n) { made.push_back(n); },
                                [&](const char* n) { freed.push_back(n); });
    shell::init_globals();
    const std::vector<std::string> expect_made = {
        "g_js_word_list",       "g_api_decl_formatter", "g_api_catalogue",
        "g_regex_tree_node",    "g_json_parser",        "g_api_decl_lines",
        "g_api_decl_names",     "g_api_decl_records",   "g_spy_window_list",
        "g_script_engine",      "g_json_engine",        "g_json_path",
        "g_captcha_recognizer", "g_js_procedure_names", "g_js_procedure_arg_counts",
        "g_memory_dll_loader"};
    EXPECT_EQ(made, expect_made);
    EXPECT_TRUE(shell::g_script_engine && shell::g_json_engine && shell::g_memory_dll_loader);
    EXPECT_EQ(shell::g_regex_found_position, -1);
    EXPECT_EQ(&regex_tree_hints(), g_regex_tree_node.get()) << "the regex page's hint store is the shell's node";

    shell::g_current_version = "2.4";
    shell::g_js_word_list.append({"for"});
    shell::g_api_catalogue.push_back("line");
    shell::free_globals();
    shell::free_globals(); // a second run frees nothing again
    std::map<std::string, int> times;
    for (auto& n : freed)
        ++times[n];
    for (auto& [n, k] : times)
        EXPECT_EQ(k, 1) << n;
    for (auto& n : expect_made)
        EXPECT_EQ(times[n], 1) << n << " made but not freed";
    ASSERT_FALSE(freed.empty());
    EXPECT_EQ(freed.back(), "g_memory_dll_loader");
    EXPECT_EQ(freed.front(), "g_cipher_script") << "declaration order";
    EXPECT_FALSE(shell::g_script_engine);
    EXPECT_TRUE(g_js_word_list.words()->empty()) << "the subsystem's own object was released";
    EXPECT_TRUE(g_api_catalogue.empty());
    EXPECT_TRUE(shell::g_current_version.empty());
    shell::set_global_observers(nullptr, nullptr);
}

TEST(Startup, ProcessHeapIsSetByItsInitialiser) {
    g_process_heap = 0;
    EXPECT_EQ(init_process_heap(), 0);
    EXPECT_EQ(g_process_heap, GetProcessHeap());
    EXPECT_EQ(shell_module_init(), 0);
}

class SelfUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("shell_update_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    Text dir() const { return files::from_native(dir_.string()); }
    void put(const Text& name, const std::string& body) { files::write_file(dir() + "/" + name, body); }
    std::string get(const Text& name) {
        auto b = files::read_file(dir() + "/" + name);
        return b ? to_text(*b) : "<missing>";
    }
    std::filesystem::path dir_;
};

TEST_F(SelfUpdate, NewVersionTakesTheProductName) {
    const Text product = shell_product_file_name();
    put(product, "old");
    put("Kelvarin", "new");
    shell_finish_self_update(dir(), "Kelvarin");
    EXPECT_EQ(get(product), "new");
    EXPECT_EQ(get("Kelvarin"), "<missing>");
}

TEST_F(SelfUpdate, RunningUnderTheProductNameChangesNothing) {
    const Text product = shell_product_file_name();
    put(product, "me");
    shell_finish_self_update(dir(), product);
    EXPECT_EQ(get(product), "me") << "the running program must not delete itself";
}

TEST_F(SelfUpdate, OtherNameWithoutProductFileIsRenamed) {
    put("copy", "me");
    shell_finish_self_update(dir(), "copy");
    EXPECT_EQ(get(shell_product_file_name()), "me");
}

TEST(CommandLine, QuotedArgumentsArriveWholeWithoutQuotes) {
    struct Case {
        const char* line;
        std::vector<Text> args;
    } cases[] = {
        {"prog", {}},
        {"prog a.js", {"a.js"}},
        {"prog \"/tmp/my script.js\" second", {"/tmp/my script.js", "second"}},
        {"\"/opt/a b/prog\"   x  ", {"x"}},
        {"prog \"\"", {""}},
    };
    for (auto& c : cases)
        EXPECT_EQ(shell_split_command_line(c.line), c.args) << c.line;

    std::string quoted = "\"/tmp/脚本 1.js\"";
    char p0[] = "prog";
    char* argv[] = {p0, quoted.data(), nullptr};
    EXPECT_EQ(shell_command_line_args(2, argv), (std::vector<Text>{"/tmp/脚本 1.js"_gbk}));
}

} // namespace
