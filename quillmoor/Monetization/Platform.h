// The clock and the one-shot timer the module paces itself by. By default the World's
// unscaled clock and one process-wide wall-clock timer (a worker thread on the
// desktop, the page's event loop in the browser); tests install fakes.
// Read and set on the main thread.
#pragma once

#include "engine/core/Clock.h"

namespace Quillmoor {

class Platform {
public:
    Platform() = delete;

    static const Engine::IUnscaledClock& Clock();
    static Engine::IOneShotTimer& Timer();

    // Replaces the clock or the timer (not owned; it must outlive its use); null restores the
    // real one.
    static void SetClock(const Engine::IUnscaledClock* clock);
    static void SetTimer(Engine::IOneShotTimer* timer);
};

}  // namespace Quillmoor
