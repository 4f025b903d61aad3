// The test provider: the whole advertising flow without a network. Loads succeed at once, and
// shown advertisements are placeholders on its overlay (AdDummyController), created when the
// provider initialises. The overlay's buttons, not the show calls, answer the manager.
#pragma once

#include "engine/core/Handle.h"
#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"
#include "quillmoor/Monetization/Advertisement/Providers/Dummy/AdDummyController.h"

namespace Quillmoor {

class AdDummyHandler final : public AdProviderHandler {
public:
    explicit AdDummyHandler(AdProvider providerType) : AdProviderHandler(providerType) {}

    // Banner operations need the overlay; without it they do nothing. DestroyBanner only hides
    // the strip, which the next ShowBanner shows again.
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    // Marks an interstitial loaded and reports the load; works before initialisation too.
    void RequestInterstitial() override;
    // Shows the panel and reports it displayed; the interstitial then counts as not loaded.
    void ShowInterstitial(AdvertisementCallback callback) override;
    bool IsInterstitialLoaded() override { return isInterstitialLoaded; }
    void RequestRewardedVideo() override;
    void ShowRewardedVideo(AdvertisementCallback callback) override;
    bool IsRewardedVideoLoaded() override { return isRewardedVideoLoaded; }

    // The overlay, or null before initialisation (or once its World is gone).
    AdDummyController* Controller() const { return dummyController.Get(); }

protected:
    // Builds the overlay in the current World; always succeeds at once.
    Awaitable<bool> InitProviderAsync() override;

private:
    bool isInterstitialLoaded = false;
    bool isRewardedVideoLoaded = false;
    Engine::Handle<AdDummyController> dummyController;
};

}  // namespace Quillmoor
