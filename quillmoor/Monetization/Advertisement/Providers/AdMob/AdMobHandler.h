// The ad-network provider: banners, interstitials, rewarded videos and app-open advertisements
// from the ad network, through the advertising SDK's interface (quillmoor/Sdk/MobileAds.h) and
// nothing else. Built with MODULE_ADMOB; without it the provider reports that it could not
// initialise and serves nothing.
//
// Every SDK callback and event only queues its work with AdsManager::CallEventInMainThread;
// all state here is read and written on the main thread. A queued step of a provider that no
// longer exists does nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "quillmoor/Monetization/AdMobContainer.h"
#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"
#include "quillmoor/Sdk/MobileAds.h"

namespace Quillmoor {

class AdMobHandler final : public AdProviderHandler {
public:
    explicit AdMobHandler(AdProvider providerType);

    // Creates and loads the banner view on the first call, then shows it.
    void ShowBanner() override;
    void HideBanner() override;
    // Destroys the banner view; the next ShowBanner creates a new one.
    void DestroyBanner() override;
    // Discards a loaded interstitial and loads a new one; failures retry with back-off.
    void RequestInterstitial() override;
    void ShowInterstitial(AdvertisementCallback callback) override;
    bool IsInterstitialLoaded() override;
    void RequestRewardedVideo() override;
    void ShowRewardedVideo(AdvertisementCallback callback) override;
    bool IsRewardedVideoLoaded() override;

    // A banner view exists (created by ShowBanner, gone after DestroyBanner).
    bool HasBannerView() const { return bannerView != nullptr; }

protected:
    // Configures and initialises the SDK; completes true on the main thread once the SDK is
    // ready (never false while an SDK is installed), false at once without one.
    Awaitable<bool> InitProviderAsync() override;

private:
    void RequestBanner();
    Sdk::AdSize GetAdSize() const;
    Sdk::AdPosition GetAdPosition() const;
    void ExecuteInterstitialCallback(bool result);
    void LoadAppOpenAd();
    // Loaded, showable and not expired.
    bool IsAppOpenAdAvailable() const;
    void OnAppStateChanged(Sdk::AppState state);
    static Sdk::AdRequest GetAdRequest() { return {}; }

    const std::string& GetBannerID() const { return config.AndroidBannerID(); }
    const std::string& GetInterstitialID() const { return config.AndroidInterstitialID(); }
    const std::string& GetRewardedVideoID() const { return config.AndroidRewardedVideoID(); }
    const std::string& GetAppOpenID() const { return config.AndroidAppOpenAdID(); }

    void AttachBannerEvents(Sdk::BannerView& view);
    void AttachInterstitialEvents(Sdk::InterstitialAd& ad);
    void AttachRewardedEvents(Sdk::RewardedAd& ad);
    void AttachAppOpenEvents(Sdk::AppOpenAd& ad);
    void OnInterstitialLoaded(std::shared_ptr<Sdk::InterstitialAd> ad,
                              const std::optional<Sdk::AdError>& error);
    void OnRewardedLoaded(std::shared_ptr<Sdk::RewardedAd> ad,
                          const std::optional<Sdk::AdError>& error);
    void OnAppOpenLoaded(std::shared_ptr<Sdk::AppOpenAd> ad,
                         const std::optional<Sdk::AdError>& error);
    void OnSdkInitialized();

    // Wraps main-thread work for an SDK callback: the callback queues it, and it runs only while
    // this provider exists. Call on the main thread.
    template <class... Args, class Work>
    auto OnMainThread(Work work);

    std::shared_ptr<Sdk::BannerView> bannerView;
    std::shared_ptr<Sdk::InterstitialAd> interstitial;
    std::shared_ptr<Sdk::RewardedAd> rewardBasedVideo;
    std::shared_ptr<Sdk::AppOpenAd> appOpenAd;
    // Seconds of the module's clock after which the loaded app-open advertisement is not shown.
    double appOpenAdExpireTime = 0.0;
    bool appOpenAdCanShow = true;
    AdvertisementCallback interstitialCallback;
    AdvertisementCallback rewardedVideoCallback;
    AdMobContainer config;

    std::shared_ptr<Sdk::IMobileAds> sdk_;
    CompletionSource<bool> initialized_;
    // Watched by every queued step; gone with the provider.
    std::shared_ptr<const char> alive_ = std::make_shared<const char>(0);
};

}  // namespace Quillmoor
