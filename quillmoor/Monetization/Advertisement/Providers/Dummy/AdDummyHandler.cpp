/*
 * Answers the advertising flow with placeholder advertisements: load requests succeed at once, and
 * show requests are passed to the overlay controller and reported back as provider events.
 * InitProviderAsync creates that controller, so it has to run before anything can be shown; with
 * no controller the show and hide calls do nothing.
 */
#include "quillmoor/Monetization/Advertisement/Providers/Dummy/AdDummyHandler.h"

#include "quillmoor/Monetization/MonetizationLog.h"

namespace Quillmoor {

Awaitable<bool> AdDummyHandler::InitProviderAsync() {
    dummyController = AdDummyController::CreateObject();
    dummyController->Init(adsSettings);
    MonetizationLog::Info("[AdsManager]: Dummy ad provider initialized.");
    return Awaitable<bool>::FromResult(true);
}

void AdDummyHandler::ShowBanner() {
    if (AdDummyController* controller = dummyController.Get()) {
        controller->ShowBanner();
        // The strip needs no loading, so it is reported as loaded when shown, and only if there is
        // a controller to show it.
        OnProviderAdLoaded(AdType::Banner);
    }
}

void AdDummyHandler::HideBanner() {
    if (AdDummyController* controller = dummyController.Get()) controller->HideBanner();
}

// Only hides the strip, so a later ShowBanner can bring the same object back.
void AdDummyHandler::DestroyBanner() {
    if (AdDummyController* controller = dummyController.Get()) controller->HideBanner();
}

void AdDummyHandler::RequestInterstitial() {
    // Set before the event, so a listener that runs inside it finds the flag already up.
    isInterstitialLoaded = true;
    OnProviderAdLoaded(AdType::Interstitial);
    MonetizationLog::Info("[AdsManager]: Dummy interstitial ad loaded.");
}

// The callback is ignored: the result reaches AdsManager from the panel's own button.
void AdDummyHandler::ShowInterstitial(AdvertisementCallback) {
    AdDummyController* controller = dummyController.Get();
    if (!controller) return;
    controller->ShowInterstitial();
    OnProviderAdDisplayed(AdType::Interstitial);
    isInterstitialLoaded = false;
}

void AdDummyHandler::RequestRewardedVideo() {
    isRewardedVideoLoaded = true;
    OnProviderAdLoaded(AdType::RewardedVideo);
    MonetizationLog::Info("[AdsManager]: Dummy rewarded video ad loaded.");
}

void AdDummyHandler::ShowRewardedVideo(AdvertisementCallback) {
    AdDummyController* controller = dummyController.Get();
    if (!controller) return;
    controller->ShowRewardedVideo();
    OnProviderAdDisplayed(AdType::RewardedVideo);
    // One load covers one showing. The early return above leaves the flag set, since nothing was
    // shown.
    isRewardedVideoLoaded = false;
}

}  // namespace Quillmoor
