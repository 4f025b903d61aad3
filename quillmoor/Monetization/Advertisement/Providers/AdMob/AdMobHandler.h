// The ad-network provider. The advertising SDK is not part of this build yet, so it reports
// itself as a provider that could not initialise and serves nothing.
#pragma once

#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"

namespace Quillmoor {

class AdMobHandler final : public AdProviderHandler {
public:
    explicit AdMobHandler(AdProvider providerType) : AdProviderHandler(providerType) {}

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
    Awaitable<bool> InitProviderAsync() override { return Awaitable<bool>::FromResult(false); }
};

}  // namespace Quillmoor
