// The ads manager's advertisement operations: interstitials with their lock, rewarded videos,
// banners, the forced-ad flag and the consent pass-throughs.
#include <utility>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/MonetizationLog.h"
#include "quillmoor/Monetization/Platform.h"
#include "quillmoor/Sdk/ConsentService.h"

namespace Quillmoor {

bool AdsManager::IsReady() {
    return isModuleInitialized && settings != nullptr;
}

// Null has two causes: the format is switched off, or its provider was not among the selected
// ones. Callers treat both alike.
AdProviderHandler* AdsManager::Routed(AdProvider type) {
    return type == AdProvider::Disable ? nullptr : ActiveProvider(type);
}

// Replaces the current lock instead of extending it, so a later call can shorten it: locked until
// 130, a call at 110 with a delay of 5 moves the end to 115.
void AdsManager::LockInterstitialsFor(float delay) {
    // Summed in single precision, as the lock has always been kept.
    lastInterstitialTime = static_cast<double>(static_cast<float>(Platform::Clock().Now()) + delay);
}

void AdsManager::RequestInterstitial() {
    if (!IsReady()) return;
    if (AdProviderHandler* provider = Routed(settings->InterstitialType())) {
        provider->RequestInterstitial();
    }
}

bool AdsManager::IsInterstitialLoaded() {
    if (!IsReady()) return false;
    AdProviderHandler* provider = Routed(settings->InterstitialType());
    return provider && provider->IsInterstitialLoaded();
}

void AdsManager::ShowInterstitial(AdvertisementCallback callback, bool ignoreConditions) {
    // Stored before the checks, because each refusal below is answered through
    // ExecuteInterstitialCallback, which reads this field. A newer request replaces a caller still
    // waiting.
    interstitalCallback = callback;
    // IsReady has to come first: the last test reads the settings, which may be null before
    // start-up. These tests hold even with ignoreConditions.
    if (!IsReady() || !IsForcedAdEnabled() || !Monetization::IsActive() ||
        settings->InterstitialType() == AdProvider::Disable) {
        ExecuteInterstitialCallback(false);
        return;
    }
    // The lock is tested first, so the extra conditions are not asked while interstitials are
    // locked.
    if (!ignoreConditions && (!CheckInterstitialTime() || !CheckExtraInterstitialCondition())) {
        ExecuteInterstitialCallback(false);
        return;
    }
    AdProviderHandler* provider = Routed(settings->InterstitialType());
    if (!provider || !provider->IsInitialized() || !provider->IsInterstitialLoaded()) {
        ExecuteInterstitialCallback(false);
        return;
    }
    // With a positive duration the ad is shown by a routine after that many seconds, with the
    // loading message logged first; with zero it is shown within this call.
    if (settings->LoadingAdDuration() > 0.0f) {
        if (AdEventExecutor* executor = eventExecutor.Get()) {
            executor->StartRoutine(ShowInterstitialWithLoadingCoroutine(provider, callback));
        }
        return;
    }
    provider->ShowInterstitial(callback);
}

// The callback is taken by value so that it lives in the coroutine's frame across the wait, after
// the caller's own copy is gone.
Engine::Routine AdsManager::ShowInterstitialWithLoadingCoroutine(AdProviderHandler* provider,
                                                                 AdvertisementCallback callback) {
    MonetizationLog::Info("[AdsManager]: Loading ad... (" + settings->LoadingMessage() + ")");
    co_await Engine::WaitSeconds{settings->LoadingAdDuration()};
    provider->ShowInterstitial(callback);
}

void AdsManager::ExecuteInterstitialCallback(bool result) {
    // The pending caller is taken before it is called, so a caller that asks again from its
    // answer keeps its new request.
    CallEventInMainThread([result] { std::exchange(interstitalCallback, {})(result); });
}

bool AdsManager::CheckInterstitialTime() {
    // Strictly less, so the exact end of the lock still counts as locked: with a lock at 130, a
    // clock of 130 is refused and anything later passes.
    return lastInterstitialTime < Platform::Clock().Now();
}

bool AdsManager::CheckExtraInterstitialCondition() {
    return InterstitialConditions.AllOf();
}

void AdsManager::ResetInterstitialDelayTime() {
    // Without settings there is no showing delay to apply, so the lock stays as it is. The
    // displayed and closed relays reach this from the queue.
    if (settings) LockInterstitialsFor(settings->InterstitialShowingDelay());
}

void AdsManager::SetInterstitialDelayTime(float delay) {
    LockInterstitialsFor(delay);
}

// Runs at the end of each per-frame step and tries an interstitial whenever the lock has run out.
void AdsManager::AutoShowInterstitial() {
    if (!settings || !settings->AutoShowInterstitial() || !isModuleInitialized) return;
    if (!(lastInterstitialTime < Platform::Clock().Now())) return;
    ShowInterstitial({}, false);
    // Locked again whether or not an ad was shown, so a refusal is retried after the showing delay
    // and not on the next frame. It must follow the call above, because ShowInterstitial tests the
    // same lock and would refuse if it were renewed first.
    LockInterstitialsFor(settings->InterstitialShowingDelay());
}

void AdsManager::RequestRewardBasedVideo() {
    if (!IsReady()) return;
    if (AdProviderHandler* provider = Routed(settings->RewardedVideoType())) {
        provider->RequestRewardedVideo();
    }
}

bool AdsManager::IsRewardBasedVideoLoaded() {
    if (!IsReady()) return false;
    AdProviderHandler* provider = Routed(settings->RewardedVideoType());
    return provider && provider->IsRewardedVideoLoaded();
}

void AdsManager::ShowRewardBasedVideo(AdvertisementCallback callback, bool showErrorMessage) {
    rewardedVideoCallback = callback;
    // Opens the showing for one answer; ExecuteRewardVideoCallback closes it. It must be set
    // before the checks, or the refusal at the end would be dropped.
    waitingForRewardVideoCallback = true;
    AdProviderHandler* provider =
        IsReady() && Monetization::IsActive() ? Routed(settings->RewardedVideoType()) : nullptr;
    // A non-null provider implies that the manager is ready, so the settings can be read inside.
    // Without one the request is refused with no warning, even when showErrorMessage is set.
    if (provider) {
        if (provider->IsInitialized() && provider->IsRewardedVideoLoaded()) {
            if (settings->LoadingAdDuration() <= 0.0f) {
                provider->ShowRewardedVideo(callback);
            } else if (AdEventExecutor* executor = eventExecutor.Get()) {
                executor->StartRoutine(ShowRewardedVideoWithLoadingCoroutine(provider, callback));
            }
            return;
        }
        if (showErrorMessage) {
            MonetizationLog::Warning("[AdsManager]: Rewarded video is not loaded yet.");
        }
    }
    ExecuteRewardVideoCallback(false);
}

Engine::Routine AdsManager::ShowRewardedVideoWithLoadingCoroutine(AdProviderHandler* provider,
                                                                  AdvertisementCallback callback) {
    MonetizationLog::Info("[AdsManager]: Loading ad... (" + settings->LoadingMessage() + ")");
    co_await Engine::WaitSeconds{settings->LoadingAdDuration()};
    provider->ShowRewardedVideo(callback);
}

void AdsManager::ExecuteRewardVideoCallback(bool result) {
    if (!waitingForRewardVideoCallback) return;
    // Cleared when the answer is queued, not when it is delivered, so a second answer arriving in
    // the same frame is already ignored.
    waitingForRewardVideoCallback = false;
    // Taken before it is called, as for interstitials.
    CallEventInMainThread([result] { std::exchange(rewardedVideoCallback, {})(result); });
}

void AdsManager::ShowBanner() {
    // The first-ads step comes through here too, so a DisableBanner call made before it also keeps
    // that first banner away.
    if (!IsReady() || !IsForcedAdEnabled() || !isBannerActive) return;
    if (AdProviderHandler* provider = Routed(settings->BannerType())) provider->ShowBanner();
}

void AdsManager::HideBanner() {
    if (!IsReady()) return;
    if (AdProviderHandler* provider = Routed(settings->BannerType())) provider->HideBanner();
}

void AdsManager::DestroyBanner() {
    if (!IsReady()) return;
    if (AdProviderHandler* provider = Routed(settings->BannerType())) provider->DestroyBanner();
}

// The flag goes first because ShowBanner tests it. With forced ads off the flag still changes, but
// no banner appears.
void AdsManager::EnableBanner() {
    isBannerActive = true;
    ShowBanner();
}

void AdsManager::DisableBanner() {
    isBannerActive = false;
    HideBanner();
}

bool AdsManager::IsForcedAdEnabled() {
    return save && save->IsForcedAdEnabled();
}

// The flag is changed and saved before the event is raised, so listeners that ask
// IsForcedAdEnabled already get false. The event is raised on repeated calls as well.
void AdsManager::DisableForcedAd() {
    if (save) {
        save->SetIsForcedAdEnabled(false);
        SaveAdData();
    }
    ForcedAdDisabled.Raise();
    // Works with forced ads off, because DestroyBanner tests readiness and not the flag.
    DestroyBanner();
    MonetizationLog::Info("[AdsManager]: Forced ads disabled (no-ads purchased).");
}

void AdsManager::SaveAdData() {
    Engine::World* world = Engine::World::Current();
    // Without a current World nothing is written, and the change stays in memory.
    if (!save || !world) return;
    save->Flush();
    world->prefs.SetString(ADS_SAVE_KEY, save->ToJson());
    world->prefs.Save();
}

bool AdsManager::CanRequestAds() {
    const auto consent = Sdk::ConsentSdk::Get();
    return consent && consent->CanRequestAds();
}

ConsentRequirementStatus AdsManager::GetConsentStatus() {
    const auto consent = Sdk::ConsentSdk::Get();
    if (!consent) return ConsentRequirementStatus::Unknown;
    // Values other than the two named ones are reported as Unknown, the same answer as without a
    // consent service.
    switch (consent->GetPrivacyOptionsRequirementStatus()) {
        case Sdk::PrivacyOptionsRequirementStatus::NotRequired:
            return ConsentRequirementStatus::NotRequired;
        case Sdk::PrivacyOptionsRequirementStatus::Required:
            return ConsentRequirementStatus::Required;
        default:
            return ConsentRequirementStatus::Unknown;
    }
}

void AdsManager::ResetConsentState() {
    const auto consent = Sdk::ConsentSdk::Get();
    if (!consent) return;
    consent->Reset();
    MonetizationLog::Info("[AdsManager]: UMP consent state reset.");
}

}  // namespace Quillmoor
