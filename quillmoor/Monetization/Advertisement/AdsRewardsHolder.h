// A button that offers a rewarded video for a reward. A press asks the ads manager to show a
// video; when the manager answers that the reward was earned, ApplyReward grants it. The base
// only logs; a game-specific subclass replaces ApplyReward with the real reward. Listens to the
// button only while enabled. Main thread.
//
//   {"type": "AdsRewardsHolder", "rewardButton": "Canvas/Offer", "rewardId": "coins"}
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

namespace Quillmoor {

class AdsRewardsHolder : public Engine::Component {
public:
    // The button that starts the rewarded video; set in the scene.
    Engine::Handle<Engine::Button> rewardButton;
    // The reward's name in the log lines.
    std::string rewardId = "default_reward";

    void OnEnable() override;
    void OnDisable() override;
    // Scene fields: "rewardButton" (object path of a Button), "rewardId".
    void Deserialize(Engine::FieldReader& reader) override;

protected:
    // Grants the reward; called on the main thread once the manager has answered true.
    virtual void ApplyReward();

private:
    void OnRewardButtonClicked();

    // The button the click listener was added to, so it is removed from that one.
    Engine::Handle<Engine::Button> listenedButton_;
    int clickListener_ = 0;
};

}  // namespace Quillmoor
