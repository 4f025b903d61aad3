// Registers the module's component types for scene files: "MonetizationInitModule",
// "AdEventExecutor", "CoroutineRunner", "AdsRewardsHolder" and "NoAdsReward", and the button
// action "ApplyReward" (a NoAdsReward on the target object applies its offer).
#pragma once

namespace Quillmoor {
void RegisterMonetizationComponents();
}
