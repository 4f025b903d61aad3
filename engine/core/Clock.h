// Clock and one-shot timer seams. Code that paces itself by wall time (advertising locks, load
// retries, SDK stand-ins) takes these interfaces, so tests step a fake clock instead of sleeping.
#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

// Seconds since the game started, unaffected by time scaling or pauses of game time.
class IUnscaledClock {
public:
    virtual ~IUnscaledClock() = default;
    virtual double Now() const = 0;
};

// Calls `callback` once, about `milliseconds` from now, on a thread other than the caller's.
// The callback must do no more than hand work over (queue it under a lock).
class IOneShotTimer {
public:
    virtual ~IOneShotTimer() = default;
    virtual void Schedule(int64_t milliseconds, std::function<void()> callback) = 0;
};

}  // namespace Engine
