// Keeps the driver at most FRAMES_IN_FLIGHT presented frames behind the loop. A swap is not
// bound to wait or even to flush (an off-screen surface does neither), and a software driver
// then queues frame after frame, holding every texture and buffer version they use; waiting
// for the frame before last bounds that queue, its memory and the input latency, and costs
// nothing while the driver keeps up.
#pragma once

#include <array>

#include "engine/gl/GlApi.h"

namespace Engine {

class FramePacer {
public:
    static constexpr int FRAMES_IN_FLIGHT = 2;

    FramePacer() = default;
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;
    // Needs the context it paced to be current.
    ~FramePacer();

    // Call right after presenting a frame: waits until the frame FRAMES_IN_FLIGHT back is done.
    void Presented();

private:
    std::array<GLsync, FRAMES_IN_FLIGHT> fences_{};
    int next_ = 0;  // the oldest fence, replaced by the next frame's
};

}  // namespace Engine
