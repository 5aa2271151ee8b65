// MemoryDllLoader on a small PE32 DLL built here: two sections, exports by name and ordinal,
// imports by name and ordinal, HIGHLOW relocations and an entry point that records its call.
#include "platform/call32/call32.h"
#include "platform/memory/memory.h"
#include "shell/memory_dll_loader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct DllSpec {
    std::uint32_t image_base = 0x10000000;
    std::uint16_t characteristics = 0x2102; // DLL, 32-bit, executable
    std::uint8_t attach_result = 1;
    bool with_imports = true;
};

// RVAs of the image's pieces.
constexpr std::uint32_t kVar = 0x2000, kExports = 0x2010, kImports = 0x2080, kIat = 0x20d0, kRelocs = 0x2100;

ByteSet build_dll(const DllSpec& spec) {
    ByteSet f(0x600, 0);
    auto w16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&f[at], &v, 2); };
    auto w32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
    auto bytes = [&](std::size_t at, std::initializer_list<std::uint8_t> b) {
        for (auto x : b)
            f[at++] = x;
    };
    auto text = [&](std::size_t at, const char* s) { std::memcpy(&f[at], s, std::strlen(s) + 1); };
    const std::uint32_t va = spec.image_base;
    // Headers.
    f[0] = 'M', f[1] = 'Z';
    w32(60, 64);
    std::memcpy(&f[64], "PE\0\0", 4);
    w16(68, 0x14c); // i386
    w16(70, 2);     // sections
    w16(84, 224);   // optional header size
    w16(86, spec.characteristics);
    const std::size_t opt = 88;
    w16(opt, 0x10b);
    w32(opt + 16, 0x1000); // entry point
    w32(opt + 28, spec.image_base);
    w32(opt + 32, 0x1000); // section alignment
    w32(opt + 36, 0x200);  // file alignment
    w32(opt + 56, 0x3000); // size of image
    w32(opt + 60, 0x200);  // size of headers
    w32(opt + 92, 16);
    w32(opt + 96 + 0, kExports), w32(opt + 96 + 4, 40);
    if (spec.with_imports) w32(opt + 96 + 8, kImports), w32(opt + 96 + 12, 40);
    w32(opt + 96 + 40, kRelocs), w32(opt + 96 + 44, 16);
    const std::size_t sec = 64 + 248;
    text(sec, ".text");
    w32(sec + 8, 0x100), w32(sec + 12, 0x1000), w32(sec + 16, 0x200), w32(sec + 20, 0x200);
    text(sec + 40, ".data");
    w32(sec + 48, 0x200), w32(sec + 52, 0x2000), w32(sec + 56, 0x200), w32(sec + 60, 0x400);
    // .text at file 0x200 = RVA 0x1000.
    auto code = [&](std::uint32_t rva) { return 0x200 + (rva - 0x1000); };
    bytes(code(0x1000), {0x8b, 0x44, 0x24, 0x08, 0xa3}); // DllMain: mov eax,[esp+8]; mov [var],eax
    w32(code(0x1005), va + kVar);
    bytes(code(0x1009), {0xb8, spec.attach_result, 0, 0, 0, 0xc2, 0x0c, 0x00}); // mov eax,n; ret 12
    bytes(code(0x1020), {0xa1});                                                // get_reason: mov eax,[var]
    w32(code(0x1021), va + kVar);
    bytes(code(0x1025), {0xc3});
    bytes(code(0x1030), {0x8b, 0x44, 0x24, 0x04, 0x03, 0x44, 0x24, 0x08, 0xc2, 0x08, 0x00}); // add
    bytes(code(0x1040), {0xa1});                                                             // iat0
    w32(code(0x1041), va + kIat);
    bytes(code(0x1045), {0xc3});
    // .data at file 0x400 = RVA 0x2000.
    auto data = [&](std::uint32_t rva) { return 0x400 + (rva - 0x2000); };
    w32(data(kExports) + 16, 1); // ordinal base
    w32(data(kExports) + 20, 3); // functions
    w32(data(kExports) + 24, 2); // names
    w32(data(kExports) + 28, 0x2040), w32(data(kExports) + 32, 0x2050), w32(data(kExports) + 36, 0x2058);
    w32(data(0x2040), 0x1020), w32(data(0x2044), 0x1030), w32(data(0x2048), 0x1040);
    w32(data(0x2050), 0x2060), w32(data(0x2054), 0x2068);
    w16(data(0x2058), 1), w16(data(0x205a), 0);
    text(data(0x2060), "add");
    text(data(0x2068), "get_reason");
    w32(data(kImports) + 12, 0x20c0), w32(data(kImports) + 16, kIat);
    text(data(0x20c0), "host.dll");
    w32(data(kIat), 0x20e0), w32(data(kIat) + 4, 0x80000007u);
    text(data(0x20e2), "tick");
    w32(data(kRelocs), 0x1000), w32(data(kRelocs) + 4, 16);
    w16(data(kRelocs) + 8, 0x3005), w16(data(kRelocs) + 10, 0x3021), w16(data(kRelocs) + 12, 0x3041);
    return f;
}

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
