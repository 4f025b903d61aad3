// The advertising SDK as the monetization module sees it: initialisation and the global request
// configuration, banner views, the three full-screen formats with their loads and events, the
// app-state notifier, and errors with a code and a message. A phone build binds this to the ad
// network's SDK; this machine uses the stand-in (AdNetworkStandIn.h). The ad-network provider
// talks to nothing else.
//
// Threads: every callback and event may arrive on any thread, and never inside the call that
// caused it. Operations are called on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Sdk {

// Error codes of the network.
enum class AdErrorCode : int {
    InternalError = 0,
    InvalidRequest = 1,
    NetworkError = 2,
    NoFill = 3
};

struct AdError {
    AdErrorCode code = AdErrorCode::InternalError;
    std::string Message;
};

// A listener list that the SDK raises from its own threads. Add listeners before the operation
// that can raise it; a raise calls the listeners it finds at that moment, outside the lock.
template <class... Args>
class SdkEvent {
public:
    using Listener = std::function<void(const Args&...)>;

    void Add(Listener listener) {
        std::lock_guard lock(mutex_);
        listeners_.push_back(std::move(listener));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        listeners_.clear();
    }
    void Raise(const Args&... args) const {
        std::vector<Listener> listeners;
        {
            std::lock_guard lock(mutex_);
            listeners = listeners_;
        }
        for (const Listener& listener : listeners)
            listener(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<Listener> listeners_;
};

enum class TagForChildDirectedTreatment { Unspecified, True, False };
enum class TagForUnderAgeOfConsent { Unspecified, True, False };

// Applies to every request made after it is set.
struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment =
        TagForChildDirectedTreatment::Unspecified;
    TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
    std::vector<std::string> testDeviceIds;
};

// What the initialisation callback reports; informative only.
struct InitializationStatus {
    std::string description;
};

// A default request: nothing to set.
struct AdRequest {};

// Banner sizes in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;

    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize MediumRectangle() { return {300, 250}; }
    static constexpr AdSize IABBanner() { return {468, 60}; }
    static constexpr AdSize Leaderboard() { return {728, 90}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };

// Earnings of one impression: `value` in millionths of the currency unit.
struct AdValue {
    int64_t value = 0;
    std::string currencyCode;
};

struct Reward {
    std::string type;
    double amount = 0.0;
};

enum class AppState { Background, Foreground };

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The view is gone for good; later calls do nothing and it raises no more events.
    virtual void Destroy() = 0;

    SdkEvent<> OnBannerAdLoaded;
    SdkEvent<AdError> OnBannerAdLoadFailed;
    SdkEvent<AdValue> OnAdPaid;
    SdkEvent<> OnAdClicked;
    SdkEvent<> OnAdFullScreenContentClosed;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    // True until the advertisement was shown or destroyed.
    virtual bool CanShowAd() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    SdkEvent<> OnAdFullScreenContentOpened;
    SdkEvent<> OnAdFullScreenContentClosed;
    SdkEvent<AdError> OnAdFullScreenContentFailed;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual bool CanShowAd() const = 0;
    // `onUserEarnedReward` runs once the user has earned the reward, not at all otherwise.
    virtual void Show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
    virtual void Destroy() = 0;

    SdkEvent<> OnAdFullScreenContentOpened;
    SdkEvent<> OnAdFullScreenContentClosed;
    SdkEvent<AdError> OnAdFullScreenContentFailed;
};

class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual bool CanShowAd() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    SdkEvent<> OnAdFullScreenContentClosed;
    SdkEvent<AdError> OnAdFullScreenContentFailed;
};

// Each load callback runs once, with an advertisement or with an error.
template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class IMobileAds {
public:
    virtual ~IMobileAds() = default;

    // Whether the game pauses while a full-screen advertisement is up; only iOS reads it.
    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    // `done` runs once when the SDK is ready.
    virtual void Initialize(std::function<void(const InitializationStatus&)> done) = 0;

    // A banner view on `unitId`, loaded by its LoadAd; shown once loaded until hidden.
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual void LoadInterstitialAd(const std::string& unitId, const AdRequest& request,
                                    AdLoadCallback<InterstitialAd> done) = 0;
    virtual void LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                                AdLoadCallback<RewardedAd> done) = 0;
    virtual void LoadAppOpenAd(const std::string& unitId, const AdRequest& request,
                               AdLoadCallback<AppOpenAd> done) = 0;

    // Raised with Background or Foreground when the application changes state.
    virtual SdkEvent<AppState>& AppStateChanged() = 0;
};

// The SDK's entry: the process's installed SDK. Empty until the host installs one; the
// ad-network provider then cannot start.
class MobileAds {
public:
    MobileAds() = delete;

    static void Install(std::shared_ptr<IMobileAds> sdk);
    static std::shared_ptr<IMobileAds> Get();
};

}  // namespace Quillmoor::Sdk
