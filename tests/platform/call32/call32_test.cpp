// The call gate runs 32-bit code mapped below 4 GiB.
#include "platform/call32/call32.h"
#include "platform/memory/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::uint32_t place(const std::vector<std::uint8_t>& code) {
    std::uint32_t at = memory::VirtualAlloc(0, code.size(), memory::MEM_COMMIT | memory::MEM_RESERVE,
                                            memory::PAGE_EXECUTE_READWRITE);
    if (at) std::memcpy(memory::at(at), code.data(), code.size());
    return at;
}

TEST(Call32, ArgumentsAndResultsCrossTheGate) {
    if (!call32::available()) GTEST_SKIP() << "this kernel does not run 32-bit code";
    // stdcall add(a, b): mov eax,[esp+4]; add eax,[esp+8]; ret 8
    std::uint32_t add = place({0x8b, 0x44, 0x24, 0x04, 0x03, 0x44, 0x24, 0x08, 0xc2, 0x08, 0x00});
    // cdecl tenth(...): mov eax,[esp+40]; ret
    std::uint32_t tenth = place({0x8b, 0x44, 0x24, 0x28, 0xc3});
    // Clobbers every register a 32-bit callee may touch: ebx, esi, edi, ebp; ret
    std::uint32_t clobber =
        place({0x31, 0xdb, 0x31, 0xf6, 0x31, 0xff, 0x31, 0xed, 0xb8, 0xff, 0xff, 0xff, 0xff, 0xc3});
    ASSERT_TRUE(add && tenth && clobber);
    EXPECT_EQ(call32::call(add, {40, 2}), 42u);
    EXPECT_EQ(call32::call(add, {0xffffffffu, 2}), 1u) << "32-bit wrap-around";
    EXPECT_EQ(call32::call(tenth, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 10u);
    EXPECT_EQ(call32::call(tenth, {1, 2}), 0u) << "missing arguments are 0";
    volatile std::uint64_t kept = 0x1122334455667788ull;
    EXPECT_EQ(call32::call(clobber, {}), 0xffffffffu);
    EXPECT_EQ(kept, 0x1122334455667788ull);
    for (std::uint32_t a : {add, tenth, clobber})
        memory::VirtualFree(a, 0, memory::MEM_RELEASE);
}

} // namespace
