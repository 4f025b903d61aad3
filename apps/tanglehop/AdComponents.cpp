#include "apps/tanglehop/AdComponents.h"

#include "apps/tanglehop/SkipLevelReward.h"
#include "engine/core/SceneLoader.h"
#include "quillmoor/Examples/ExampleComponents.h"

namespace TangleHop {

void RegisterAdComponents() {
    Engine::ComponentRegistry::Register<SkipLevelReward>("SkipLevelReward");
    Quillmoor::RegisterExampleComponents();
}

}  // namespace TangleHop
