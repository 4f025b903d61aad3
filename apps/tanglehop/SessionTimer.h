// The one-shot timer of a headless session. Its clock is the session's own time, not the wall
// clock: a callback is due `milliseconds` after the session time of the last firing point, and
// the session fires the due callbacks at one fixed point of each frame. They still run on a
// worker thread, as a real timer's would, but the session waits for them, so every callback
// lands in the same frame on every run, however loaded the machine is.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"

namespace TangleHop {

class SessionTimer final : public Engine::IOneShotTimer {
public:
    SessionTimer();
    // Drops the callbacks that have not fired and joins the worker.
    ~SessionTimer() override;
    SessionTimer(const SessionTimer&) = delete;
    SessionTimer& operator=(const SessionTimer&) = delete;

    // Any thread, also from inside a callback.
    void Schedule(int64_t milliseconds, std::function<void()> callback) override;

    // Main thread. Moves the timer's clock to `now` (seconds of session time, never backwards)
    // and runs every callback due by then on the worker, in deadline order and, for equal
    // deadlines, in scheduling order; a callback that schedules another one due by `now` sees
    // it run in the same pass. Returns once they all ran.
    void FireDue(double now);

    // Callbacks waiting for their time.
    size_t PendingCount() const;

private:
    struct Entry {
        double due = 0.0;
        uint64_t order = 0;
        std::function<void()> callback;
    };

    void Run();
    // The index of the first entry due by now_, or entries_.size(). Under the lock.
    size_t NextDueLocked() const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Entry> entries_;
    double now_ = 0.0;
    uint64_t nextOrder_ = 0;
    bool firing_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace TangleHop
