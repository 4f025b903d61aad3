// The test provider, which lets the advertising flow run without a network. For now it only
// reports itself: it initialises at once and serves no advertisement yet.
#pragma once

#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"

namespace Quillmoor {

class AdDummyHandler final : public AdProviderHandler {
public:
    explicit AdDummyHandler(AdProvider providerType) : AdProviderHandler(providerType) {}

    void ShowBanner() override {}
    void HideBanner() override {}
    void DestroyBanner() override {}
    void RequestInterstitial() override {}
    void ShowInterstitial(AdvertisementCallback) override {}
    bool IsInterstitialLoaded() override { return false; }
    void RequestRewardedVideo() override {}
    void ShowRewardedVideo(AdvertisementCallback) override {}
    bool IsRewardedVideoLoaded() override { return false; }

protected:
    Awaitable<bool> InitProviderAsync() override { return Awaitable<bool>::FromResult(true); }
};

}  // namespace Quillmoor
