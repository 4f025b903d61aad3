// The lose panel's rewarded offer "Skip level": a rewarded video watched to its reward moves
// the player on to the next level, as if the lost one had been won. The lost board itself stays
// lost; the next level is a reload of the scene, like every level change. A video closed
// without its reward leaves the panel as it was. On the last level there is nothing to skip
// to, so the offer hides its button whenever it is enabled there; elsewhere it asks for a
// video as it opens when none is loaded, since a provider does not reload one it has shown.
//
// It needs both the level catalogue and the ads module, which the game itself does not use,
// so it lives in the executable. Put it on the lose panel, so that it is enabled with it:
//
//   {"type": "SkipLevelReward", "rewardButton": ".../LosePanel/MainPanel/SkipLevelButton",
//    "rewardId": "skip_level"}
#pragma once

#include "quillmoor/Monetization/Advertisement/AdsRewardsHolder.h"

namespace TangleHop {

class SkipLevelReward : public Quillmoor::AdsRewardsHolder {
public:
    void OnEnable() override;

protected:
    void ApplyReward() override;
};

}  // namespace TangleHop
