// VirtualAlloc / VirtualFree and LoadLibraryA / GetProcAddress stand-ins for images of 32-bit
// code. Memory comes from mmap below 4 GiB, so a 32-bit address names it; there are no Windows
// DLLs, so modules are the ones registered in our own table with their exports. Nothing throws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace memory {

using DWORD = std::uint32_t;
using BOOL = int;
using HMODULE = std::uint32_t; // 0 = none
using FARPROC = std::uint32_t; // a 32-bit address, 0 = none

constexpr DWORD MEM_COMMIT = 0x1000, MEM_RESERVE = 0x2000, MEM_RELEASE = 0x8000;
constexpr DWORD PAGE_READWRITE = 0x04, PAGE_EXECUTE_READWRITE = 0x40;

// `address` 0: anywhere below 4 GiB; else exactly there (fails when taken or too high).
// Returns the 32-bit address of zeroed pages, 0 on failure.
std::uint32_t VirtualAlloc(std::uint32_t address, std::size_t size, DWORD type, DWORD protect);
// MEM_RELEASE with size 0 of an address VirtualAlloc returned.
BOOL VirtualFree(std::uint32_t address, std::size_t size, DWORD type);
// The memory at a 32-bit address.
inline std::uint8_t* at(std::uint32_t address) {
    return reinterpret_cast<std::uint8_t*>(std::uintptr_t(address));
}

// Our module table: a name (compared without ASCII case) with its exports.
struct Export {
    std::string name;          // empty: by ordinal only
    std::uint16_t ordinal = 0; // 0: by name only
    FARPROC address = 0;
};
// Adds or replaces a module; its handle.
HMODULE register_module(const std::string& name, std::vector<Export> exports);
void unregister_module(const std::string& name);

HMODULE LoadLibraryA(const char* name);
// `name` below 0x10000 (as an address) is an ordinal, as Windows takes it.
FARPROC GetProcAddress(HMODULE module, const char* name);

} // namespace memory
