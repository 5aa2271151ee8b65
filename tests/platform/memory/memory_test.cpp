// Memory below 4 GiB and our own module table.
#include "platform/memory/memory.h"

#include <gtest/gtest.h>

namespace {

using namespace memory;

TEST(Memory, BlocksLieBelow4GiBAndAreFreedOnce) {
    std::uint32_t a = VirtualAlloc(0, 10000, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(at(a)[9999], 0) << "zeroed";
    at(a)[9999] = 1;
    std::uint32_t fixed = VirtualAlloc(0x20000000, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    EXPECT_EQ(fixed, 0x20000000u);
    EXPECT_EQ(VirtualAlloc(0x20000000, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), 0u) << "taken";
    EXPECT_EQ(VirtualAlloc(0x20000001, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), 0u) << "not a page";
    EXPECT_EQ(VirtualAlloc(0xFFFFF000, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), 0u) << "past 4 GiB";
    EXPECT_EQ(VirtualAlloc(0, 0, MEM_COMMIT, PAGE_READWRITE), 0u);
    EXPECT_TRUE(VirtualFree(a, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(a, 0, MEM_RELEASE)) << "already freed";
    EXPECT_TRUE(VirtualFree(fixed, 0, MEM_RELEASE));
}

TEST(Memory, ModulesResolveByNameAndOrdinal) {
    HMODULE m = register_module("Skin.dll", {{"Attach", 3, 0x1000}, {"", 9, 0x2000}});
    EXPECT_EQ(LoadLibraryA("SKIN.DLL"), m);
    EXPECT_EQ(LoadLibraryA("other.dll"), 0u);
    EXPECT_EQ(GetProcAddress(m, "Attach"), 0x1000u);
    EXPECT_EQ(GetProcAddress(m, "attach"), 0u) << "names are case-sensitive";
    EXPECT_EQ(GetProcAddress(m, reinterpret_cast<const char*>(3)), 0x1000u);
    EXPECT_EQ(GetProcAddress(m, reinterpret_cast<const char*>(9)), 0x2000u);
    EXPECT_EQ(GetProcAddress(m, reinterpret_cast<const char*>(4)), 0u);
    unregister_module("skin.dll");
    EXPECT_EQ(LoadLibraryA("Skin.dll"), 0u);
}

} // namespace
