#include "engine/gl/GlFramePacer.h"

namespace Engine {
namespace {

// A frame that takes longer than this is left to finish on its own rather than stall the loop
// for ever (a lost device, a driver fault).
constexpr GLuint64 WAIT_LIMIT_NS = 1'000'000'000;

}  // namespace

FramePacer::~FramePacer() {
    for (GLsync& fence : fences_) {
        if (fence) gl.DeleteSync(fence);
        fence = nullptr;
    }
}

void FramePacer::Presented() {
    GLsync& oldest = fences_[next_];
    if (oldest) {
        // The flush makes sure the frames queued since are on their way too.
        gl.ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, WAIT_LIMIT_NS);
        gl.DeleteSync(oldest);
    }
    oldest = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    next_ = (next_ + 1) % FRAMES_IN_FLIGHT;
}

}  // namespace Engine
