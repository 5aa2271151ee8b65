// A small PE32 DLL image for the loader and skin tests: two sections, exports by name and
// ordinal, imports by name and ordinal from "host.dll", HIGHLOW relocations and an entry point
// that records the reason it was called with.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct DllSpec {
    std::uint32_t image_base = 0x10000000;
    std::uint16_t characteristics = 0x2102; // DLL, 32-bit, executable
    std::uint8_t attach_result = 1;
    bool with_imports = true;
    bool skin_exports = false; // SkinH_AttachRes and SkinH_SetAero in place of add and get_reason
};

// RVAs of the image's pieces.
constexpr std::uint32_t kSkinArgs = 0x2180, kSkinAero = 0x21a0; // what the skin exports record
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
    std::vector<std::uint16_t> relocs = {0x3005, 0x3021, 0x3041};
    if (spec.skin_exports) {
        // SkinH_AttachRes: stores its six arguments at kSkinArgs; ret 24.
        std::uint32_t at = 0x1050;
        for (std::uint8_t k = 0; k < 6; ++k) {
            bytes(code(at),
                  {0x8b, 0x44, 0x24, std::uint8_t(4 + 4 * k), 0xa3}); // mov eax,[esp+n]; mov [v],eax
            w32(code(at + 5), va + kSkinArgs + 4 * k);
            relocs.push_back(std::uint16_t(0x3000 | (at + 5 - 0x1000)));
            at += 9;
        }
        bytes(code(at), {0x31, 0xc0, 0xc2, 0x18, 0x00});
        // SkinH_SetAero: stores *arg at kSkinAero; ret 4.
        bytes(code(0x10a0), {0x8b, 0x44, 0x24, 0x04, 0x8b, 0x00, 0xa3});
        w32(code(0x10a7), va + kSkinAero);
        relocs.push_back(0x30a7);
        bytes(code(0x10ab), {0xc2, 0x04, 0x00});
        w32(data(0x2040), 0x1050), w32(data(0x2044), 0x10a0);
        text(data(0x2140), "SkinH_AttachRes");
        text(data(0x2160), "SkinH_SetAero");
        w32(data(0x2050), 0x2140), w32(data(0x2054), 0x2160);
        w16(data(0x2058), 0), w16(data(0x205a), 1);
    }
    if (relocs.size() % 2) relocs.push_back(0); // blocks hold whole words
    w32(data(kRelocs), 0x1000), w32(data(kRelocs) + 4, std::uint32_t(8 + 2 * relocs.size()));
    for (std::size_t i = 0; i < relocs.size(); ++i)
        w16(data(kRelocs) + 8 + 2 * i, relocs[i]);
    w32(opt + 96 + 44, std::uint32_t(8 + 2 * relocs.size()));
    return f;
}

} // namespace
