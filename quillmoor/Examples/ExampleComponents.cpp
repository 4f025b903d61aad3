/*
 * Maps a scene file's type string to its component class; register before loading scenes that use
 * it.
 */
#include "quillmoor/Examples/ExampleComponents.h"

#include "engine/core/SceneLoader.h"
#include "quillmoor/Examples/AdsManagerExampleScript.h"

namespace Quillmoor {

void RegisterExampleComponents() {
    Engine::ComponentRegistry::Register<AdsManagerExampleScript>("AdsManagerExampleScript");
}

}  // namespace Quillmoor
