/*
 * Serves banners, interstitials, rewarded videos and app-open ads through the mobile ads SDK.
 * InitProviderAsync starts the SDK, whose callback completes the awaited result. Each full-screen
 * format holds at most one loaded ad: a request discards the old one, the load handler stores the
 * new one and attaches its events, and closing it starts the next load. SDK callbacks pass through
 * OnMainThread, and the outcomes of interstitials and rewarded videos go to AdsManager. The
 * formats share appOpenAdCanShow, which keeps an app-open ad from following straight after another
 * full-screen ad.
 */
#include "quillmoor/Monetization/Advertisement/Providers/AdMob/AdMobHandler.h"

#include <utility>

#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/MonetizationLog.h"
#include "quillmoor/Monetization/Platform.h"

namespace Quillmoor {
namespace {

constexpr double SECONDS_PER_HOUR = 3600.0;
constexpr const char* UNKNOWN_ERROR = "Unknown error";

// The SDK this build talks to: none without MODULE_ADMOB.
std::shared_ptr<Sdk::IMobileAds> BuildSdk() {
#ifdef MODULE_ADMOB
    return Sdk::MobileAds::Get();
#else
    return nullptr;
#endif
}

// The load handlers also come here when the ad is null but no error was given, so both a missing
// error and an empty message fall back to the fixed text.
std::string LoadErrorMessage(const std::optional<Sdk::AdError>& error) {
    return error && !error->Message.empty() ? error->Message : UNKNOWN_ERROR;
}

}  // namespace

// The explicit template arguments all go to Args, the parameters of the SDK callback; Work is
// deduced from the lambda. OnMainThread<> therefore makes a callback without parameters.
template <class... Args, class Work>
auto AdMobHandler::OnMainThread(Work work) {
    return
        [alive = std::weak_ptr<const char>(alive_), work = std::move(work)](const Args&... args) {
            // The arguments are captured by value because the SDK's references need not outlive
            // its call. The callback itself touches no member of the handler.
            AdsManager::CallEventInMainThread([alive, work, args...] {
                // Tested when the queued step runs, not when it is queued, since the provider can
                // be destroyed in between and work usually holds a raw this.
                if (!alive.expired()) work(args...);
            });
        };
}

AdMobHandler::AdMobHandler(AdProvider providerType) : AdProviderHandler(providerType) {}

Awaitable<bool> AdMobHandler::InitProviderAsync() {
    // Without adsSettings, config keeps its default values, and the ad unit ids are read from
    // those.
    if (adsSettings) config = adsSettings->AdMobContainer();
    sdk_ = BuildSdk();
    // sdk_ stays null in this case, so each request method returns before it loads anything.
    if (!sdk_) {
        MonetizationLog::Warning("[AdsManager]: AdMob SDK is not available in this build.");
        return Awaitable<bool>::FromResult(false);
    }
    sdk_->SetiOSAppPauseOnBackground(true);
    Sdk::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = Sdk::TagForChildDirectedTreatment::Unspecified;
    if (monetizationSettings) configuration.testDeviceIds = monetizationSettings->TestDevices();
    // Set before Initialize, so the configuration is in place before OnSdkInitialized can load the
    // first app-open ad.
    sdk_->SetRequestConfiguration(configuration);
    sdk_->Initialize(OnMainThread<Sdk::InitializationStatus>(
        [this](const Sdk::InitializationStatus&) { OnSdkInitialized(); }));
    // OnSdkInitialized completes this result. If the provider is destroyed first, the source's
    // destructor destroys the waiting coroutine instead of resuming it.
    return initialized_.GetAwaitable();
}

void AdMobHandler::OnSdkInitialized() {
    MonetizationLog::Info("[AdsManager]: AdMob SDK initialized successfully.");
    if (config.UseAppOpenAd()) {
        LoadAppOpenAd();
        sdk_->AppStateChanged().Add(OnMainThread<Sdk::AppState>(
            [this](const Sdk::AppState& state) { OnAppStateChanged(state); }));
    }
    // Comes last because SetResult resumes the waiting coroutine inside the call; by then the
    // app-open load has been requested and the app state listener is in place.
    initialized_.SetResult(true);
}

// Banners.

void AdMobHandler::ShowBanner() {
    if (!bannerView) RequestBanner();
    // Checked again because RequestBanner leaves the view null when there is no SDK.
    if (bannerView) bannerView->Show();
}

void AdMobHandler::HideBanner() {
    if (bannerView) bannerView->Hide();
}

void AdMobHandler::DestroyBanner() {
    if (!bannerView) return;
    bannerView->Destroy();
    bannerView.reset();
}

void AdMobHandler::RequestBanner() {
    DestroyBanner();
    if (!sdk_) return;
    bannerView = sdk_->CreateBannerView(GetBannerID(), GetAdSize(), GetAdPosition());
    // The events are attached before LoadAd, so the outcome of the load cannot arrive unheard.
    AttachBannerEvents(*bannerView);
    bannerView->LoadAd(GetAdRequest());
}

Sdk::AdSize AdMobHandler::GetAdSize() const {
    switch (config.BannerType()) {
        case AdMobContainer::BannerPlacementType::MediumRectangle:
            return Sdk::AdSize::MediumRectangle();
        case AdMobContainer::BannerPlacementType::IABBanner:
            return Sdk::AdSize::IABBanner();
        case AdMobContainer::BannerPlacementType::Leaderboard:
            return Sdk::AdSize::Leaderboard();
        case AdMobContainer::BannerPlacementType::Banner:
            break;
    }
    // Shared by the Banner case and by a value outside the enumeration, so a size is returned
    // either way.
    return Sdk::AdSize::Banner();
}

Sdk::AdPosition AdMobHandler::GetAdPosition() const {
    return config.BannerPosition() == BannerPosition::Top ? Sdk::AdPosition::Top
                                                          : Sdk::AdPosition::Bottom;
}

void AdMobHandler::AttachBannerEvents(Sdk::BannerView& view) {
    view.OnBannerAdLoaded.Add(OnMainThread<>([this] {
        MonetizationLog::Info("[AdsManager]: AdMob banner ad loaded.");
        OnProviderAdLoaded(AdType::Banner);
    }));
    view.OnBannerAdLoadFailed.Add(OnMainThread<Sdk::AdError>([](const Sdk::AdError& error) {
        MonetizationLog::Warning("[AdsManager]: AdMob banner ad failed to load: " + error.Message);
    }));
    view.OnAdPaid.Add(OnMainThread<Sdk::AdValue>([](const Sdk::AdValue& value) {
        MonetizationLog::Info("[AdsManager]: AdMob banner ad paid: " + std::to_string(value.value) +
                              " " + value.currencyCode);
    }));
    view.OnAdClicked.Add(
        OnMainThread<>([] { MonetizationLog::Info("[AdsManager]: AdMob banner ad clicked."); }));
    view.OnAdFullScreenContentClosed.Add(OnMainThread<>([] {
        MonetizationLog::Info("[AdsManager]: AdMob banner ad full screen content closed.");
    }));
}

// Interstitials.

void AdMobHandler::RequestInterstitial() {
    // From here until the new load succeeds, IsInterstitialLoaded answers false.
    if (interstitial) {
        interstitial->Destroy();
        interstitial.reset();
    }
    if (!sdk_) return;
    sdk_->LoadInterstitialAd(
        GetInterstitialID(), GetAdRequest(),
        OnMainThread<std::shared_ptr<Sdk::InterstitialAd>, std::optional<Sdk::AdError>>(
            [this](const std::shared_ptr<Sdk::InterstitialAd>& ad,
                   const std::optional<Sdk::AdError>& error) { OnInterstitialLoaded(ad, error); }));
}

void AdMobHandler::OnInterstitialLoaded(std::shared_ptr<Sdk::InterstitialAd> ad,
                                        const std::optional<Sdk::AdError>& error) {
    if (!ad || error) {
        // The retry is handed to the base class rather than wrapped by OnMainThread, so the
        // closure has to check alive_ itself before it touches this.
        HandleAdLoadFailure(AdType::Interstitial, LoadErrorMessage(error), interstitialRetryAttempt,
                            [this, alive = std::weak_ptr<const char>(alive_)] {
                                if (!alive.expired()) RequestInterstitial();
                            });
        return;
    }
    interstitial = std::move(ad);
    // A successful load ends the run of failures, so the next failure counts from the default
    // again.
    interstitialRetryAttempt = RETRY_ATTEMPT_DEFAULT_VALUE;
    MonetizationLog::Info("[AdsManager]: AdMob interstitial ad loaded.");
    OnProviderAdLoaded(AdType::Interstitial);
    AttachInterstitialEvents(*interstitial);
}

void AdMobHandler::AttachInterstitialEvents(Sdk::InterstitialAd& ad) {
    ad.OnAdFullScreenContentOpened.Add(OnMainThread<>([this] {
        appOpenAdCanShow = false;
        OnProviderAdDisplayed(AdType::Interstitial);
    }));
    ad.OnAdFullScreenContentClosed.Add(OnMainThread<>([this] {
        // Set again because an app state change while the ad was open puts the flag back to true.
        // For example: opened sets false, Background sets true, closed sets false; a Foreground
        // event that follows then skips the app-open ad and sets true.
        appOpenAdCanShow = false;
        OnProviderAdClosed(AdType::Interstitial);
        ExecuteInterstitialCallback(true);
        AdsManager::ResetInterstitialDelayTime();
        // Destroys the very ad that raised this event. That works because this step runs from the
        // main-thread queue and not inside the ad's own callback.
        RequestInterstitial();
    }));
    ad.OnAdFullScreenContentFailed.Add(OnMainThread<Sdk::AdError>([this](const Sdk::AdError& e) {
        MonetizationLog::Error("[AdsManager]: AdMob interstitial ad failed to show: " + e.Message);
        // A failed show reports false and, unlike a closed ad, leaves the interstitial delay
        // alone.
        ExecuteInterstitialCallback(false);
        RequestInterstitial();
    }));
}

void AdMobHandler::ShowInterstitial(AdvertisementCallback callback) {
    interstitialCallback = std::move(callback);
    if (interstitial) interstitial->Show();
}

bool AdMobHandler::IsInterstitialLoaded() {
    // Holding an ad is not enough: the SDK may no longer let it be shown.
    return interstitial && interstitial->CanShowAd();
}

void AdMobHandler::ExecuteInterstitialCallback(bool result) {
    AdsManager::ExecuteInterstitialCallback(result);
}

// Rewarded videos.

void AdMobHandler::RequestRewardedVideo() {
    if (rewardBasedVideo) {
        rewardBasedVideo->Destroy();
        rewardBasedVideo.reset();
    }
    if (!sdk_) return;
    sdk_->LoadRewardedAd(
        GetRewardedVideoID(), GetAdRequest(),
        OnMainThread<std::shared_ptr<Sdk::RewardedAd>, std::optional<Sdk::AdError>>(
            [this](const std::shared_ptr<Sdk::RewardedAd>& ad,
                   const std::optional<Sdk::AdError>& error) { OnRewardedLoaded(ad, error); }));
}

void AdMobHandler::OnRewardedLoaded(std::shared_ptr<Sdk::RewardedAd> ad,
                                    const std::optional<Sdk::AdError>& error) {
    if (!ad || error) {
        HandleAdLoadFailure(AdType::RewardedVideo, LoadErrorMessage(error), rewardedRetryAttempt,
                            [this, alive = std::weak_ptr<const char>(alive_)] {
                                if (!alive.expired()) RequestRewardedVideo();
                            });
        return;
    }
    rewardBasedVideo = std::move(ad);
    rewardedRetryAttempt = RETRY_ATTEMPT_DEFAULT_VALUE;
    MonetizationLog::Info("[AdsManager]: AdMob rewarded video ad loaded.");
    OnProviderAdLoaded(AdType::RewardedVideo);
    AttachRewardedEvents(*rewardBasedVideo);
}

void AdMobHandler::AttachRewardedEvents(Sdk::RewardedAd& ad) {
    ad.OnAdFullScreenContentOpened.Add(OnMainThread<>([this] { appOpenAdCanShow = false; }));
    ad.OnAdFullScreenContentClosed.Add(OnMainThread<>([this] {
        appOpenAdCanShow = false;
        OnProviderAdClosed(AdType::RewardedVideo);
        // Reported on every close, also after an earned reward, so AdsManager can receive both
        // true and false for one video.
        AdsManager::ExecuteRewardVideoCallback(false);
        RequestRewardedVideo();
    }));
    ad.OnAdFullScreenContentFailed.Add(OnMainThread<Sdk::AdError>([this](const Sdk::AdError& e) {
        MonetizationLog::Error("[AdsManager]: AdMob rewarded video ad failed to show: " +
                               e.Message);
        AdsManager::ExecuteRewardVideoCallback(false);
        // A failed show takes the same path as a failed load, with the same attempt counter, while
        // the interstitial requests a new ad directly.
        HandleAdLoadFailure(AdType::RewardedVideo, e.Message, rewardedRetryAttempt,
                            [this, alive = std::weak_ptr<const char>(alive_)] {
                                if (!alive.expired()) RequestRewardedVideo();
                            });
    }));
}

void AdMobHandler::ShowRewardedVideo(AdvertisementCallback callback) {
    rewardedVideoCallback = std::move(callback);
    if (!rewardBasedVideo) return;
    // Runs when the reward is earned, not when the video opens. A video closed early therefore
    // raises the closed event and reports false, but never counts as displayed.
    rewardBasedVideo->Show(OnMainThread<Sdk::Reward>([this](const Sdk::Reward&) {
        OnProviderAdDisplayed(AdType::RewardedVideo);
        AdsManager::ExecuteRewardVideoCallback(true);
        AdsManager::ResetInterstitialDelayTime();
    }));
}

bool AdMobHandler::IsRewardedVideoLoaded() {
    return rewardBasedVideo && rewardBasedVideo->CanShowAd();
}

// App-open advertisements.

void AdMobHandler::LoadAppOpenAd() {
    if (appOpenAd) {
        appOpenAd->Destroy();
        appOpenAd.reset();
    }
    if (!sdk_) return;
    sdk_->LoadAppOpenAd(
        GetAppOpenID(), GetAdRequest(),
        OnMainThread<std::shared_ptr<Sdk::AppOpenAd>, std::optional<Sdk::AdError>>(
            [this](const std::shared_ptr<Sdk::AppOpenAd>& ad,
                   const std::optional<Sdk::AdError>& error) { OnAppOpenLoaded(ad, error); }));
}

void AdMobHandler::OnAppOpenLoaded(std::shared_ptr<Sdk::AppOpenAd> ad,
                                   const std::optional<Sdk::AdError>& error) {
    if (!ad || error) {
        MonetizationLog::Warning("[AdsManager]: AdMob app open ad failed to load: " +
                                 (error ? error->Message : std::string()));
        return;
    }
    appOpenAd = std::move(ad);
    // Fixed when the ad arrives, not when it was requested. With 4 hours and a clock at 1000, the
    // limit is 1000 + 4 * 3600 = 15400 seconds; at exactly 15400 the ad already counts as expired.
    appOpenAdExpireTime =
        Platform::Clock().Now() + config.AppOpenAdExpirationHoursTime() * SECONDS_PER_HOUR;
    MonetizationLog::Info("[AdsManager]: AdMob app open ad loaded.");
    AttachAppOpenEvents(*appOpenAd);
}

void AdMobHandler::AttachAppOpenEvents(Sdk::AppOpenAd& ad) {
    ad.OnAdFullScreenContentClosed.Add(OnMainThread<>([this] {
        MonetizationLog::Info("[AdsManager]: AdMob app open ad closed.");
        LoadAppOpenAd();
        // Undoes the DisableBanner of OnAppStateChanged. The failure handler below must do the
        // same, or the banner would stay off after an ad that never appeared.
        AdsManager::EnableBanner();
    }));
    ad.OnAdFullScreenContentFailed.Add(OnMainThread<Sdk::AdError>([this](const Sdk::AdError& e) {
        MonetizationLog::Error("[AdsManager]: AdMob app open ad failed to show: " + e.Message);
        LoadAppOpenAd();
        AdsManager::EnableBanner();
    }));
}

bool AdMobHandler::IsAppOpenAdAvailable() const {
    return appOpenAd && appOpenAd->CanShowAd() && Platform::Clock().Now() < appOpenAdExpireTime;
}

void AdMobHandler::OnAppStateChanged(Sdk::AppState state) {
    // IsAppOpenAdAvailable comes before Show because it also proves that appOpenAd is not null.
    if (state == Sdk::AppState::Foreground && appOpenAdCanShow && IsAppOpenAdAvailable()) {
        appOpenAd->Show();
        AdsManager::DisableBanner();
    }
    // Each state change, Background included, lifts the block, so clearing the flag holds back the
    // app-open ad for the next event only.
    appOpenAdCanShow = true;
}

}  // namespace Quillmoor
