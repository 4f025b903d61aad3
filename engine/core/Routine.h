// Delayed routines: C++20 coroutines owned by a component and resumed once per frame on the
// main thread after the component updates. A routine dies with its owner.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>

namespace Engine {

class Routine {
public:
    struct promise_type {
        // Wait state read by the scheduler: resume at or after this game time / frame.
        double resumeAtTime = 0.0;
        uint64_t resumeAtFrame = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Like a routine started by hand: runs at once up to its first wait.
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Done() const { return !handle_ || handle_.done(); }
    HandleType Release() {
        HandleType h = handle_;
        handle_ = {};
        return h;
    }

private:
    HandleType handle_;
};

// co_await WaitSeconds{0.3f}: resumes in the first frame whose game time has reached the
// time of the wait plus the given seconds.
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType handle) const noexcept;
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType handle) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace Engine
