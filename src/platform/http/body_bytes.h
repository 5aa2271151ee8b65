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

} // namespace body_bytes
