#include "platform/memory/memory.h"

#include <map>
#include <mutex>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

namespace memory {
namespace {

std::mutex g_mutex;
std::map<std::uint32_t, std::size_t> g_blocks; // address -> mapped size
struct Module {
    std::string name;
    std::vector<Export> exports;
};
std::vector<Module> g_modules; // handle = index + 1

std::size_t page_round(std::size_t n) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

int prot_of(DWORD protect) {
    if (protect == PAGE_EXECUTE_READWRITE) return PROT_READ | PROT_WRITE | PROT_EXEC;
    if (protect == PAGE_READWRITE) return PROT_READ | PROT_WRITE;
    return -1;
}

} // namespace

std::uint32_t VirtualAlloc(std::uint32_t address, std::size_t size, DWORD type, DWORD protect) {
    const int prot = prot_of(protect);
    if (size == 0 || prot < 0 || (type & MEM_COMMIT) == 0 || size > 0x80000000u) return 0;
    const std::size_t len = page_round(size);
    void* p = MAP_FAILED;
    if (address != 0) {
        if (address % std::size_t(::sysconf(_SC_PAGESIZE)) != 0 ||
            std::uint64_t(address) + len > 0x100000000ull)
            return 0;
        p = ::mmap(reinterpret_cast<void*>(std::uintptr_t(address)), len, prot,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (p != MAP_FAILED &&
            p != reinterpret_cast<void*>(std::uintptr_t(address))) { // old kernels ignore it
            ::munmap(p, len);
            return 0;
        }
    } else {
        p = ::mmap(nullptr, len, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    }
    if (p == MAP_FAILED) return 0;
    if (std::uintptr_t(p) + len > 0x100000000ull) {
        ::munmap(p, len);
        return 0;
    }
    std::lock_guard lock(g_mutex);
    g_blocks[std::uint32_t(std::uintptr_t(p))] = len;
    return std::uint32_t(std::uintptr_t(p));
}

BOOL VirtualFree(std::uint32_t address, std::size_t size, DWORD type) {
    if (type != MEM_RELEASE || size != 0) return 0;
    std::lock_guard lock(g_mutex);
    auto it = g_blocks.find(address);
    if (it == g_blocks.end()) return 0;
    ::munmap(at(address), it->second);
    g_blocks.erase(it);
    return 1;
}

HMODULE register_module(const std::string& name, std::vector<Export> exports) {
    std::lock_guard lock(g_mutex);
    for (std::size_t i = 0; i < g_modules.size(); ++i)
        if (::strcasecmp(g_modules[i].name.c_str(), name.c_str()) == 0) {
            g_modules[i].exports = std::move(exports);
            return HMODULE(i + 1);
        }
    g_modules.push_back({name, std::move(exports)});
    return HMODULE(g_modules.size());
}

void unregister_module(const std::string& name) {
    std::lock_guard lock(g_mutex);
    for (auto& m : g_modules)
        if (::strcasecmp(m.name.c_str(), name.c_str()) == 0) {
            m.name.clear(); // keeps the other handles
            m.exports.clear();
        }
}

HMODULE LoadLibraryA(const char* name) {
    if (!name || !*name) return 0;
    std::lock_guard lock(g_mutex);
    for (std::size_t i = 0; i < g_modules.size(); ++i)
        if (!g_modules[i].name.empty() && ::strcasecmp(g_modules[i].name.c_str(), name) == 0)
            return HMODULE(i + 1);
    return 0;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    std::lock_guard lock(g_mutex);
    if (module == 0 || module > g_modules.size() || !name) return 0;
    const Module& m = g_modules[module - 1];
    const std::uintptr_t as_number = reinterpret_cast<std::uintptr_t>(name);
    for (const Export& e : m.exports) {
        if (as_number < 0x10000) {
            if (e.ordinal != 0 && e.ordinal == as_number) return e.address;
        } else if (!e.name.empty() && e.name == name) {
            return e.address;
        }
    }
    return 0;
}

} // namespace memory
