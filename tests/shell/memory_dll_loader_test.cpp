// MemoryDllLoader on a small PE32 DLL built here: two sections, exports by name and ordinal,
// imports by name and ordinal, HIGHLOW relocations and an entry point that records its call.
#include "platform/call32/call32.h"
#include "platform/memory/memory.h"
#include "shell/memory_dll_loader.h"
#include "shell/pe_image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Loader : public ::testing::Test {
  protected:
    void SetUp() override { memory::register_module("HOST.DLL", {{"tick", 0, 0x1234}, {"", 7, 0x5678}}); }
    void TearDown() override { memory::unregister_module("host.dll"); }
    static std::uint32_t word(std::uint32_t address) {
        std::uint32_t v;
        std::memcpy(&v, memory::at(address), 4);
        return v;
    }
};

TEST_F(Loader, MapsRelocatesResolvesAndRunsTheEntryPoint) {
    MemoryDllLoader a, b;
    ASSERT_TRUE(a.load(build_dll({})));
    // b's preferred base is taken by a: it is mapped elsewhere and relocated.
    ASSERT_TRUE(b.load(build_dll({})));
    const std::uint32_t base_a = a.module_base(), base_b = b.module_base();
    EXPECT_EQ(base_a, 0x10000000u) << "the preferred base was free";
    EXPECT_NE(base_b, base_a);
    EXPECT_EQ(a.entry_point(), base_a + 0x1000);
    for (auto [loader, base] : {std::pair{&a, base_a}, std::pair{&b, base_b}}) {
        EXPECT_EQ(word(base + 0x1005), base + kVar) << "relocated word";
        EXPECT_EQ(word(base + kIat), 0x1234u) << "import by name";
        EXPECT_EQ(word(base + kIat + 4), 0x5678u) << "import by ordinal";
        EXPECT_EQ(loader->export_address("get_reason"), base + 0x1020);
        EXPECT_EQ(loader->export_address("add"), base + 0x1030);
        EXPECT_EQ(loader->export_address("Add"), 0u) << "names are case-sensitive";
        EXPECT_EQ(loader->export_address("1"), base + 0x1020) << "ordinal 1 is the first function";
        EXPECT_EQ(loader->export_address("3"), base + 0x1040);
        EXPECT_EQ(loader->export_address("4"), 0u);
        EXPECT_EQ(loader->export_address("0"), 0u) << "below the ordinal base";
        EXPECT_EQ(loader->export_address("01"), 0u) << "not an ordinal's decimal text, and no such name";
        EXPECT_EQ(loader->export_address("missing"), 0u);
    }
    if (call32::available()) {
        EXPECT_EQ(call32::call(b.export_address("get_reason"), {}), 1u) << "DllMain saw DLL_PROCESS_ATTACH";
        EXPECT_EQ(call32::call(b.export_address("add"), {40, 2}), 42u);
        EXPECT_EQ(call32::call(b.export_address("3"), {}), 0x1234u);
    }
    EXPECT_TRUE(b.unload());
    EXPECT_EQ(b.module_base(), 0u);
    EXPECT_EQ(b.export_address("add"), 0u);
    EXPECT_TRUE(b.unload()) << "nothing loaded";
    // A second load replaces the first image.
    ASSERT_TRUE(a.load(build_dll({})));
    EXPECT_EQ(a.module_base(), 0x10000000u) << "the first image was released before mapping";
}

TEST_F(Loader, ResolverComesFirstAndSeesOrdinalsAsText) {
    std::vector<std::string> asked;
    MemoryDllLoader l;
    ASSERT_TRUE(l.load(
        build_dll({}),
        [&](const char* dll, const char* fn, std::uint32_t v) -> std::uint32_t {
            asked.push_back(std::string(dll) + "!" + fn + "/" + std::to_string(v));
            return std::strcmp(fn, "tick") == 0 ? 0x9999u : 0u;
        },
        5));
    EXPECT_EQ(asked, (std::vector<std::string>{"host.dll!tick/5", "host.dll!7/5"}));
    EXPECT_EQ(word(l.module_base() + kIat), 0x9999u);
    EXPECT_EQ(word(l.module_base() + kIat + 4), 0x5678u) << "the table answers what the resolver did not";
}

TEST_F(Loader, ExecutableThatIsNotADllIsMappedWithoutItsEntryPoint) {
    MemoryDllLoader l;
    ASSERT_TRUE(l.load(build_dll({.characteristics = 0x0102})));
    EXPECT_EQ(word(l.module_base() + kVar), 0u) << "entry point not called";
}

TEST_F(Loader, CopiesShareTheImage) {
    MemoryDllLoader a;
    ASSERT_TRUE(a.load(build_dll({.characteristics = 0x0102})));
    const std::uint32_t base = a.module_base();
    {
        MemoryDllLoader copy = a;
        EXPECT_EQ(copy.module_base(), base);
    }
    EXPECT_EQ(a.export_address("add"), base + 0x1030) << "the copy's end left the image mapped";
}

TEST_F(Loader, FailuresLoadNothing) {
    ByteSet good = build_dll({});
    ByteSet short_file(good.begin(), good.begin() + 63);
    ByteSet not_mz = good;
    not_mz[0] = 'X';
    ByteSet not_pe = good;
    not_pe[65] = 'X';
    ByteSet not_executable = build_dll({.characteristics = 0x2100});
    ByteSet raw_outside = good;
    std::uint32_t far = 0x5000;
    std::memcpy(&raw_outside[64 + 248 + 40 + 20], &far, 4);           // .data's raw data beyond the file
    ByteSet headers_only(good.begin(), good.begin() + 64 + 248 + 40); // one section header missing
    ByteSet no_alignment = good;
    std::memset(&no_alignment[88 + 32], 0, 4);
    struct Case {
        const char* what;
        ByteSet image;
        bool register_host = true;
    } cases[] = {
        {"63 bytes", short_file},
        {"no MZ", not_mz},
        {"no PE mark", not_pe},
        {"not executable", not_executable},
        {"raw data outside the file", raw_outside},
        {"section headers cut off", headers_only},
        {"section alignment 0", no_alignment},
        {"unresolved import", good, false},
        {"entry point refuses", build_dll({.attach_result = 0})},
        {"empty", ByteSet()},
    };
    for (auto& c : cases) {
        if (!c.register_host) memory::unregister_module("host.dll");
        if (std::string(c.what) == "entry point refuses" && !call32::available()) continue;
        MemoryDllLoader l;
        EXPECT_FALSE(l.load(c.image)) << c.what;
        EXPECT_EQ(l.module_base(), 0u) << c.what;
        if (!c.register_host) SetUp();
    }
    // Nothing stayed mapped: the preferred base is free again.
    MemoryDllLoader l;
    ASSERT_TRUE(l.load(good));
    EXPECT_EQ(l.module_base(), 0x10000000u);
}

} // namespace
