/*
 * Ties each component name that a scene file may use to the class behind it, so registration must
 * come before such a scene is loaded.
 */
#include "apps/tanglehop/AdComponents.h"

#include "apps/tanglehop/RewardedHint.h"
#include "apps/tanglehop/SkipLevelReward.h"
#include "engine/core/SceneLoader.h"
#include "quillmoor/Examples/ExampleComponents.h"

namespace TangleHop {

void RegisterAdComponents() {
    Engine::ComponentRegistry::Register<SkipLevelReward>("SkipLevelReward");
    Engine::ComponentRegistry::Register<RewardedHint>("RewardedHint");
    Quillmoor::RegisterExampleComponents();
}

}  // namespace TangleHop
