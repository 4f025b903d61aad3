// A one-shot timer on a clock the test steps. A callback is due its delay after the clock's
// reading when it was scheduled; AdvanceTo fires every due callback on a worker thread, in
// deadline order (ties in scheduling order), and waits for them, so callbacks arrive off the
// test's thread, as with the real timer, yet always at the same step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"

namespace SdkTest {

class SteppedTimer final : public Engine::IOneShotTimer {
public:
    // Any thread, also from inside a callback (due by the current reading: fires in this pass).
    void Schedule(int64_t milliseconds, std::function<void()> callback) override {
        std::lock_guard lock(mutex_);
        entries_.push_back(
            {now_ + static_cast<double>(milliseconds) / 1000.0, next_++, std::move(callback)});
    }

    // Moves the clock to `seconds` and fires what came due, on a worker.
    void AdvanceTo(double seconds) {
        {
            std::lock_guard lock(mutex_);
            now_ = std::max(now_, seconds);
        }
        std::thread worker([this] {
            while (auto entry = TakeDue())
                entry->callback();
        });
        worker.join();
    }

    size_t PendingCount() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    struct Entry {
        double due = 0.0;
        uint64_t order = 0;
        std::function<void()> callback;
    };

    std::optional<Entry> TakeDue() {
        std::lock_guard lock(mutex_);
        auto first = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (first == entries_.end() || first->due > now_ + 1e-9) return std::nullopt;
        Entry entry = std::move(*first);
        entries_.erase(first);
        return entry;
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    double now_ = 0.0;
    uint64_t next_ = 0;
};

}  // namespace SdkTest
