// The game behind the ad network's full-screen advertisement: as a phone pauses a game while a
// real network's advertisement covers it, the game's time stands still and its sound pauses
// while the stand-in's interstitial, rewarded video or app-open advertisement is on screen, and
// both resume when it closes (sound only when neither the pause menu nor the background holds
// it). Frames keep running with a zero game step, because the overlay, its close control and
// the ads module's queue live in the same world; the game's own pause (its time scale) is
// separate and unaffected. Main thread.
#pragma once

#include <memory>

namespace Quillmoor::Sdk {
class AdNetworkStandIn;
}

namespace TangleHop {

class NetworkAdPause {
public:
    explicit NetworkAdPause(std::weak_ptr<const Quillmoor::Sdk::AdNetworkStandIn> sdk);
    // Gives the sound back if it still holds it and nothing else does.
    ~NetworkAdPause();
    NetworkAdPause(const NetworkAdPause&) = delete;
    NetworkAdPause& operator=(const NetworkAdPause&) = delete;

    // Once before each frame: the game step for a frame of `step` seconds, zero while an
    // advertisement is on screen. Pauses the sound when one appears and resumes it when it goes.
    float GameStep(float step);
    bool holding() const { return holding_; }

private:
    std::weak_ptr<const Quillmoor::Sdk::AdNetworkStandIn> sdk_;
    bool holding_ = false;
};

}  // namespace TangleHop
