// Process heap: GetProcessHeap / HeapAlloc / HeapReAlloc / HeapFree stand-ins.
#pragma once
#include <cstddef>
#include <cstdint>

using HANDLE = std::uintptr_t;
constexpr unsigned HEAP_ZERO_MEMORY = 0x00000008;

HANDLE GetProcessHeap();
// Returns nullptr on failure; HEAP_ZERO_MEMORY zeroes the new block (and, for HeapReAlloc, the grown tail).
void* HeapAlloc(HANDLE heap, unsigned flags, std::size_t bytes);
void* HeapReAlloc(HANDLE heap, unsigned flags, void* mem, std::size_t bytes);
bool HeapFree(HANDLE heap, unsigned flags, void* mem);
// Size of a block from HeapAlloc/HeapReAlloc, or (size_t)-1 for a null pointer.
std::size_t HeapSize(HANDLE heap, unsigned flags, const void* mem);
