// Large response bodies copied into fresh memory. Each page of a new block costs a fault when the
// copy first writes it; faulting a piece in with one call just before copying into it is much
// cheaper, and the piece is still in the cache when the copy arrives. Very large copies have
// their pages faulted in by a few threads at once.
#pragma once
#include "platform/text.h"

#include <cstddef>

namespace body_bytes {

// Makes the whole pages of [p, p + n) present and writable; small ranges are left to the copy.
void prefault(void* p, std::size_t n);
// A byte set holding a copy of n bytes.
ByteSet copy(const void* data, std::size_t n);

// A body read straight into the byte set its reader is handed. The largest piece one read fills:
// the piece is zeroed (the byte set's growth) just before the read overwrites it, while it is
// still in the cache.
constexpr std::size_t kReadPiece = 1024 * 1024;
// Capacity for n bytes in all; false (the byte set as it was) when there is no memory for it.
bool reserve(ByteSet& body, std::size_t n);
// Room for n more bytes at the end of the body, within its capacity when reserved beforehand: its
// size grows by n and the new bytes' pages are faulted in first. null when there is no memory.
std::uint8_t* grow(ByteSet& body, std::size_t n);

} // namespace body_bytes
