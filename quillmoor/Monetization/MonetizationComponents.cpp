#include "quillmoor/Monetization/MonetizationComponents.h"

#include "engine/core/SceneLoader.h"
#include "engine/ui/Button.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Advertisement/AdsRewardsHolder.h"
#include "quillmoor/Monetization/Advertisement/CoroutineRunner.h"
#include "quillmoor/Monetization/Advertisement/NoAdsReward.h"
#include "quillmoor/Monetization/MonetizationInitModule.h"

namespace Quillmoor {

void RegisterMonetizationComponents() {
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<MonetizationInitModule>("MonetizationInitModule");
    ComponentRegistry::Register<AdsManager::AdEventExecutor>("AdEventExecutor");
    ComponentRegistry::Register<CoroutineRunner>("CoroutineRunner");
    ComponentRegistry::Register<AdsRewardsHolder>("AdsRewardsHolder");
    ComponentRegistry::Register<NoAdsReward>("NoAdsReward");
    Engine::SceneActions::RegisterMethod<NoAdsReward>("ApplyReward", &NoAdsReward::ApplyReward);
}

}  // namespace Quillmoor
