// The program's main window for the page tests: its template from the source tree, the pages a
// test binary registers, loaded offscreen.
#pragma once
#include "ui/runtime.h"

#include <fstream>
#include <sstream>
#include <string>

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

} // namespace main_window_test
