// A persistent host for delayed routines, for code that owns no component. Main thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Quillmoor {

class CoroutineRunner : public Engine::Component {
public:
    // The single runner: created on first use (and again after its object was destroyed) as
    // "[Coroutine Runner]", kept across scene loads, in the current World.
    static CoroutineRunner* Instance();
    // Starts `routine` on the runner; it runs at once up to its first wait and dies with it.
    // Nothing is returned: the World owns started routines and hands out no handle to them.
    static void StartRoutine(Engine::Routine routine);

private:
    static inline Engine::Handle<CoroutineRunner> instance;
};

}  // namespace Quillmoor
