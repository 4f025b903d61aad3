// A provider that the test controls: it says whether a video or an interstitial is loaded,
// counts what it is asked to do, and answers only when the test makes it.
#pragma once

#include <memory>
#include <vector>

#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"
#include "quillmoor/Monetization/ModuleTesting.h"

namespace OffersTesting {

class FakeProvider final : public Quillmoor::AdProviderHandler {
public:
    FakeProvider() : AdProviderHandler(Quillmoor::AdProvider::Dummy) {}

    bool interstitialLoaded = false;
    bool rewardedLoaded = false;
    int interstitialShows = 0;
    int rewardedShows = 0;
    int rewardedRequests = 0;
    int bannerShows = 0;
    int bannerDestroys = 0;

    void ShowBanner() override { ++bannerShows; }
    void HideBanner() override {}
    void DestroyBanner() override { ++bannerDestroys; }
    void RequestInterstitial() override {}
    void ShowInterstitial(AdvertisementCallback) override { ++interstitialShows; }
    bool IsInterstitialLoaded() override { return interstitialLoaded; }
    void RequestRewardedVideo() override { ++rewardedRequests; }
    void ShowRewardedVideo(AdvertisementCallback) override { ++rewardedShows; }
    bool IsRewardedVideoLoaded() override { return rewardedLoaded; }

protected:
    Quillmoor::Awaitable<bool> InitProviderAsync() override {
        return Quillmoor::Awaitable<bool>::FromResult(true);
    }
};

// Makes the ads manager create one FakeProvider at its start instead of the real providers;
// `created` points at it from then on.
inline void UseFakeProvider(FakeProvider*& created) {
    Quillmoor::Testing::SetProviderFactory([&created] {
        auto fake = std::make_unique<FakeProvider>();
        created = fake.get();
        std::vector<std::unique_ptr<Quillmoor::AdProviderHandler>> providers;
        providers.push_back(std::move(fake));
        return providers;
    });
}

}  // namespace OffersTesting
