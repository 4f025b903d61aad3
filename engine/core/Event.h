// Multicast callback: listeners are called in the order they were added.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    // Returns an id for Remove.
    int Add(Callback callback) {
        const int id = nextId_++;
        listeners_.emplace_back(id, std::move(callback));
        return id;
    }

    void Remove(int id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }

    void RemoveAll() { listeners_.clear(); }
    bool Empty() const { return listeners_.empty(); }
    size_t Count() const { return listeners_.size(); }

    // Listeners added or removed while invoking take effect from the next call.
    void Invoke(Args... args) const {
        const auto snapshot = listeners_;
        for (const auto& [id, callback] : snapshot)
            callback(args...);
    }

private:
    std::vector<std::pair<int, Callback>> listeners_;
    int nextId_ = 1;
};

}  // namespace Engine
