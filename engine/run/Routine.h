#pragma once
#include "engine/core/Coro.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace lk {

class Component;
struct Time;
class RoutineScheduler;

// What a suspended routine waits for.
enum class WaitKind { None, Frame, Seconds, Realtime, Until };

struct RoutineTask;

// A resumable routine: a C++20 coroutine returning Routine. Inside one:
//   co_await WaitSeconds(1.5f);  co_await WaitRealtime(0.2f);  co_await NextFrame();
//   co_await WaitUntil([&]{ return done; });  co_await OtherRoutine();
struct Routine {
    struct promise_type {
        RoutineTask* task = nullptr;
        coro::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // Routines run inside the frame loop, which never carries exceptions.
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = o.handle;
            o.handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }
    bool Valid() const { return static_cast<bool>(handle); }

    // Awaiting another routine runs it to its end before the caller continues.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    Handle handle;
};

struct RoutineTask {
    uint64_t id = 0;
    Component* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;
    Routine root;
    coro::coroutine_handle<> current;
    WaitKind kind = WaitKind::None;
    double target = 0;
    int64_t frame = 0;
    std::function<bool()> predicate;
    bool finished = false;
};

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait, then from the frame loop. Returns its id
    // (0 when it finished without waiting).
    uint64_t Start(Routine r, Component* owner = nullptr);
    void Stop(uint64_t id);
    void StopAll(Component* owner);
    bool IsRunning(uint64_t id) const;
    // Resumes, in start order, every routine whose wait is over.
    void Tick();
    size_t Count() const;
    const Time& GetTime() const { return time_; }

  private:
    bool Ready(RoutineTask& t) const;
    void Resume(RoutineTask& t);
    void Compact();
    const Time& time_;
    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    uint64_t nextId_ = 0;
    int ticking_ = 0;
};

// Waits on scaled game time.
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
// Waits on real time, untouched by the time scale.
struct WaitRealtime {
    double seconds;
    explicit WaitRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
// Resumes on the first frame the condition holds (checked once a frame, from the next one).
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

}  // namespace lk
