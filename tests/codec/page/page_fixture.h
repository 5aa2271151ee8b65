// The main window with the codec pages, loaded once offscreen for the page tests.
#pragma once
#include "codec/page/register.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace codec_page_test {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The JavaScript page's call box, in case its own fragment is not linked in here.
inline const char* kJsCallBox = R"({"elements": [
  {"type": "edit", "name": "编辑框_函数编辑", "parent": "选择夹_主控制", "page": 0, "x": 3, "y": 430, "w": 500, "h": 22}
]})";

class PageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool loaded = false;
        if (loaded) return;
        loaded = true;
        static const std::string base = read_file(TOOLBOX_SOURCE_DIR "/src/data/ui/main_window.json");
        ui::register_fragment("main", base);
        ui::register_fragment("main", kJsCallBox);
        register_codec_page();
        ui::load_window("main");
    }
};

} // namespace codec_page_test
