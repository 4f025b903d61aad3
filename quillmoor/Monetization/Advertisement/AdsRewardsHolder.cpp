/*
 * Ties a scene button to a rewarded video. Enabling the component adds a click listener, a click
 * asks AdsManager for a video, and the later answer either runs ApplyReward or logs that nothing
 * was granted. Disabling takes the listener off again.
 */
#include "quillmoor/Monetization/Advertisement/AdsRewardsHolder.h"

#include "engine/core/SceneLoader.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/MonetizationLog.h"

namespace Quillmoor {

void AdsRewardsHolder::Deserialize(Engine::FieldReader& reader) {
    reader.ReadComponent("rewardButton", rewardButton);
    reader.Read("rewardId", rewardId);
}

void AdsRewardsHolder::OnEnable() {
    Engine::Button* button = rewardButton.Get();
    // With no button nothing is registered, and OnDisable then only clears fields that are already
    // empty.
    if (!button) return;
    listenedButton_ = button;
    clickListener_ = button->onClick.AddListener([this] { OnRewardButtonClicked(); });
}

void AdsRewardsHolder::OnDisable() {
    if (Engine::Button* button = listenedButton_.Get())
        button->onClick.RemoveListener(clickListener_);
    listenedButton_ = nullptr;
    clickListener_ = 0;
}

void AdsRewardsHolder::OnRewardButtonClicked() {
    // The answer comes in a later frame; by then this offer may be gone with its scene.
    const Engine::Handle<AdsRewardsHolder> self(this);
    AdsManager::ShowRewardBasedVideo(
        [self](bool rewarded) {
            AdsRewardsHolder* holder = self.Get();
            // An answer for a component that is gone is dropped, whether the reward was earned or
            // not.
            if (!holder) return;
            if (rewarded) {
                holder->ApplyReward();
            } else {
                MonetizationLog::Info("[AdsRewardsHolder]: Reward '" + holder->rewardId +
                                      "' was not granted.");
            }
        },
        true);
}

void AdsRewardsHolder::ApplyReward() {
    MonetizationLog::Info("[AdsRewardsHolder]: Reward '" + rewardId + "' granted!");
}

}  // namespace Quillmoor
