#include "platform/regexp/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vbscript {
namespace {

struct Job {
    const std::function<void(std::size_t, unsigned)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    unsigned helpers_wanted = 0, joined = 0, active = 0; // under the pool's mutex
};

void run_job(Job& job, unsigned slot) {
    for (std::size_t k; (k = job.next.fetch_add(1, std::memory_order_relaxed)) < job.count;)
        (*job.task)(k, slot);
}

// The helper threads live as long as the program; they wait for a job and join it while it
// still wants helpers.
class Pool {
  public:
    explicit Pool(unsigned helpers) {
        for (unsigned i = 0; i < helpers; ++i)
            std::thread([this] { serve(); }).detach();
    }

    void run(Job& job) {
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
            wake_.notify_all();
        }
        run_job(job, 0);
        std::unique_lock lock(mutex_);
        job_ = nullptr; // no one joins any more; wait for those who did
        done_.wait(lock, [&] { return job.active == 0; });
    }

  private:
    void serve() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return job_ && job_->joined < job_->helpers_wanted; });
            Job& job = *job_;
            unsigned slot = ++job.joined;
            ++job.active;
            lock.unlock();
            run_job(job, slot);
            lock.lock();
            if (--job.active == 0) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    Job* job_ = nullptr;
};

std::mutex busy; // one job at a time uses the pool

} // namespace

unsigned worker_threads() {
    static const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    return n;
}

void run_tasks(std::size_t count, unsigned threads, const std::function<void(std::size_t, unsigned)>& task) {
    threads = unsigned(std::min<std::size_t>({threads, worker_threads(), count}));
    std::unique_lock lock(busy, std::try_to_lock);
    if (threads <= 1 || !lock) {
        for (std::size_t k = 0; k < count; ++k)
            task(k, 0);
        return;
    }
    // Never destroyed: helpers still wait on it while the program ends.
    static Pool* pool = new Pool(worker_threads() - 1);
    Job job;
    job.task = &task;
    job.count = count;
    job.helpers_wanted = threads - 1;
    pool->run(job);
}

} // namespace vbscript
