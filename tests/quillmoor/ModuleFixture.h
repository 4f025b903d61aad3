// A clean monetization module per test case: a World on a scratch data folder, settings files
// written from JSON, a fake clock and timer, fake providers and a fake consent service.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Sdk/ConsentService.h"
#include "tests/core/TestSupport.h"

namespace QuillmoorTest {

using nlohmann::json;
using Quillmoor::AdProvider;
using Quillmoor::AdType;

// Seconds set by the test.
class FakeClock final : public Engine::IUnscaledClock {
public:
    double now = 0.0;
    double Now() const override { return now; }
};

// Keeps what was scheduled; the test fires it.
class FakeTimer final : public Engine::IOneShotTimer {
public:
    struct Entry {
        int64_t milliseconds;
        std::function<void()> callback;
    };
    std::vector<Entry> scheduled;

    void Schedule(int64_t milliseconds, std::function<void()> callback) override {
        scheduled.push_back({milliseconds, std::move(callback)});
    }
    // Fires and forgets everything scheduled so far.
    void FireAll() {
        auto due = std::move(scheduled);
        scheduled.clear();
        for (Entry& entry : due)
            entry.callback();
    }
};

// A provider whose initialisation, loaded state and load failures the test controls. It
// records every operation the manager calls.
class FakeProvider final : public Quillmoor::AdProviderHandler {
public:
    enum class Init { Succeed, Fail, Later, Throw };

    explicit FakeProvider(AdProvider type, Init init = Init::Succeed)
        : AdProviderHandler(type), init_(init) {}

    std::vector<std::string> calls;
    bool interstitialLoaded = false;
    bool rewardedLoaded = false;
    int retries = 0;

    // Completes an initialisation of kind Later.
    void FinishInit(bool result) { pending_.SetResult(result); }
    // A failed load of `adType` goes through the base's retry policy; the retry is counted.
    void FailLoad(AdType adType, const std::string& message) {
        HandleAdLoadFailure(adType, message, Counter(adType), [this] { ++retries; });
    }
    void LoadSucceeded(AdType adType) { Counter(adType) = RETRY_ATTEMPT_DEFAULT_VALUE; }
    void ReportLoaded(AdType adType) { OnProviderAdLoaded(adType); }
    void ReportDisplayed(AdType adType) { OnProviderAdDisplayed(adType); }
    void ReportClosed(AdType adType) { OnProviderAdClosed(adType); }

    void ShowBanner() override { calls.push_back("ShowBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void DestroyBanner() override { calls.push_back("DestroyBanner"); }
    void RequestInterstitial() override { calls.push_back("RequestInterstitial"); }
    void ShowInterstitial(AdvertisementCallback) override { calls.push_back("ShowInterstitial"); }
    bool IsInterstitialLoaded() override { return interstitialLoaded; }
    void RequestRewardedVideo() override { calls.push_back("RequestRewardedVideo"); }
    void ShowRewardedVideo(AdvertisementCallback) override { calls.push_back("ShowRewardedVideo"); }
    bool IsRewardedVideoLoaded() override { return rewardedLoaded; }

protected:
    Quillmoor::Awaitable<bool> InitProviderAsync() override;

private:
    int& Counter(AdType adType) {
        return adType == AdType::Interstitial ? interstitialRetryAttempt : rewardedRetryAttempt;
    }

    Init init_;
    Quillmoor::CompletionSource<bool> pending_;
};

// The consent SDK with scripted answers. With `otherThreads` every callback runs on a thread
// of its own; JoinAll (or the destructor) waits for them.
class FakeConsent final : public Quillmoor::Sdk::IConsentService {
public:
    bool canRequestAdsBefore = false;  // before the form was handled
    bool canRequestAdsAfter = false;   // after it
    std::optional<std::string> updateError;
    std::optional<std::string> formError;
    Quillmoor::Sdk::PrivacyOptionsRequirementStatus privacy =
        Quillmoor::Sdk::PrivacyOptionsRequirementStatus::Unknown;
    bool otherThreads = false;

    std::vector<Quillmoor::Sdk::ConsentRequestParameters> requests;
    std::atomic<int> forms{0};
    std::atomic<int> resets{0};

    ~FakeConsent() override { JoinAll(); }
    void JoinAll();

    bool CanRequestAds() const override {
        return forms > 0 ? canRequestAdsAfter : canRequestAdsBefore;
    }
    void RequestConsentInfoUpdate(const Quillmoor::Sdk::ConsentRequestParameters& parameters,
                                  Quillmoor::Sdk::ConsentCallback done) override {
        requests.push_back(parameters);
        Answer(std::move(done), updateError);
    }
    void LoadAndShowConsentFormIfRequired(Quillmoor::Sdk::ConsentCallback dismissed) override {
        ++forms;
        Answer(std::move(dismissed), formError);
    }
    Quillmoor::Sdk::PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus()
        const override {
        return privacy;
    }
    void Reset() override { ++resets; }

private:
    void Answer(Quillmoor::Sdk::ConsentCallback callback, const std::optional<std::string>& error);

    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes Settings/MonetizationSettings.json (`module`, naming "AdsSettings") and
    // Settings/AdsSettings.json (`ads`) and loads them.
    std::shared_ptr<const Quillmoor::MonetizationSettings> WriteSettings();
    // Starts the front and the manager with fake providers of these types (in this order).
    void Start(std::vector<AdProvider> providers = {AdProvider::Dummy, AdProvider::AdMob},
               FakeProvider::Init init = FakeProvider::Init::Succeed);
    // A new process on the same data and preferences: module state, World and providers gone.
    void Restart();
    // Frames of `dt` seconds of both frame time and the unscaled clock.
    void Step(int frames = 1, float dt = 0.1f);
    // The fake provider of that type created at the last Start, or null.
    FakeProvider* Provider(AdProvider type) const;
    // Log lines that begin with a module tag ("[AdsManager]: ", "[UMP]: ", ...).
    std::vector<std::string> ModuleLines() const;

    // Members of the settings files; verbose logging on and the consent step off by default.
    json module = {{"adsSettings", "AdsSettings"}, {"verboseLogging", true}};
    json ads = {{"isUMPEnabled", false}};

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    FakeClock clock;
    FakeTimer timer;
    std::unique_ptr<Engine::World> world;
    std::vector<FakeProvider*> providers;
};

// Records the answers a show request receives.
struct Answers {
    std::vector<bool> results;
    Quillmoor::AdProviderHandler::AdvertisementCallback Callback() {
        return [this](bool result) { results.push_back(result); };
    }
};

}  // namespace QuillmoorTest
