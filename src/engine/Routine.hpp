// Routines: C++20 coroutines that wait across frames, hosted by a behaviour (destroying the host
// stops them). A routine runs at once up to its first wait when started; the frame loop resumes
// it in its routine step once the wait is over:
//
//     Routine LoadMusic() {
//         auto load = ...;
//         co_await WaitUntil{[&] { return load.isDone(); }};
//         co_await WaitForSeconds{0.1};
//     }
//     host.StartRoutine(LoadMusic());
//
// NextFrame, WaitForSeconds (scaled time) and WaitRealtime always give up at least the rest of
// the frame; WaitUntil goes straight on when its condition already holds. An exception that
// leaves a routine ends it and reaches the log.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace tovi {

class Routine {
public:
    enum class WaitKind { None, NextFrame, ScaledTime, Realtime, Condition };

    struct promise_type {
        WaitKind wait{WaitKind::None};
        // Frame in which the routine last gave up control.
        long frame{0};
        double deadline{0};
        void* condition{nullptr};
        bool (*check)(void*){nullptr};
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    // Hands the coroutine to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

namespace detail {
void SuspendFor(Routine::promise_type& promise, Routine::WaitKind kind, double seconds);
} // namespace detail

// Resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::SuspendFor(h.promise(), Routine::WaitKind::NextFrame, 0);
    }
    void await_resume() const noexcept {}
};

// Resume once this many seconds of scaled time have passed.
struct WaitForSeconds {
    double seconds{0};
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::SuspendFor(h.promise(), Routine::WaitKind::ScaledTime, seconds);
    }
    void await_resume() const noexcept {}
};

// Resume once this many seconds of real time have passed, whatever the time scale.
struct WaitRealtime {
    double seconds{0};
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::SuspendFor(h.promise(), Routine::WaitKind::Realtime, seconds);
    }
    void await_resume() const noexcept {}
};

// Resume in the first routine step in which the condition holds.
template <class Predicate>
struct WaitUntil {
    Predicate predicate;

    bool await_ready() { return static_cast<bool>(predicate()); }
    void await_suspend(Routine::Handle h) {
        detail::SuspendFor(h.promise(), Routine::WaitKind::Condition, 0);
        h.promise().condition = this;
        h.promise().check = [](void* self) {
            return static_cast<bool>(static_cast<WaitUntil*>(self)->predicate());
        };
    }
    void await_resume() const noexcept {}
};
template <class Predicate>
WaitUntil(Predicate) -> WaitUntil<Predicate>;

// Names a started routine; it stays valid (and reads as not running) after the routine ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}

    bool IsRunning() const;
    void Stop() const;
    uint64_t id() const { return id_; }
    bool operator==(const RoutineHandle&) const = default;

private:
    uint64_t id_{0};
};

} // namespace tovi
