// Large byte buffers kept for reuse: the next subject of about the same size gets the pages of the
// last one, already mapped, instead of new pages the system has to fault in and clear.
#pragma once
#include <cstddef>
#include <memory>

namespace vbscript {

struct BufferReturn {
    std::size_t capacity = 0;
    void operator()(char* p) const;
};
using Buffer = std::unique_ptr<char[], BufferReturn>;

// At least `bytes` bytes, uninitialised.
Buffer take_buffer(std::size_t bytes);

} // namespace vbscript
