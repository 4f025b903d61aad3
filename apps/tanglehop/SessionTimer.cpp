/*
 * Runs scheduled callbacks on a worker thread, but only while FireDue blocks its caller, so time
 * moves only as FireDue is told. Schedule queues an entry, FireDue advances the clock and raises
 * `firing_`, and Run empties what is due, then lowers the flag to release the caller. One mutex
 * guards the entries, the clock and the flags, and is released around each callback so that
 * callbacks can schedule more.
 */
#include "apps/tanglehop/SessionTimer.h"

#include <algorithm>
#include <utility>

namespace TangleHop {

SessionTimer::SessionTimer() : worker_([this] { Run(); }) {}

// Entries still pending are dropped without being called.
SessionTimer::~SessionTimer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SessionTimer::Schedule(int64_t milliseconds, std::function<void()> callback) {
    if (!callback) return;
    std::lock_guard lock(mutex_);
    // Counted from the last FireDue time: 500 ms scheduled at 2.0 s is due at 2.5 s, and a
    // negative delay counts as zero.
    const double due = now_ + static_cast<double>(std::max<int64_t>(milliseconds, 0)) / 1000.0;
    entries_.push_back({due, nextOrder_++, std::move(callback)});
}

// Must not be called from a callback while another entry is due, since the worker would wait for
// itself. An earlier `now` never turns the clock back.
void SessionTimer::FireDue(double now) {
    std::unique_lock lock(mutex_);
    now_ = std::max(now_, now);
    // Nothing due: no hand-over, so a quiet frame costs one lock.
    if (NextDueLocked() == entries_.size()) return;
    firing_ = true;
    wake_.notify_all();
    done_.wait(lock, [this] { return !firing_; });
}

size_t SessionTimer::PendingCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// Earliest due time first, then scheduling order; returns the number of entries when nothing is
// due. The caller holds the mutex.
size_t SessionTimer::NextDueLocked() const {
    size_t next = entries_.size();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.due > now_) continue;
        if (next == entries_.size() || e.due < entries_[next].due ||
            (e.due == entries_[next].due && e.order < entries_[next].order)) {
            next = i;
        }
    }
    return next;
}

void SessionTimer::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return firing_ || stopping_; });
        if (stopping_) return;
        // One at a time, so that callbacks scheduled by a callback take their place in order.
        for (size_t next = NextDueLocked(); next < entries_.size(); next = NextDueLocked()) {
            std::function<void()> callback = std::move(entries_[next].callback);
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(next));
            lock.unlock();
            callback();
            // Destroys the captured objects while the mutex is free, so their destructors may use
            // the timer.
            callback = nullptr;
            lock.lock();
        }
        firing_ = false;
        done_.notify_all();
    }
}

}  // namespace TangleHop
