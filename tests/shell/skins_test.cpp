// Skins: the index range, and the engine calls made through a stand-in engine image.
#include "platform/call32/call32.h"
#include "platform/memory/memory.h"
#include "shell/globals.h"
#include "shell/pe_image.h"
#include "shell/skins.h"

#include <gtest/gtest.h>

namespace {

class Skins : public ::testing::Test {
  protected:
    void SetUp() override {
        shell::g_memory_dll_loader = std::make_unique<MemoryDllLoader>();
        shell::g_skin_set_aero = 0;
        memory::register_module("host.dll", {{"tick", 0, 0x1234}, {"", 7, 0x5678}});
    }
    void TearDown() override {
        shell::g_memory_dll_loader.reset();
        shell_set_skin_engine_image({});
        memory::unregister_module("host.dll");
    }
    static std::uint32_t word(std::uint32_t address) {
        std::uint32_t v;
        std::memcpy(&v, memory::at(address), 4);
        return v;
    }
};

TEST_F(Skins, WithoutTheEngineNothingIsApplied) {
    EXPECT_EQ(shell_skin_size(16), 15978u);
    EXPECT_EQ(shell_skin_size(1), 7105u);
    EXPECT_EQ(shell_skin_size(38), 7122u);
    for (int index : {0, 39, -1, 16}) {
        apply_skin_by_index(index);
        EXPECT_EQ(shell::g_memory_dll_loader->module_base(), 0u) << index;
        EXPECT_EQ(shell::g_skin_set_aero, 0u) << index;
    }
}

TEST_F(Skins, EngineGetsTheSkinBytesTheirLengthAnEmptyTextAndAero) {
    if (!call32::available()) GTEST_SKIP() << "this kernel does not run 32-bit code";
    DllSpec spec;
    spec.skin_exports = true;
    shell_set_skin_engine_image(build_dll(spec));
    const ByteSet skin = {'.', 'S', 'H', 'E', 1, 2, 3};
    apply_skin(skin);
    const std::uint32_t base = shell::g_memory_dll_loader->module_base();
    ASSERT_NE(base, 0u);
    EXPECT_EQ(shell::g_skin_set_aero, base + 0x10a0);
    const std::uint32_t args = base + kSkinArgs;
    ASSERT_NE(word(args), 0u);
    EXPECT_EQ(std::memcmp(memory::at(word(args)), skin.data(), skin.size()), 0) << "the skin's bytes";
    EXPECT_EQ(word(args + 4), skin.size());
    EXPECT_EQ(*memory::at(word(args + 8)), 0) << "an empty text";
    EXPECT_EQ(word(args + 12) | word(args + 16) | word(args + 20), 0u);
    EXPECT_EQ(word(base + kSkinAero), 0u) << "no aero without asking";
    apply_skin(skin, 1);
    EXPECT_EQ(word(shell::g_memory_dll_loader->module_base() + kSkinAero), 1u) << "SkinH_SetAero got 1";
}

} // namespace
