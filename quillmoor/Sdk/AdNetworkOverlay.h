// The ad network stand-in's own drawing, built in code from the engine's interface: a persistent
// overlay canvas above every other one (the game's, the consent form's and the test provider's)
// holding the banner view and the full-screen advertisement. It looks like a network's
// advertisement, not like the test provider's dark placeholder panels: a light page with an
// "Ad" badge, an advertiser's card, a countdown, a round close control that appears after the
// delay and, for rewarded videos, a progress bar. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "quillmoor/Sdk/AdNetworkStandIn.h"

namespace Engine {
class Text;
class World;
class RectTransform;
}  // namespace Engine

namespace Quillmoor::Sdk {

class AdNetworkOverlay : public Engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "[Ad Network Overlay]";
    static constexpr const char* BANNER = "AdNetworkBanner";
    static constexpr const char* FULL_SCREEN = "AdNetworkFullScreen";
    static constexpr const char* CLOSE_BUTTON = "AdNetworkCloseButton";
    // Above the test provider's overlay (9999) and the consent form (1000).
    static constexpr int SORTING_ORDER = 10000;

    struct Controls {
        std::function<void()> close;
        std::function<void()> bannerClick;
    };

    // Builds the overlay as a root object of `world` that scene loads keep; all hidden.
    static AdNetworkOverlay* Create(Engine::World& world, Controls controls);

    // Shows what `snapshot` holds. `secondsShown`: how long the full-screen advertisement has
    // been on screen, for its countdown and progress bar.
    void Sync(const AdNetworkSnapshot& snapshot, const AdNetworkStandInSettings& settings,
              double secondsShown);

private:
    void SyncBanner(const AdNetworkSnapshot& snapshot);
    void SyncFullScreen(const AdNetworkSnapshot& snapshot, const AdNetworkStandInSettings& settings,
                        double secondsShown);
    // Sets a label only when its text changes, so a steady frame allocates nothing.
    static void SetText(Engine::Text* label, int& shownValue, int value, const char* prefix,
                        const char* suffix);

    Controls controls_;
    Engine::Handle<Engine::GameObject> banner_;
    Engine::Handle<Engine::GameObject> fullScreen_;
    Engine::Handle<Engine::GameObject> closeButton_;
    Engine::Handle<Engine::GameObject> eventSystem_;
    Engine::Handle<Engine::GameObject> progress_;
    Engine::Handle<Engine::RectTransform> progressFill_;
    Engine::Handle<Engine::Text> formatLabel_;
    Engine::Handle<Engine::Text> countdown_;
    std::optional<AdFormat> drawnFormat_;
    int countdownValue_ = -1;
};

}  // namespace Quillmoor::Sdk
