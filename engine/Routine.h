#pragma once
// Routines: long-running behaviour written as C++20 coroutines. A routine is started on a
// component (Component::StartRoutine); its first step runs at once, and it then waits for one
// frame, one fixed step, a number of seconds of game time, a condition, another running routine,
// or a nested routine (which runs inline, first step at once). A stopped routine's frame is
// destroyed without being resumed, so nothing after its last wait runs.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineTask;

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool IsNull() const { return id_ == 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    uint64_t id_ = 0;
};

enum class WaitKind { Frame, FixedStep, Seconds, Until, Routine };

struct WaitRequest {
    WaitKind kind = WaitKind::Frame;
    double seconds = 0;
    std::function<bool()> condition;
    RoutineHandle routine;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct WaitAwaiter {
        WaitRequest request;
        bool await_ready() const;
        void await_suspend(Handle h);
        void await_resume() noexcept {}
    };

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
        ~NestedAwaiter();
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        WaitAwaiter await_transform(WaitRequest request) { return {std::move(request)}; }
        NestedAwaiter await_transform(Routine&& nested) { return {nested.Release()}; }
        WaitAwaiter await_transform(RoutineHandle other) {
            WaitRequest r;
            r.kind = WaitKind::Routine;
            r.routine = other;
            return {std::move(r)};
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }
    Handle handle() const { return handle_; }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// What a routine can wait for.
inline WaitRequest WaitFor(WaitKind kind) {
    WaitRequest r;
    r.kind = kind;
    return r;
}
inline WaitRequest NextFrame() { return WaitFor(WaitKind::Frame); }
inline WaitRequest NextFixedStep() { return WaitFor(WaitKind::FixedStep); }
inline WaitRequest WaitSeconds(double seconds) {
    WaitRequest r = WaitFor(WaitKind::Seconds);
    r.seconds = seconds;
    return r;
}
// Continues at once when the condition already holds, else in the first frame in which it does.
inline WaitRequest WaitUntil(std::function<bool()> condition) {
    WaitRequest r = WaitFor(WaitKind::Until);
    r.condition = std::move(condition);
    return r;
}

}  // namespace engine
