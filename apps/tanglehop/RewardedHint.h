// Hints beyond the free one, for a rewarded video: when the board asks for one more hint, a
// video is shown through the ads manager, and only a video watched to its reward grants it. A
// provider does not reload a video it has shown, so one is asked for (unless one is loaded)
// once the free hint has been used and again after every showing.
//
// The game itself knows nothing of advertisements, so this lives in the executable. Put it in
// the game scene, for instance on the hint button:
//
//   {"type": "RewardedHint"}
#pragma once

#include "game/Hint.h"

namespace TangleHop {

class RewardedHint : public Brisklane::HintRewardSource {
public:
    void PrepareExtraHint() override;
    void RequestExtraHint(std::function<void(bool earned)> answer) override;
};

}  // namespace TangleHop
