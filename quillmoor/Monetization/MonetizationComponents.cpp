/*
 * Binds the module's component types to the names scene files use, so it has to run before a scene
 * that names one is loaded.
 */
#include "quillmoor/Monetization/MonetizationComponents.h"

#include "engine/core/SceneLoader.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Advertisement/CoroutineRunner.h"
#include "quillmoor/Monetization/MonetizationInitModule.h"

namespace Quillmoor {

void RegisterMonetizationComponents() {
    using Engine::ComponentRegistry;
    // These strings must match the scene files; renaming one means changing every scene that uses
    // it.
    ComponentRegistry::Register<MonetizationInitModule>("MonetizationInitModule");
    ComponentRegistry::Register<AdsManager::AdEventExecutor>("AdEventExecutor");
    ComponentRegistry::Register<CoroutineRunner>("CoroutineRunner");
}

}  // namespace Quillmoor
