#include "apps/tanglehop/SkipLevelReward.h"

#include "engine/core/World.h"
#include "game/LevelManager.h"

namespace TangleHop {

void SkipLevelReward::OnEnable() {
    AdsRewardsHolder::OnEnable();
    if (Engine::Button* button = rewardButton.Get();
        button && !Brisklane::LevelManager::HasNextLevel()) {
        button->gameObject().SetActive(false);
    }
}

void SkipLevelReward::ApplyReward() {
    AdsRewardsHolder::ApplyReward();
    if (!Brisklane::LevelManager::HasNextLevel()) return;
    Brisklane::LevelManager::AdvanceLevel();
    world().LoadScene(world().activeSceneName());
}

}  // namespace TangleHop
