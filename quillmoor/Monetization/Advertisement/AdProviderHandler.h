// The base of every advertisement provider. The ads manager hands a selected provider its
// settings, initialises it once and then calls its ten operations; the base adds the shared
// initialisation sequence, the relays through which a provider reports its advertisements, and
// the load-retry policy with exponential back-off. Main thread, except where noted.
#pragma once

#include <memory>
#include <string>

#include "quillmoor/Core/Multicast.h"
#include "quillmoor/Core/SimpleCallback.h"
#include "quillmoor/Monetization/AdsSettings.h"
#include "quillmoor/Monetization/Advertisement/Awaitable.h"
#include "quillmoor/Monetization/Enums.h"
#include "quillmoor/Monetization/MonetizationSettings.h"

namespace Quillmoor {

class AdProviderHandler {
public:
    // Outcome of a show request: an interstitial shown and closed, or a rewarded video's reward
    // earned.
    using AdvertisementCallback = Multicast<void(bool result)>;

    explicit AdProviderHandler(AdProvider providerType);
    virtual ~AdProviderHandler() = default;
    AdProviderHandler(const AdProviderHandler&) = delete;
    AdProviderHandler& operator=(const AdProviderHandler&) = delete;

    AdProvider ProviderType() const { return providerType; }
    // True once InitAsync succeeded.
    bool IsInitialized() const { return isInitialized_; }

    // Keeps the module settings and their advertising settings (active providers only).
    void LinkSettings(std::shared_ptr<const MonetizationSettings> settings);
    // Initialises the provider: on success marks it initialised, reports it to the manager and
    // logs. The result is that of InitProviderAsync, an error included; nothing retries.
    Awaitable<bool> InitAsync();

    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    // Starts loading an interstitial.
    virtual void RequestInterstitial() = 0;
    // Providers answer through AdsManager::ExecuteInterstitialCallback, not through `callback`.
    virtual void ShowInterstitial(AdvertisementCallback callback) = 0;
    virtual bool IsInterstitialLoaded() = 0;
    // Starts loading a rewarded video.
    virtual void RequestRewardedVideo() = 0;
    // Providers answer through AdsManager::ExecuteRewardVideoCallback, not through `callback`.
    virtual void ShowRewardedVideo(AdvertisementCallback callback) = 0;
    virtual bool IsRewardedVideoLoaded() = 0;

    int InterstitialRetryAttempt() const { return interstitialRetryAttempt; }
    int RewardedRetryAttempt() const { return rewardedRetryAttempt; }

protected:
    static constexpr int RETRY_ATTEMPT_DEFAULT_VALUE = 1;
    // The highest counter value for which a failed load is retried.
    static constexpr int MAX_RETRY_ATTEMPTS = 5;

    // Sets the provider up; completes exactly once, true when it is ready, on the main thread.
    virtual Awaitable<bool> InitProviderAsync() = 0;

    // After a failed load: while `retryAttempt` is at most MAX_RETRY_ATTEMPTS, schedules
    // `retryAction` on the main thread after 2^retryAttempt seconds and counts the attempt;
    // beyond that, reports the final failure and leaves the counter. Providers reset the counter
    // to RETRY_ATTEMPT_DEFAULT_VALUE after each successful load.
    void HandleAdLoadFailure(AdType adType, const std::string& errorMessage, int& retryAttempt,
                             SimpleCallback retryAction);

    // Relays to the manager with this provider's type; safe from any thread.
    void OnProviderAdLoaded(AdType adType) const;
    void OnProviderAdDisplayed(AdType adType) const;
    void OnProviderAdClosed(AdType adType) const;

    int interstitialRetryAttempt = RETRY_ATTEMPT_DEFAULT_VALUE;
    int rewardedRetryAttempt = RETRY_ATTEMPT_DEFAULT_VALUE;
    AdProvider providerType;
    std::shared_ptr<const MonetizationSettings> monetizationSettings;
    std::shared_ptr<const AdsSettings> adsSettings;

private:
    bool isInitialized_ = false;
};

}  // namespace Quillmoor
