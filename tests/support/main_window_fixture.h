// The program's main window for the page tests: its template from the source tree, the pages a
// test binary registers, loaded offscreen; and the message boxes the pages show.
#pragma once
#include "ui/runtime.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace main_window_test {

// The main window's template as shipped, read once.
inline const std::string& main_window_template() {
    static const std::string base = [] {
        std::ifstream in(TOOLBOX_SOURCE_DIR "/src/data/ui/main_window.json", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return base;
}

// Registers the template and the pages of `register_pages`, then loads the window, unless
// `loaded_control` names a control that is there already (another suite of the binary loaded it).
inline void load_main_window(void (*register_pages)(), const char* loaded_control = nullptr) {
    ui::register_fragment("main", main_window_template());
    register_pages();
    if (!loaded_control || !ui::ctl(loaded_control).valid()) ui::load_window("main");
}

// A message box as a page showed it: GBK text and title, and its flags.
struct ShownBox {
    Text text, title;
    int flags = 0;
};

// Answers every message box with *answer (IDOK without one), keeping each in `into`, until the
// answerer is set again.
inline void record_message_boxes(std::vector<ShownBox>& into, const int* answer = nullptr) {
    ui::set_message_box_answerer([&into, answer](const Text& text, const Text& title, int flags) {
        into.push_back({text, title, flags});
        return answer ? *answer : ui::IDOK;
    });
}

} // namespace main_window_test
