// The test provider's overlay: a screen canvas kept across scene loads and drawn over
// everything, holding the banner strip and the two full-screen panels of the placeholder
// advertisements. The panels' buttons answer the manager for the advertisement on screen.
// Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "quillmoor/Monetization/AdsSettings.h"
#include "quillmoor/Monetization/Enums.h"

namespace Quillmoor {

class AdDummyController : public Engine::Component {
public:
    // The strip "Dummy Banner" and the panels "Dummy Interstitial" and "Dummy Rewarded Video".
    Engine::Handle<Engine::GameObject> bannerObject;
    Engine::Handle<Engine::GameObject> interstitialObject;
    Engine::Handle<Engine::GameObject> rewardedVideoObject;
    // The settings passed to Init.
    std::shared_ptr<const AdsSettings> adsSettings;

    // Builds "[Ad Dummy Controller]" with its canvas and the three elements in the current
    // World, and returns its controller. The elements are shown until Init hides them.
    static AdDummyController* CreateObject();

    // Keeps the settings, places the banner at their edge and hides all three elements.
    void Init(std::shared_ptr<const AdsSettings> settings);
    // Moves the banner to the top or bottom edge, full width.
    void SetBannerPosition(BannerPosition position);
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowRewardedVideo();

    // What the overlay shows, for the trace and tools.
    bool IsBannerShown() const;
    BannerPosition BannerEdge() const { return bannerPosition_; }
    bool IsInterstitialShown() const;
    bool IsRewardedVideoShown() const;

private:
    void CreateBannerUI(Engine::GameObject& parent);
    void CreateInterstitialUI(Engine::GameObject& parent);
    void CreateRewardedVideoUI(Engine::GameObject& parent);
    // "Button_" + label: 300 x 60 at `position` from the parent's centre, with a centred label.
    static Engine::GameObject* CreateButton(Engine::GameObject& parent, const std::string& label,
                                            Engine::Vec2 position, Engine::Color color,
                                            std::function<void()> onClick);

    BannerPosition bannerPosition_ = BannerPosition::Bottom;
};

}  // namespace Quillmoor
