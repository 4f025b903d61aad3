// The advertising SDK's stand-in on machines without the ad network's SDK. It behaves like the
// real one as the module sees it:
// - every callback and event arrives on the timer's worker thread after a delay from the
//   settings, never inside the call that caused it;
// - a malformed application or unit identifier is refused with an InvalidRequest error, and a
//   banner wider than the screen fails to load;
// - fill rate, latency and injected initialisation, load and show failures come from the
//   settings (AdNetworkStandInSettings.h);
// - the request configuration is accepted and changes nothing: it serves everyone alike;
// - full-screen advertisements are drawn as the network's own overlay (AdNetworkOverlay.h),
//   whose close control appears a few seconds after opening; a rewarded video earns its reward
//   only when it has played to its end before it is closed.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "quillmoor/Sdk/AdNetworkStandInSettings.h"
#include "quillmoor/Sdk/MobileAds.h"

namespace Engine {
class GameObject;
class IOneShotTimer;
class World;
}  // namespace Engine

namespace Quillmoor::Sdk {

struct AdNetworkState;

// The density-independent width of the stand-in's screen: wider banners do not fit.
inline constexpr int STAND_IN_SCREEN_WIDTH_DP = 360;

// What the stand-in shows and holds now, for its overlay, the trace and tests.
struct AdNetworkSnapshot {
    bool initialized = false;
    std::optional<AdFormat> shown;  // the full-screen advertisement on screen
    bool closeAvailable = false;    // its close control is there
    bool rewardEarned = false;      // the rewarded video on screen has played to its end
    // Per format: an advertisement that can be shown (for banners: a loaded view not destroyed).
    std::array<bool, AD_FORMAT_COUNT> loaded{};
    bool bannerShown = false;  // a loaded banner view is on screen
    AdSize bannerSize;
    AdPosition bannerPosition = AdPosition::Bottom;
};

class AdNetworkStandIn final : public IMobileAds {
public:
    static constexpr const char* OBJECT_NAME = "[Ad Network Stand-in]";

    // `timer` delivers every callback and event and must outlive the stand-in.
    AdNetworkStandIn(AdNetworkStandInSettings settings, Engine::IOneShotTimer& timer);
    ~AdNetworkStandIn() override;
    AdNetworkStandIn(const AdNetworkStandIn&) = delete;
    AdNetworkStandIn& operator=(const AdNetworkStandIn&) = delete;

    void SetiOSAppPauseOnBackground(bool pause) override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    void Initialize(std::function<void(const InitializationStatus&)> done) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                                 AdPosition position) override;
    void LoadInterstitialAd(const std::string& unitId, const AdRequest& request,
                            AdLoadCallback<InterstitialAd> done) override;
    void LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                        AdLoadCallback<RewardedAd> done) override;
    void LoadAppOpenAd(const std::string& unitId, const AdRequest& request,
                       AdLoadCallback<AppOpenAd> done) override;
    SdkEvent<AppState>& AppStateChanged() override;

    // The user's actions, main thread (the overlay's controls call them). Closing works only
    // once the close control is there; false otherwise.
    bool PressClose();
    // A click on the banner on screen: its clicked event. False without one.
    bool PressBanner();

    AdNetworkSnapshot Snapshot() const;
    const AdNetworkStandInSettings& settings() const;

    // Main thread. Creates the persistent object OBJECT_NAME in `world`: it draws the overlay,
    // and passes the app's life-cycle changes (Engine::AppState) on to AppStateChanged. When
    // that world ends, an advertisement on screen goes with it, closed without events.
    Engine::GameObject* AttachToWorld(Engine::World& world);

private:
    // Shared with the timer's pending callbacks, the advertisements and the per-frame object.
    std::shared_ptr<AdNetworkState> state_;
};

// Start-up of the game: settings from the world's assets folder, attached to `world` and
// installed as the process's advertising SDK.
std::shared_ptr<AdNetworkStandIn> InstallAdNetworkStandIn(Engine::World& world,
                                                          Engine::IOneShotTimer& timer);

}  // namespace Quillmoor::Sdk
