// The JavaScript page's window fragments against every other fragment of the main window: an element
// defined twice under one name is merged into one, and the page loses its own (its label vanished).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Names of the elements a fragment defines (those that carry a type), in UTF-8.
std::set<std::string> defined_names(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    static const std::regex def(R"re(\{\s*"type"\s*:\s*"[^"]*"\s*,\s*"name"\s*:\s*"([^"]+)")re");
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), def), end; it != end; ++it)
        names.insert((*it)[1].str());
    return names;
}

TEST(JsFragmentTest, PageElementNamesAreTheirOwn) {
    const fs::path src = TOOLBOX_SOURCE_DIR "/src";
    const fs::path own[] = {src / "script/page/js_page.json", src / "script/page/js_tools.json"};
    std::map<std::string, fs::path> ours;
    for (const auto& f : own)
        for (const auto& n : defined_names(f))
            ours.emplace(n, f);
    ASSERT_FALSE(ours.empty());
    // The shared file dialog is one element that every page uses.
    ours.erase("通用对话框1");

    const std::set<fs::path> skip = {fs::canonical(own[0]), fs::canonical(own[1])};
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (entry.path().extension() != ".json" || skip.count(fs::canonical(entry.path()))) continue;
        for (const auto& n : defined_names(entry.path()))
            EXPECT_EQ(ours.count(n), 0u) << n << " is defined in " << ours[n] << " and " << entry.path();
    }
}

} // namespace
