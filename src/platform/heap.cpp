#include "platform/heap.h"

#include <cstdlib>
#include <cstring>

// Each block carries its size in a header so HeapReAlloc can zero the grown tail.
namespace {
struct alignas(std::max_align_t) Header {
    std::size_t size;
};
Header* header_of(const void* mem) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(mem))) - 1; }
int g_heap_marker;
} // namespace

HANDLE GetProcessHeap() { return reinterpret_cast<HANDLE>(&g_heap_marker); }

void* HeapAlloc(HANDLE heap, unsigned flags, std::size_t bytes) {
    if (!heap) return nullptr;
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
    if (!h) return nullptr;
    h->size = bytes;
    if (flags & HEAP_ZERO_MEMORY) std::memset(h + 1, 0, bytes);
    return h + 1;
}

void* HeapReAlloc(HANDLE heap, unsigned flags, void* mem, std::size_t bytes) {
    if (!heap || !mem) return nullptr;
    std::size_t old = header_of(mem)->size;
    auto* h = static_cast<Header*>(std::realloc(header_of(mem), sizeof(Header) + bytes));
    if (!h) return nullptr;
    h->size = bytes;
    if ((flags & HEAP_ZERO_MEMORY) && bytes > old) std::memset(reinterpret_cast<char*>(h + 1) + old, 0, bytes - old);
    return h + 1;
}

bool HeapFree(HANDLE heap, unsigned, void* mem) {
    if (!heap) return false;
    if (mem) std::free(header_of(mem));
    return true;
}

std::size_t HeapSize(HANDLE, unsigned, const void* mem) { return mem ? header_of(mem)->size : std::size_t(-1); }
