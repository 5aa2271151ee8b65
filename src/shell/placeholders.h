// Stand-ins for classes the shell's globals hold that no subsystem defines yet; replace the
// type in globals.h/globals.cpp with the real class when it is wired in.
#pragma once
namespace shell_placeholder {

// A node of the platform's data-structures library (node-creation / node-release operations),
// the common-pattern tree's hint store.
struct TreeNode {};

} // namespace shell_placeholder
