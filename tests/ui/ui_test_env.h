// Creates the UI runtime once for a test binary (offscreen unless a display is given).
#pragma once
#include "ui/runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ui_test {

class UiEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "ui_test";
        static char* argv[] = {name, nullptr};
        ui::init(argc, argv);
    }
};

inline const bool registered = (::testing::AddGlobalTestEnvironment(new UiEnvironment), true);

// Pumps messages until `cond` holds. The bound only keeps a broken run from hanging: a busy
// machine may need far longer than an idle one.
template <class Cond> bool pump_until(Cond cond) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= give_up) return false;
        ui::process_pending_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ui_test
