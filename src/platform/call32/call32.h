// Calls into 32-bit x86 code mapped below 4 GiB from this 64-bit process: a call gate switches
// to the 32-bit code segment (selector 0x23, DS/ES 0x2b) on a stack below 4 GiB, calls the
// address with the arguments as 32-bit words on that stack (the standard Windows convention:
// the callee pops them; a C-convention callee works as well), and switches back. The
// 32-bit code must not use FS (there is no thread block) nor call out of the image.
// Valgrind cannot run it. Nothing throws.
#pragma once
#include <cstdint>
#include <initializer_list>

namespace call32 {

// Whether this machine runs 32-bit code through the gate (tried once in a child process, so a
// kernel without 32-bit support costs nothing but the answer false).
bool available();
// The callee's EAX; 0 when the gate is not available. At most ten arguments are passed.
std::uint32_t call(std::uint32_t address, std::initializer_list<std::uint32_t> args);

} // namespace call32
