// A few threads kept for searching and decoding large subjects in parts.
#pragma once
#include <cstddef>
#include <functional>

namespace vbscript {

// How many threads run_tasks uses at most, this one among them.
unsigned worker_threads();

// Runs task(k, slot) for every k in [0, count) on up to `threads` threads, the calling one among
// them, and returns once all have run. Each thread takes the next task as it finishes one, so a
// thread the system holds back holds up only its own task. slot (< threads) tells the threads
// apart. While another caller's tasks run, the caller runs its own alone.
void run_tasks(std::size_t count, unsigned threads, const std::function<void(std::size_t, unsigned)>& task);

} // namespace vbscript
