// A one-shot timer that the test fires by hand. Each firing runs on a thread of its own, so the
// callbacks still arrive off the test's thread, as with the real timer.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"

namespace SdkTest {

class ManualTimer final : public Engine::IOneShotTimer {
public:
    void Schedule(int64_t milliseconds, std::function<void()> callback) override {
        std::lock_guard lock(mutex_);
        entries_.push_back({milliseconds, std::move(callback)});
    }

    // The delays of the callbacks waiting to fire, in scheduling order.
    std::vector<int64_t> PendingDelays() const {
        std::lock_guard lock(mutex_);
        std::vector<int64_t> delays;
        for (const Entry& entry : entries_)
            delays.push_back(entry.milliseconds);
        return delays;
    }

    // Fires every callback scheduled so far, in order, on a new thread, and waits for it;
    // callbacks scheduled meanwhile wait for the next call. Returns how many fired.
    size_t FireOnWorker() {
        std::vector<Entry> due;
        {
            std::lock_guard lock(mutex_);
            due.swap(entries_);
        }
        std::thread worker([&due] {
            for (Entry& entry : due)
                entry.callback();
        });
        worker.join();
        return due.size();
    }

    // Forgets every callback that has not fired, as a timer does when it is destroyed.
    void DropPending() {
        std::vector<Entry> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
    }

private:
    struct Entry {
        int64_t milliseconds = 0;
        std::function<void()> callback;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace SdkTest
