// Stand-ins for classes the shell's globals hold that no subsystem defines yet; replace the
// type in globals.h/globals.cpp with the real class when it is wired in.
#pragma once
#include <cstdint>

namespace shell_placeholder {

// Its destroy method unloads the skin engine image.
struct MemoryDllLoader {
    std::uintptr_t module_base = 0;
};

// A node of the platform's data-structures library (node-creation / node-release operations),
// the common-pattern tree's hint store.
struct TreeNode {};

} // namespace shell_placeholder
