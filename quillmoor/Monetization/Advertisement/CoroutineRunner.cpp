/*
 * Keeps one runner object alive across scene loads so that routines can be started without a
 * component at hand.
 */
#include "quillmoor/Monetization/Advertisement/CoroutineRunner.h"

#include "engine/core/World.h"

namespace Quillmoor {

CoroutineRunner* CoroutineRunner::Instance() {
    if (CoroutineRunner* runner = instance.Get();
        runner && !runner->gameObject().destroyPending()) {
        return runner;
    }
    Engine::World* world = Engine::World::Current();
    // With no current World, StartRoutine gets null and drops the routine.
    if (!world) return nullptr;
    Engine::GameObject* object = world->CreateObject("[Coroutine Runner]");
    world->DontDestroyOnLoad(object);
    instance = object->AddComponent<CoroutineRunner>();
    return instance.Get();
}

void CoroutineRunner::StartRoutine(Engine::Routine routine) {
    // The Component:: qualifier is needed: the plain name would find this static method again and
    // recurse.
    if (CoroutineRunner* runner = Instance()) runner->Component::StartRoutine(std::move(routine));
}

}  // namespace Quillmoor
