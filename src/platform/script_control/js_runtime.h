// The JavaScript engine's process and thread state behind the script control (internal).
#pragma once
#include <jsapi.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace script_control {

// One JSContext per thread. Controls keep a shared reference; the thread closes the context
// when it ends, after which the controls it made fail their calls.
struct ThreadContext {
    std::mutex mutex;
    JSContext* cx = nullptr;
    std::thread::id owner;
    bool alive = false;
    // Each control's global, by control id. Touched only on the owning thread.
    std::map<std::uint64_t, std::unique_ptr<JS::PersistentRootedObject>> globals;
    // Globals of controls released on another thread, freed by the owner at its next call.
    std::vector<std::uint64_t> released_elsewhere;

    // True on the owning thread while the context lives; frees what others released.
    bool usable();
    // Frees a control's global on the owning thread (the caller holds `mutex` or is the owner).
    void drop_global(std::uint64_t id);
    int dropped_since_gc = 0;
    void close();
};

// This thread's context, made on first use (JS_Init runs once per process before it);
// null when the engine cannot start.
std::shared_ptr<ThreadContext> thread_context();
std::uint64_t next_control_id();

// While alive, stops the script running on cx once `ms` have passed (ms <= 0: never), and runs
// this thread's busy hook (set_busy_hook) at its pulses.
// timed_out() tells whether it did.
class TimeoutGuard {
  public:
    TimeoutGuard(JSContext* cx, int ms);
    ~TimeoutGuard();
    TimeoutGuard(const TimeoutGuard&) = delete;
    TimeoutGuard& operator=(const TimeoutGuard&) = delete;
    bool timed_out() const { return fired_.load(); }

  private:
    std::uint64_t id_ = 0, pulse_id_ = 0;
    std::atomic<bool> fired_{false}, pulse_{false};
    std::atomic<bool>* previous_ = nullptr;
    std::atomic<bool>* previous_pulse_ = nullptr;
};

} // namespace script_control
