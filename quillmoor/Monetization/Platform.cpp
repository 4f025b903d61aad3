#include "quillmoor/Monetization/Platform.h"

#include "engine/core/ClockServices.h"

namespace Quillmoor {
namespace {

const Engine::IUnscaledClock* installedClock = nullptr;
Engine::IOneShotTimer* installedTimer = nullptr;

// Started on first use, so a process that never retries a load has no timer thread; destroyed
// before the module's statics, which its callbacks reach.
Engine::IOneShotTimer& ProcessTimer() {
    static Engine::WallClockOneShotTimer timer;
    return timer;
}

}  // namespace

const Engine::IUnscaledClock& Platform::Clock() {
    static const Engine::WorldUnscaledClock worldClock;
    return installedClock ? *installedClock : worldClock;
}

Engine::IOneShotTimer& Platform::Timer() {
    return installedTimer ? *installedTimer : ProcessTimer();
}

void Platform::SetClock(const Engine::IUnscaledClock* clock) {
    installedClock = clock;
}

void Platform::SetTimer(Engine::IOneShotTimer* timer) {
    installedTimer = timer;
}

}  // namespace Quillmoor
