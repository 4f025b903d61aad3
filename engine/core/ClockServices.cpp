/*
 * Reads game time from the current World and runs delayed callbacks on one worker thread. Schedule
 * adds an entry under the mutex and wakes the worker, which sleeps until the earliest deadline,
 * moves the due entries out and calls them with the mutex released. The entries, the order counter
 * and the stop flag are shared by both sides and touched only under that mutex.
 */
#include "engine/core/ClockServices.h"

#include <algorithm>

#include "engine/core/World.h"

namespace Engine {

double WorldUnscaledClock::Now() const {
    const World* world = World::Current();
    return world != nullptr ? world->time.unscaledTime : 0.0;
}

// worker_ is declared last in the class, so the mutex and the list exist before Run can use them.
ThreadOneShotTimer::ThreadOneShotTimer() : worker_([this] { Run(); }) {}

ThreadOneShotTimer::~ThreadOneShotTimer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A batch already being called finishes first, so a callback must not destroy the timer.
    worker_.join();
}

void ThreadOneShotTimer::Schedule(int64_t milliseconds, std::function<void()> callback) {
    if (!callback) return;
    const auto due = Clock::now() + std::chrono::milliseconds(std::max<int64_t>(milliseconds, 0));
    {
        std::lock_guard lock(mutex_);
        entries_.push_back({due, nextOrder_++, std::move(callback)});
    }
    wake_.notify_all();
}

bool ThreadOneShotTimer::NextDue(Clock::time_point* due) const {
    if (entries_.empty()) return false;
    const auto first = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    *due = first->due;
    return true;
}

void ThreadOneShotTimer::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        Clock::time_point due;
        if (!NextDue(&due)) {
            wake_.wait(lock);
            continue;
        }
        if (Clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        // Take every entry that is due, in order, and call them outside the lock so a callback
        // may schedule again.
        std::vector<Entry> ready;
        const auto now = Clock::now();
        // With now at 10, deadlines 5, 20, 8 become 20 | 5, 8: the waiting entry stays in front
        // and the tail is taken out.
        auto split = std::stable_partition(entries_.begin(), entries_.end(),
                                           [now](const Entry& e) { return e.due > now; });
        std::move(split, entries_.end(), std::back_inserter(ready));
        entries_.erase(split, entries_.end());
        std::sort(ready.begin(), ready.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        lock.unlock();
        for (auto& entry : ready)
            entry.callback();
        lock.lock();
    }
}

}  // namespace Engine
