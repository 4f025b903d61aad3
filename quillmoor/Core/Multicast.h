// Multicast callables: a list of functions invoked together, in the order they were added.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quillmoor {

template <class Signature>
class Multicast;

// Copies share the list until one of them changes it, so copying is cheap and an invocation
// is safe while its listeners add or remove themselves (it runs the list it started with).
// Not synchronised: change and invoke one instance on one thread; a copy may go to another.
template <class R, class... Args>
class Multicast<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    Multicast() = default;
    // A list holding one callable, so a lambda can be passed where a callback is expected.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Multicast> &&
             std::is_invocable_r_v<R, F&, Args...>) Multicast(F&& function) {
        Add(Function(std::forward<F>(function)));
    }

    // Appends a callable and returns its id for Remove; an empty function is not added (0).
    int Add(Function function) {
        if (!function) return 0;
        auto next = entries_ ? std::make_shared<Entries>(*entries_) : std::make_shared<Entries>();
        next->push_back({++lastId_, std::move(function)});
        entries_ = std::move(next);
        return lastId_;
    }

    void Remove(int id) {
        if (!entries_) return;
        auto next = std::make_shared<Entries>(*entries_);
        std::erase_if(*next, [id](const Entry& entry) { return entry.id == id; });
        entries_ = next->empty() ? nullptr : std::move(next);
    }

    void Clear() { entries_.reset(); }
    bool Empty() const { return !entries_; }
    size_t Count() const { return entries_ ? entries_->size() : 0; }

    // Calls every entry in order; an empty list does nothing. Results are dropped.
    void operator()(Args... args) const {
        const auto snapshot = entries_;
        if (!snapshot) return;
        for (const Entry& entry : *snapshot)
            entry.function(args...);
    }

    // Calls the entries in order until one returns false; true when none did (or none exist).
    bool AllOf(Args... args) const requires std::is_same_v<R, bool> {
        const auto snapshot = entries_;
        if (!snapshot) return true;
        for (const Entry& entry : *snapshot) {
            if (!entry.function(args...)) return false;
        }
        return true;
    }

private:
    struct Entry {
        int id;
        Function function;
    };
    using Entries = std::vector<Entry>;

    std::shared_ptr<const Entries> entries_;
    int lastId_ = 0;
};

// A multicast list that everyone may add to and remove from, but only `Owner` may raise.
template <class Callback, class Owner>
class Event {
public:
    template <class F>
    int Add(F&& listener) {
        return listeners_.Add(std::forward<F>(listener));
    }
    void Remove(int id) { listeners_.Remove(id); }
    size_t Count() const { return listeners_.Count(); }

private:
    friend Owner;
    template <class... A>
    void Raise(A&&... args) const {
        listeners_(std::forward<A>(args)...);
    }
    void Clear() { listeners_.Clear(); }

    Callback listeners_;
};

}  // namespace Quillmoor
