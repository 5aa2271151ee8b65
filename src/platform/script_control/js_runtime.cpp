#include "platform/script_control/js_runtime.h"

#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/Stack.h>
#include <jsfriendapi.h>

#include <condition_variable>
#include <functional>
#include <pthread.h>

namespace script_control {

namespace {

constexpr std::size_t kStackQuota = 2 * 1024 * 1024;
constexpr std::size_t kStackReserve = 128 * 1024; // left for our own frames below the quota
constexpr std::uint32_t kHeapMaxBytes = 1024u * 1024u * 1024u;
constexpr int kRealmsPerCollection = 8;

// Wakes running scripts whose time is up. One thread for the process, started on first use.
class Watchdog {
  public:
    ~Watchdog() { stop(); }

    // `period` > 0: the watch comes back every period after its deadline, until unwatched.
    std::uint64_t watch(JSContext* cx, std::chrono::steady_clock::time_point deadline,
                        std::atomic<bool>* fired, std::chrono::milliseconds period = {}) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        std::uint64_t id = ++last_id_;
        watches_[id] = {cx, deadline, fired, period};
        wake_.notify_all();
        return id;
    }

    // After this returns the watchdog no longer touches the context of `id`.
    void unwatch(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        watches_.erase(id);
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

  private:
    struct Watch {
        JSContext* cx;
        std::chrono::steady_clock::time_point deadline;
        std::atomic<bool>* fired;
        std::chrono::milliseconds period;
    };

    void loop() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            auto now = std::chrono::steady_clock::now();
            auto next = std::chrono::steady_clock::time_point::max();
            for (auto it = watches_.begin(); it != watches_.end();) {
                if (it->second.deadline <= now) {
                    it->second.fired->store(true);
                    JS_RequestInterruptCallback(it->second.cx);
                    if (it->second.period.count() > 0) {
                        it->second.deadline = now + it->second.period;
                        next = std::min(next, it->second.deadline);
                        ++it;
                    } else {
                        it = watches_.erase(it);
                    }
                } else {
                    next = std::min(next, it->second.deadline);
                    ++it;
                }
            }
            if (next == std::chrono::steady_clock::time_point::max())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::map<std::uint64_t, Watch> watches_;
    std::uint64_t last_id_ = 0;
    bool stopping_ = false;
};

// JS_Init once; JS_ShutDown at exit when every thread has closed its context. Thread-local
// objects of the main thread are destroyed before this static one.
class Engine {
  public:
    static Engine& get() {
        static Engine engine;
        return engine;
    }
    bool ok() const { return ok_; }
    Watchdog& watchdog() { return watchdog_; }
    void context_opened() { ++contexts_; }
    void context_closed() { --contexts_; }

    ~Engine() {
        watchdog_.stop();
        if (ok_ && contexts_.load() == 0) JS_ShutDown();
    }

  private:
    Engine() : ok_(JS_Init()) {}
    bool ok_;
    std::atomic<int> contexts_{0};
    Watchdog watchdog_;
};

thread_local std::atomic<bool>* t_running_fired = nullptr;
thread_local std::atomic<bool>* t_running_pulse = nullptr;
thread_local std::function<void()> t_busy_hook;
thread_local int t_busy_every_ms = 0;
thread_local bool t_in_busy_hook = false;

// An interrupt only stops the script when its time-out fired; the engine also interrupts for GC.
// A pulse of a long call runs the thread's busy hook (not again from within it).
bool on_interrupt(JSContext*) {
    if (t_running_pulse && t_running_pulse->exchange(false) && t_busy_hook && !t_in_busy_hook) {
        t_in_busy_hook = true;
        t_busy_hook();
        t_in_busy_hook = false;
    }
    return !(t_running_fired && t_running_fired->load());
}

// The stack this thread may give the engine: the quota, or less when the thread has less room left.
std::size_t stack_quota() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return kStackQuota / 4;
    void* base = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    char here;
    auto room = static_cast<std::size_t>(&here - static_cast<char*>(base));
    return std::min(kStackQuota, room > 2 * kStackReserve ? room - kStackReserve : room / 2);
}

struct ThreadContextOwner {
    std::shared_ptr<ThreadContext> context;
    bool tried = false;
    ~ThreadContextOwner() {
        if (context) context->close();
    }
};

thread_local ThreadContextOwner t_owner;

std::atomic<std::uint64_t> g_control_ids{0};

} // namespace

bool ThreadContext::usable() {
    std::vector<std::uint64_t> released;
    {
        std::lock_guard lock(mutex);
        if (!alive || owner != std::this_thread::get_id()) return false;
        released.swap(released_elsewhere);
    }
    for (auto id : released)
        drop_global(id);
    return true;
}

void ThreadContext::drop_global(std::uint64_t id) {
    if (globals.erase(id) == 0) return;
    // A dropped realm keeps its scripts until a collection; engines made per click would pile up.
    if (++dropped_since_gc >= kRealmsPerCollection) {
        dropped_since_gc = 0;
        JS_GC(cx);
    }
}

void ThreadContext::close() {
    std::lock_guard lock(mutex);
    if (!alive) return;
    globals.clear();
    JS_DestroyContext(cx);
    cx = nullptr;
    alive = false;
    Engine::get().context_closed();
}

std::shared_ptr<ThreadContext> thread_context() {
    if (t_owner.context || t_owner.tried) return t_owner.context;
    t_owner.tried = true;
    Engine& engine = Engine::get();
    if (!engine.ok()) return nullptr;
    JSContext* cx = JS_NewContext(kHeapMaxBytes);
    if (!cx) return nullptr;
    if (!js::UseInternalJobQueues(cx) || !JS::InitSelfHostedCode(cx)) {
        JS_DestroyContext(cx);
        return nullptr;
    }
    JS_SetNativeStackQuota(cx, stack_quota());
    JS_AddInterruptCallback(cx, on_interrupt);
    auto context = std::make_shared<ThreadContext>();
    context->cx = cx;
    context->owner = std::this_thread::get_id();
    context->alive = true;
    engine.context_opened();
    t_owner.context = context;
    return context;
}

std::uint64_t next_control_id() {
    return ++g_control_ids;
}

void set_busy_hook(std::function<void()> hook, int every_ms) {
    t_busy_hook = std::move(hook);
    t_busy_every_ms = every_ms;
}

TimeoutGuard::TimeoutGuard(JSContext* cx, int ms)
    : previous_(t_running_fired), previous_pulse_(t_running_pulse) {
    t_running_fired = &fired_;
    t_running_pulse = &pulse_;
    const auto now = std::chrono::steady_clock::now();
    if (ms > 0) id_ = Engine::get().watchdog().watch(cx, now + std::chrono::milliseconds(ms), &fired_);
    if (t_busy_hook && t_busy_every_ms > 0) {
        const std::chrono::milliseconds every(t_busy_every_ms);
        pulse_id_ = Engine::get().watchdog().watch(cx, now + every, &pulse_, every);
    }
}

TimeoutGuard::~TimeoutGuard() {
    if (id_) Engine::get().watchdog().unwatch(id_);
    if (pulse_id_) Engine::get().watchdog().unwatch(pulse_id_);
    t_running_fired = previous_;
    t_running_pulse = previous_pulse_;
}

} // namespace script_control
