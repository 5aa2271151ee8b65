// Shared by the page tests of this subsystem: the main window with its fragments, and the page's
// start-up thread run as the shell runs it.
#pragma once
#include "regexjson/page/regex_page.h"
#include "regexjson/page/register.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"

#include <atomic>
#include <chrono>

namespace regex_extra_test {

// Loads the main window unless another suite of this binary has loaded it already.
inline void ensure_main_window() {
    if (!ui::window().valid()) main_window_test::load_main_window(register_regexjson_page);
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
