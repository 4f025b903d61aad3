// Frame clock. deltaTime is the step of the current frame; time is the sum of the steps.
// timeScale multiplies every step of game time: 0 stands the game still (a pause), while the
// unscaled clock runs on.
#pragma once

#include <cstdint>

namespace Engine {

struct Time {
    float deltaTime = 0.0f;
    float timeScale = 1.0f;
    double time = 0.0;          // game time in seconds: the sum of all frame steps
    double unscaledTime = 0.0;  // seconds since start, also counting paused stretches
    uint64_t frameCount = 0;    // frames stepped so far; 1 during the first frame
};

}  // namespace Engine
