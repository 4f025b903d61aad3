/*
 * Grants extra hints through the ads manager's rewarded video, requesting a video ahead of time
 * and again when a showing has answered.
 */
#include "apps/tanglehop/RewardedHint.h"

#include "quillmoor/Monetization/Advertisement/AdsManager.h"

namespace TangleHop {
namespace {

void AskForAVideoUnlessLoaded() {
    if (!Quillmoor::AdsManager::IsRewardBasedVideoLoaded()) {
        Quillmoor::AdsManager::RequestRewardBasedVideo();
    }
}

}  // namespace

void RewardedHint::PrepareExtraHint() {
    AskForAVideoUnlessLoaded();
}

void RewardedHint::RequestExtraHint(std::function<void(bool earned)> answer) {
    Quillmoor::AdsManager::ShowRewardBasedVideo(
        [answer = std::move(answer)](bool earned) {
            // Comes before the answer and ignores `earned`, so an unrewarded showing is followed
            // by a request too.
            AskForAVideoUnlessLoaded();
            if (answer) answer(earned);
        },
        true);
}

}  // namespace TangleHop
