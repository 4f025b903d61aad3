#include "apps/tanglehop/SkipLevelReward.h"

#include "engine/core/World.h"
#include "game/LevelManager.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"

namespace TangleHop {

void SkipLevelReward::OnEnable() {
    AdsRewardsHolder::OnEnable();
    Engine::Button* button = rewardButton.Get();
    if (!button) return;
    if (!Brisklane::LevelManager::HasNextLevel()) {
        button->gameObject().SetActive(false);
        return;
    }
    // A provider does not reload a video it has shown, so the offer asks for one as it opens.
    if (!Quillmoor::AdsManager::IsRewardBasedVideoLoaded()) {
        Quillmoor::AdsManager::RequestRewardBasedVideo();
    }
}

void SkipLevelReward::ApplyReward() {
    AdsRewardsHolder::ApplyReward();
    if (!Brisklane::LevelManager::HasNextLevel()) return;
    Brisklane::LevelManager::AdvanceLevel();
    world().LoadScene(world().activeSceneName());
}

}  // namespace TangleHop
