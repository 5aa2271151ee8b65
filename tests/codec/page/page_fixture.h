// The main window with the codec pages, loaded once offscreen for the page tests.
#pragma once
#include "codec/page/register.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace codec_page_test {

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
        main_window_test::load_main_window([] {
            ui::register_fragment("main", kJsCallBox);
            register_codec_page();
        });
    }
};

} // namespace codec_page_test
