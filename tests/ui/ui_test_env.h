// Creates the UI runtime once for a test binary (offscreen unless a display is given).
#pragma once
#include "ui/runtime.h"

#include <gtest/gtest.h>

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

} // namespace ui_test
