// The real clock and timer behind the seams of Clock.h.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"

namespace Engine {

// The current World's unscaled time: seconds since start, counting paused stretches too.
// Read it on the main thread only, like the World itself.
class WorldUnscaledClock final : public IUnscaledClock {
public:
    double Now() const override;
};

// One worker thread that fires scheduled callbacks in deadline order (ties in scheduling order).
// Destroying the timer drops callbacks that have not fired and joins the thread.
class ThreadOneShotTimer final : public IOneShotTimer {
public:
    ThreadOneShotTimer();
    ~ThreadOneShotTimer() override;
    ThreadOneShotTimer(const ThreadOneShotTimer&) = delete;
    ThreadOneShotTimer& operator=(const ThreadOneShotTimer&) = delete;

    void Schedule(int64_t milliseconds, std::function<void()> callback) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Clock::time_point due;
        uint64_t order = 0;
        std::function<void()> callback;
    };

    void Run();
    bool NextDue(Clock::time_point* due) const;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> entries_;
    uint64_t nextOrder_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

#ifdef __EMSCRIPTEN__
// The browser's timer: the page has no threads, so callbacks come from its event loop between
// two frames (setTimeout), which the engine's frame never overlaps. Destroying the timer cancels
// callbacks that have not fired.
class BrowserOneShotTimer final : public IOneShotTimer {
public:
    BrowserOneShotTimer() = default;
    ~BrowserOneShotTimer() override;
    BrowserOneShotTimer(const BrowserOneShotTimer&) = delete;
    BrowserOneShotTimer& operator=(const BrowserOneShotTimer&) = delete;

    void Schedule(int64_t milliseconds, std::function<void()> callback) override;

private:
    struct Pending;
    static void Fire(void* pending);

    std::vector<Pending*> pending_;
};

// The wall-clock timer of this platform.
using WallClockOneShotTimer = BrowserOneShotTimer;
#else
using WallClockOneShotTimer = ThreadOneShotTimer;
#endif

}  // namespace Engine
