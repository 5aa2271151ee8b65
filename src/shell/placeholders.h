// Stand-ins for the classes of other subsystems that the shell's globals hold. Each has the
// real class's construct step (where it has one) so init_globals keeps its order; replace the
// type in globals.h/globals.cpp with the real class when it is wired in.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <vector>

namespace shell_placeholder {

struct ApiDeclFormatter {};  // method table only, no construct routine
struct CaptchaRecognizer {}; // method table only, no construct routine

struct JsonParser {
    void construct() {}
};

struct JsonDocument {
    void construct() {}
};

// Its construct routine enters the COM apartment and creates the script control.
struct ScriptEngine {
    void construct() {}
};

// Its destroy method unloads the skin engine image.
struct MemoryDllLoader {
    std::uintptr_t module_base = 0;
};

// A node of the platform's data-structures library (node-creation / node-release operations).
struct TreeNode {};

// A record of the declaration builder: texts and nested arrays.
struct DeclBuilderRecord {
    std::vector<Text> texts;
    std::vector<std::vector<Text>> arrays;
};

// A window record of the window finder.
struct SpyWindowRecord {
    std::uintptr_t handle = 0;
    Text class_name;
    Text title;
};

} // namespace shell_placeholder
