// A started ads manager in a fresh World, served by one fake provider that the test controls:
// it says whether a video or an interstitial is loaded, counts what it is asked to do, and
// answers only when the test makes it. The module's static state is reset around every case.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../core/TestSupport.h"
#include "engine/core/World.h"
#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"

namespace OffersTesting {

class FakeProvider final : public Quillmoor::AdProviderHandler {
public:
    FakeProvider() : AdProviderHandler(Quillmoor::AdProvider::Dummy) {}

    bool interstitialLoaded = false;
    bool rewardedLoaded = false;
    int interstitialShows = 0;
    int rewardedShows = 0;
    int bannerShows = 0;
    int bannerDestroys = 0;

    void ShowBanner() override { ++bannerShows; }
    void HideBanner() override {}
    void DestroyBanner() override { ++bannerDestroys; }
    void RequestInterstitial() override {}
    void ShowInterstitial(AdvertisementCallback) override { ++interstitialShows; }
    bool IsInterstitialLoaded() override { return interstitialLoaded; }
    void RequestRewardedVideo() override {}
    void ShowRewardedVideo(AdvertisementCallback) override { ++rewardedShows; }
    bool IsRewardedVideoLoaded() override { return rewardedLoaded; }

protected:
    Quillmoor::Awaitable<bool> InitProviderAsync() override {
        return Quillmoor::Awaitable<bool>::FromResult(true);
    }
};

class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new World on the same data and preferences file, the module as in a process that
    // never started it, and the bootstrap's start-up; `provider` is the new fake.
    void Restart();
    // Creates the World without starting the module.
    void CreateWorld();
    void StartModule();
    // One frame: queued manager callbacks and answers run.
    void Step();
    // What the provider does when its video ends: the manager hears whether it was earned.
    static void FinishVideo(bool rewarded);

    TestSupport::LogCapture log;
    TestSupport::TempDir dir;
    std::unique_ptr<Engine::World> world;
    FakeProvider* provider = nullptr;
};

}  // namespace OffersTesting
