// Registers the executable's advertising components for scene files: the lose panel's
// "SkipLevelReward", the hint button's "RewardedHint" and the example screens of the ads
// module ("AdsManagerExampleScript").
#pragma once

namespace TangleHop {
void RegisterAdComponents();
}
