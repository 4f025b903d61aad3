// A small awaitable result for the module's asynchronous steps (provider initialisation).
//
// A coroutine returning Awaitable<T> starts at once and runs until its first co_await of a
// result that is not there yet. A non-coroutine producer hands out the awaitable of a
// CompletionSource<T> and completes it later. Completing resumes the waiting coroutine inline,
// on the completing thread: the module completes its sources on the main thread only, so
// every continuation runs there.
//
// A result that can never come (its CompletionSource is destroyed unset) destroys the chain of
// coroutines waiting for it without resuming them.
#pragma once

#include <cassert>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace Quillmoor {

namespace AwaitableDetail {

template <class T>
struct State {
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    bool Done() const { return value.has_value() || error != nullptr; }
    std::coroutine_handle<> TakeWaiter() { return std::exchange(waiter, {}); }
    void ResumeWaiter() {
        if (auto w = TakeWaiter()) w.resume();
    }
    void Abandon() {
        if (Done()) return;
        if (auto w = TakeWaiter()) w.destroy();
    }
};

}  // namespace AwaitableDetail

template <class T>
class CompletionSource;

template <class T>
class Awaitable {
    using State = AwaitableDetail::State<T>;

public:
    struct promise_type {
        std::shared_ptr<State> state = std::make_shared<State>();

        // Destroyed before it finished: whoever waits for it will never be resumed.
        ~promise_type() { state->Abandon(); }

        Awaitable get_return_object() { return Awaitable(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                // The frame goes first, then control passes straight to the waiter.
                std::coroutine_handle<> await_suspend(
                    std::coroutine_handle<promise_type> self) noexcept {
                    const std::shared_ptr<State> keep = self.promise().state;
                    const std::coroutine_handle<> waiter = keep->TakeWaiter();
                    self.destroy();
                    return waiter ? waiter : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void return_value(T value) { state->value = std::move(value); }
        void unhandled_exception() { state->error = std::current_exception(); }
    };

    // A result that is already there.
    static Awaitable FromResult(T value) {
        auto state = std::make_shared<State>();
        state->value = std::move(value);
        return Awaitable(std::move(state));
    }

    bool IsCompleted() const { return state_->Done(); }
    bool HasError() const { return state_->error != nullptr; }
    // The value of a result that completed without an error.
    const T& Result() const {
        assert(state_->value && "Awaitable::Result before the result is there");
        return *state_->value;
    }

    // One coroutine may wait for a result.
    bool await_ready() const noexcept { return state_->Done(); }
    void await_suspend(std::coroutine_handle<> waiter) {
        assert(!state_->waiter && "an Awaitable has one waiter");
        state_->waiter = waiter;
    }
    T await_resume() {
        if (state_->error) std::rethrow_exception(state_->error);
        return std::move(*state_->value);
    }

private:
    friend class CompletionSource<T>;
    explicit Awaitable(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

// The producer's side of an Awaitable: completed once, with a value or an error.
template <class T>
class CompletionSource {
    using State = AwaitableDetail::State<T>;

public:
    CompletionSource() = default;
    ~CompletionSource() {
        if (state_) state_->Abandon();
    }
    CompletionSource(const CompletionSource&) = delete;
    CompletionSource& operator=(const CompletionSource&) = delete;

    Awaitable<T> GetAwaitable() const { return Awaitable<T>(state_); }
    bool IsCompleted() const { return state_->Done(); }

    // Later completions are ignored. The waiter resumes inside this call.
    void SetResult(T value) {
        if (state_->Done()) return;
        state_->value = std::move(value);
        state_->ResumeWaiter();
    }
    void SetError(std::exception_ptr error) {
        if (state_->Done()) return;
        state_->error = std::move(error);
        state_->ResumeWaiter();
    }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The return type of a coroutine that nobody awaits: it starts at once and its frame goes
// when it finishes. It must handle its own errors.
struct FireAndForget {
    struct promise_type {
        FireAndForget get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
};

}  // namespace Quillmoor
