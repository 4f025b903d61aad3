/*
 * A wait writes its earliest resume time and frame into the coroutine's promise, and
 * World::RunRoutines compares both with the clock before it resumes the handle.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown to learn its type. Handled here, it does not leave resume(), and the routine
        // ends as done.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::HandleType handle) const noexcept {
    const World* world = World::Current();
    auto& p = handle.promise();
    p.resumeAtTime = (world ? world->time.time : 0.0) + seconds;
    // The frame bound makes even a wait of zero seconds last until the next frame.
    p.resumeAtFrame = world ? world->time.frameCount + 1 : 0;
}

void NextFrame::await_suspend(Routine::HandleType handle) const noexcept {
    const World* world = World::Current();
    auto& p = handle.promise();
    p.resumeAtTime = 0.0;
    p.resumeAtFrame = world ? world->time.frameCount + 1 : 0;
}

}  // namespace Engine
