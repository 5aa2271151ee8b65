/*
 * Runs numbered tasks from two threads at once and takes large buffers in turn, checking what
 * comes back. Each task has its own atomic counter, and one shared flag records a slot out of
 * range; both are read after run_tasks returns. The buffer check compares addresses, so it hangs
 * on which buffer is given back before the next is taken.
 */
#include "platform/regexp/buffers.h"
#include "platform/regexp/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using vbscript::run_tasks;

namespace {

// Every task runs once, on a slot below the thread count, also while a second caller runs tasks
// of its own at the same time.
TEST(RunTasks, EveryTaskOnceFromTwoCallersAtOnce) {
    const unsigned threads = vbscript::worker_threads();
    auto check = [&](std::size_t count) {
        std::vector<std::atomic<int>> runs(count);
        std::atomic<bool> bad_slot{false};
        run_tasks(count, threads, [&](std::size_t k, unsigned slot) {
            runs[k].fetch_add(1);
            if (slot >= threads) bad_slot = true;
        });
        for (std::size_t k = 0; k < count; ++k)
            if (runs[k].load() != 1) return false;
        return !bad_slot;
    };
    for (std::size_t count : {0u, 1u, 3u, 1000u})
        EXPECT_TRUE(check(count)) << count << " tasks";
    bool other = true;
    std::thread t([&] {
        for (int i = 0; i < 50; ++i)
            other = check(200) && other;
    });
    bool mine = true;
    for (int i = 0; i < 50; ++i)
        mine = check(200) && mine;
    // The join comes before other is read, since the thread writes that plain bool without a lock.
    t.join();
    EXPECT_TRUE(mine);
    EXPECT_TRUE(other);
}

TEST(Buffers, AReturnedLargeBufferServesTheNextOfAboutItsSize) {
    char* first = nullptr;
    {
        auto b = vbscript::take_buffer(std::size_t(3) << 20);
        first = b.get();
        b[0] = 'x';
    }
    auto again = vbscript::take_buffer(std::size_t(2) << 20);
    EXPECT_EQ(again.get(), first);
    // again still holds the first buffer here.
    auto other = vbscript::take_buffer(std::size_t(2) << 20);
    EXPECT_NE(other.get(), first);
}

} // namespace
