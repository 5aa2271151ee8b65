// Shared by the tree and code-generator page tests: the main window with this subsystem's
// fragments, and the page's start-up thread run as the shell runs it.
#pragma once
#include "regexjson/page/regex_page.h"
#include "regexjson/page/register.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace regex_extra_test {

// Loads the main window unless another suite of this binary has loaded it already.
inline void ensure_main_window() {
    if (ui::window().valid()) return;
    std::ifstream in(TOOLBOX_SOURCE_DIR "/src/data/ui/main_window.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    static const std::string base = s.str();
    ui::register_fragment("main", base);
    register_regexjson_page();
    ui::load_window("main");
}

// Runs the page's start-up thread on a thread of its own, pumping the UI thread until it ends.
inline void run_start_up_thread() {
    std::atomic<bool> done{false};
    ui::start_thread([&] {
        regex_page_init_thread_entry();
        done = true;
    });
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < give_up)
        ui::process_pending_messages();
    ui::process_pending_messages();
}

} // namespace regex_extra_test
