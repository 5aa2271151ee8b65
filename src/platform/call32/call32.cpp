#include "platform/call32/call32.h"

#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace call32 {
namespace {

// One page below 2 GiB (absolute 32-bit addressing reaches it from both modes): saved state,
// then the three pieces of gate code; and a 256 KiB stack below 4 GiB for the 32-bit side.
constexpr std::uint32_t kSavedRsp = 0x00, kSavedFn = 0x08, kSavedDs = 0x0c, kSavedEs = 0x10;
constexpr std::uint32_t kEnter64 = 0x100, kCode32 = 0x200, kBack64 = 0x300;
constexpr std::size_t kStackSize = 256 * 1024;

struct Gate {
    std::uint8_t* page = nullptr;
    std::uint8_t* stack = nullptr;
};

std::mutex g_mutex; // one call through the gate at a time: its saved state is shared
Gate g_gate;
bool g_built = false;

void put32(std::uint8_t*& p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
    p += 4;
}
void put(std::uint8_t*& p, std::initializer_list<std::uint8_t> bytes) {
    for (auto b : bytes)
        *p++ = b;
}

bool build_gate() {
    void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    void* stack =
        ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (page == MAP_FAILED || stack == MAP_FAILED) return false;
    auto* base = static_cast<std::uint8_t*>(page);
    const std::uint32_t b = std::uint32_t(std::uintptr_t(base));

    // 64-bit entry, gate(fn = edi, esp = esi).
    std::uint8_t* p = base + kEnter64;
    put(p, {0x53, 0x55, 0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x41, 0x57}); // push rbx rbp r12-r15
    put(p, {0x8c, 0xd8, 0x89, 0x04, 0x25}), put32(p, b + kSavedDs);       // mov eax,ds; mov [ds],eax
    put(p, {0x8c, 0xc0, 0x89, 0x04, 0x25}), put32(p, b + kSavedEs);       // mov eax,es; mov [es],eax
    put(p, {0x48, 0x89, 0x24, 0x25}), put32(p, b + kSavedRsp);            // mov [rsp_],rsp
    put(p, {0x89, 0x3c, 0x25}), put32(p, b + kSavedFn);                   // mov [fn],edi
    put(p, {0x89, 0xf4});                                                 // mov esp,esi
    put(p, {0x6a, 0x23, 0x68}), put32(p, b + kCode32);                    // push 0x23; push code32
    put(p, {0x48, 0xcb});                                                 // retfq

    // 32-bit side.
    p = base + kCode32;
    put(p, {0xb8, 0x2b, 0x00, 0x00, 0x00, 0x8e, 0xd8, 0x8e, 0xc0}); // mov eax,0x2b; mov ds,eax; mov es,eax
    put(p, {0xff, 0x15}), put32(p, b + kSavedFn);                   // call [fn]
    put(p, {0x6a, 0x33, 0x68}), put32(p, b + kBack64);              // push 0x33; push back64
    put(p, {0xcb});                                                 // retf

    // 64-bit again.
    p = base + kBack64;
    put(p, {0x48, 0x8b, 0x24, 0x25}), put32(p, b + kSavedRsp); // mov rsp,[rsp_]
    put(p, {0x89, 0xc0});                                      // mov eax,eax (zero the top half)
    put(p, {0x8b, 0x0c, 0x25}), put32(p, b + kSavedDs);        // mov ecx,[ds]
    put(p, {0x8e, 0xd9});                                      // mov ds,ecx
    put(p, {0x8b, 0x0c, 0x25}), put32(p, b + kSavedEs);        // mov ecx,[es]
    put(p, {0x8e, 0xc1});                                      // mov es,ecx
    put(p, {0x41, 0x5f, 0x41, 0x5e, 0x41, 0x5d, 0x41, 0x5c, 0x5d, 0x5b, 0xc3}); // pops; ret

    g_gate.page = base;
    g_gate.stack = static_cast<std::uint8_t*>(stack);
    return true;
}

bool gate_ready() {
    if (!g_built) {
        g_built = true;
        if (!build_gate()) g_gate = {};
    }
    return g_gate.page != nullptr;
}

std::uint32_t call_locked(std::uint32_t address, std::initializer_list<std::uint32_t> args) {
    std::uint32_t words[10] = {};
    std::size_t n = 0;
    for (auto a : args)
        if (n < 10) words[n++] = a;
    // The arguments at the stack's top, the first lowest; room above for what the callee reads.
    std::uint8_t* esp = g_gate.stack + kStackSize - 64;
    std::memcpy(esp, words, sizeof words);
    using Enter = std::uint32_t (*)(std::uint32_t fn, std::uint32_t esp);
    auto enter = reinterpret_cast<Enter>(g_gate.page + kEnter64);
    return enter(address, std::uint32_t(std::uintptr_t(esp)));
}

} // namespace

bool available() {
    static const bool ok = [] {
        std::lock_guard lock(g_mutex);
        if (!gate_ready()) return false;
        // mov eax, 0x5a17c0de; ret 4
        void* code = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (code == MAP_FAILED) return false;
        const std::uint8_t probe[] = {0xb8, 0xde, 0xc0, 0x17, 0x5a, 0xc2, 0x04, 0x00};
        std::memcpy(code, probe, sizeof probe);
        pid_t pid = ::fork();
        if (pid == 0) {
            std::uint32_t r = call_locked(std::uint32_t(std::uintptr_t(code)), {1});
            ::_exit(r == 0x5a17c0de ? 0 : 1);
        }
        int status = 0;
        bool good =
            pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::munmap(code, 4096);
        return good;
    }();
    return ok;
}

std::uint32_t call(std::uint32_t address, std::initializer_list<std::uint32_t> args) {
    if (!available()) return 0;
    std::lock_guard lock(g_mutex);
    return call_locked(address, args);
}

} // namespace call32
