// The ad-network provider inside the ads manager, against the advertising SDK's stand-in on a
// stepped clock: the stand-in's callbacks arrive on a worker thread, the retries on the fake
// timer the test fires. Nothing here sleeps.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/AppState.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Advertisement/Providers/AdMob/AdMobHandler.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Sdk/AdNetworkStandIn.h"
#include "tests/quillmoor/ModuleFixture.h"
#include "tests/sdk/SteppedTimer.h"

namespace QuillmoorTest {
namespace {

using namespace Quillmoor;
using Sdk::AdFormat;
using Strings = std::vector<std::string>;

// The stand-in behind a recorder of what the provider asked of the SDK, and when.
class RecordingSdk final : public Sdk::IMobileAds {
public:
    // One entry per recorded request, kept in arrival order. The consent flag is taken at the
    // moment of the call, because a check made after the test has run would read true for every
    // entry.
    struct Call {
        std::string what;   // "Initialize", "Banner", "interstitial", "rewarded", "appOpen"
        bool consentKnown;  // the consent step had finished when the call came
    };

    explicit RecordingSdk(std::shared_ptr<Sdk::AdNetworkStandIn> standIn)
        : standIn_(std::move(standIn)) {}

    // Holds the initialisation, the banner creations and the loads. The two configuration calls
    // are kept as their last value instead, and fetching the event leaves no trace.
    std::vector<Call> calls;
    Sdk::RequestConfiguration configuration;
    bool pauseOnBackground = false;

    // Counts since the recorder was built, not since the last check. A test that wants the effect
    // of one step takes the count before it and compares afterwards.
    size_t Count(const std::string& what) const {
        return std::count_if(calls.begin(), calls.end(),
                             [&](const Call& call) { return call.what == what; });
    }

    void SetiOSAppPauseOnBackground(bool pause) override {
        pauseOnBackground = pause;
        standIn_->SetiOSAppPauseOnBackground(pause);
    }
    void SetRequestConfiguration(const Sdk::RequestConfiguration& c) override {
        configuration = c;
        standIn_->SetRequestConfiguration(c);
    }
    void Initialize(std::function<void(const Sdk::InitializationStatus&)> done) override {
        Record("Initialize");
        standIn_->Initialize(std::move(done));
    }
    std::shared_ptr<Sdk::BannerView> CreateBannerView(const std::string& unitId, Sdk::AdSize size,
                                                      Sdk::AdPosition position) override {
        Record("Banner");
        return standIn_->CreateBannerView(unitId, size, position);
    }
    void LoadInterstitialAd(const std::string& unitId, const Sdk::AdRequest& request,
                            Sdk::AdLoadCallback<Sdk::InterstitialAd> done) override {
        Record("interstitial");
        standIn_->LoadInterstitialAd(unitId, request, std::move(done));
    }
    void LoadRewardedAd(const std::string& unitId, const Sdk::AdRequest& request,
                        Sdk::AdLoadCallback<Sdk::RewardedAd> done) override {
        Record("rewarded");
        standIn_->LoadRewardedAd(unitId, request, std::move(done));
    }
    void LoadAppOpenAd(const std::string& unitId, const Sdk::AdRequest& request,
                       Sdk::AdLoadCallback<Sdk::AppOpenAd> done) override {
        Record("appOpen");
        standIn_->LoadAppOpenAd(unitId, request, std::move(done));
    }
    Sdk::SdkEvent<Sdk::AppState>& AppStateChanged() override { return standIn_->AppStateChanged(); }

private:
    void Record(std::string what) {
        calls.push_back({std::move(what), AdsManager::CurrentLoadingTaskIndex() > 0});
    }
    std::shared_ptr<Sdk::AdNetworkStandIn> standIn_;
};

class AdMobHandlerTest : public ModuleFixture {
protected:
    void SetUp() override {
#ifndef MODULE_ADMOB
        GTEST_SKIP() << "built without MODULE_ADMOB: the provider reaches no SDK";
#endif
        ModuleFixture::SetUp();
    }
    void TearDown() override {
        world.reset();
        Sdk::MobileAds::Install(nullptr);
        Engine::AppState::Report(Engine::AppLifecycle::Foreground);
        ModuleFixture::TearDown();
    }

    // Starts the module with the network provider serving every format, on a stand-in with
    // `standInSettings` over quick test timings, and runs a few frames unless `run` is false. No
    // first advertisements unless the test's settings ask for them.
    void StartNetwork(const json& standInSettings = json::object(), bool run = true) {
        // Delays the tests count on: 0.1 s to initialise, 0.5 s for a load, 0.05 s for an event, a
        // close control after 3 s and a reward after 6 s. Most Advance calls below are sized from
        // these.
        json timings = {{"initDelayMs", 100},
                        {"loadLatencyMs", 500},
                        {"eventDelayMs", 50},
                        {"closeButtonDelaySeconds", 3},
                        {"rewardedLengthSeconds", 6}};
        // Overrides by top-level key: passing only initDelayMs 1000 leaves the load latency at 500
        // ms.
        timings.update(standInSettings);
        standIn = std::make_shared<Sdk::AdNetworkStandIn>(
            Sdk::ParseAdNetworkStandInSettings(timings.dump(), "test settings"), sdkTimer);
        standIn->AttachToWorld(*world);
        sdk = std::make_shared<RecordingSdk>(standIn);
        // Must come before AdsManager::Init, because a provider that finds no SDK when it starts
        // fails its initialisation.
        Sdk::MobileAds::Install(sdk);
        // Ownership leaves with the returned vector and handler keeps a plain pointer to the
        // provider. It is overwritten each time the factory runs and must not be used once that
        // provider has been destroyed.
        Testing::SetProviderFactory([this] {
            std::vector<std::unique_ptr<AdProviderHandler>> made;
            auto provider = std::make_unique<AdMobHandler>(AdProvider::AdMob);
            handler = provider.get();
            made.push_back(std::move(provider));
            return made;
        });
        // Merges into what the test has already put in ads, so a key such as adMobContainer
        // survives. Tests must edit ads and module before calling StartNetwork, since the settings
        // are written just below.
        ads.update({{"bannerType", "AdMob"},
                    {"interstitialType", "AdMob"},
                    {"rewardedVideoType", "AdMob"}});
        if (!ads.contains("loadAdsOnStart")) ads["loadAdsOnStart"] = false;
        const auto settings = WriteSettings();
        ASSERT_TRUE(settings) << testing::PrintToString(log.texts());
        Monetization::Init(settings);
        AdsManager::Init(settings);
        // Four frames of 0.05 s, enough to pass the default 0.1 s initialisation delay. A test
        // that sets a longer delay is still uninitialised when this returns.
        if (run) Advance(0.2);
    }

    // Frames of `dt`: the clock moves, the stand-in's due callbacks run on its worker, then the
    // frame drains the manager's queue.
    void Advance(double seconds, double dt = 0.05) {
        // Adding 0.5 rounds to the nearest frame instead of truncating. 0.7 / 0.05 comes out just
        // under 14 in floating point and would otherwise lose a frame.
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The order lets a callback that falls due in this frame be drained in the same frame.
            // Stepping the world before the SDK's timer would push every result one frame later
            // and break the tight waits in the tests.
            clock.now += dt;
            sdkTimer.AdvanceTo(clock.now);
            world->Step(static_cast<float>(dt));
        }
    }

    // Matches a whole line, not a part of it, so prefix, punctuation and attempt numbers all have
    // to agree.
    bool HasLine(const std::string& text) const {
        const Strings lines = log.texts();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    Sdk::AdNetworkSnapshot Snapshot() const {
        return standIn->Snapshot();
    }

    SdkTest::SteppedTimer sdkTimer;
    std::shared_ptr<Sdk::AdNetworkStandIn> standIn;
    std::shared_ptr<RecordingSdk> sdk;
    // Not owned: it points into the provider list made by the factory in StartNetwork, and is null
    // until that factory has run.
    AdMobHandler* handler = nullptr;
    Answers answers;
};

TEST_F(AdMobHandlerTest, InitialisesTheSdkOnceItCallsBackWithTheConfiguredRequests) {
    module["testDevices"] = {"A1B2C3"};
    // With a 1000 ms delay the 0.2 s run by StartNetwork ends before the callback, which leaves a
    // window to check that the configuration has reached the SDK while the provider is not yet
    // initialised.
    StartNetwork({{"initDelayMs", 1000}});
    EXPECT_TRUE(sdk->pauseOnBackground);
    EXPECT_EQ(sdk->configuration.testDeviceIds, Strings{"A1B2C3"});
    EXPECT_EQ(sdk->configuration.tagForChildDirectedTreatment,
              Sdk::TagForChildDirectedTreatment::Unspecified);
    EXPECT_FALSE(handler->IsInitialized()) << "not before the SDK's callback";
    Advance(1.0);
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_TRUE(HasLine("[AdsManager]: AdMob SDK initialized successfully."));
    EXPECT_TRUE(HasLine("[AdsManager]: AdMob provider initialized successfully."));
    EXPECT_EQ(sdk->Count("appOpen"), 0u) << "app-open advertisements are off by default";
}

TEST_F(AdMobHandlerTest, AnSdkThatNeverFinishesLeavesTheProviderUninitialised) {
    StartNetwork({{"initNeverCompletes", true}});
    // 120 coarse frames. Initialize still has a count of one afterwards, so the provider neither
    // times out into success nor asks again.
    Advance(60.0, 0.5);
    EXPECT_FALSE(handler->IsInitialized());
    EXPECT_EQ(sdk->Count("Initialize"), 1u);
}

TEST_F(AdMobHandlerTest, ALoadFailingSixTimesBacksOffFiveTimesThenGivesUpUntilASuccess) {
    // Six failures are the first request plus its five retries, so the seventh load is the first
    // to succeed.
    StartNetwork({{"failLoads", {{"interstitial", 6}}}});
    AdsManager::RequestInterstitial();
    // Each delay is two seconds doubled per attempt: attempt 1 waits 2 s, attempt 3 waits 8 s and
    // attempt 5 waits 32 s.
    const int64_t delays[] = {2000, 4000, 8000, 16000, 32000};
    for (int attempt = 1; attempt <= 5; ++attempt) {
        log.Clear();
        // Ten frames, exactly the 500 ms load latency. The load under way was issued either by the
        // request above or by the last frame of the previous round.
        Advance(0.5);
        ASSERT_EQ(timer.scheduled.size(), 1u) << "attempt " << attempt;
        EXPECT_EQ(timer.scheduled[0].milliseconds, delays[attempt - 1]);
        const std::string seconds = std::to_string(delays[attempt - 1] / 1000);
        // The doubled full stop is expected: the SDK's message ends with one and the retry
        // sentence adds its own. The final line after the loop has no such sentence and shows one.
        EXPECT_EQ(log.texts(),
                  Strings{"[AdsManager]: AdMob Interstitial ad failed to load: Internal error "
                          "(injected load failure).. Retrying in " +
                          seconds + "s (attempt " + std::to_string(attempt) + "/5)"});
        const size_t loadsBefore = sdk->Count("interstitial");
        // Firing only queues the retry. The load goes out when the next frame drains the manager's
        // queue, so the count must stay unchanged until Advance.
        timer.FireAll();
        EXPECT_EQ(sdk->Count("interstitial"), loadsBefore) << "the retry waits for a frame";
        Advance(0.05);
        EXPECT_EQ(sdk->Count("interstitial"), loadsBefore + 1);
    }
    log.Clear();
    // The sixth failure arrives here. It schedules nothing, and the counter stays where the fifth
    // left it: it starts at 1 and rises once per scheduled retry, which gives 6.
    Advance(0.5);
    EXPECT_TRUE(timer.scheduled.empty());
    EXPECT_EQ(log.texts(), Strings{"[AdsManager]: AdMob Interstitial ad failed to load after 5 "
                                   "attempts: Internal error (injected load failure)."});
    EXPECT_EQ(handler->InterstitialRetryAttempt(), 6);
    EXPECT_FALSE(AdsManager::IsInterstitialLoaded());

    // Giving up stops the automatic retries, not new requests. This load succeeds because the
    // injected failures are used up, and success sets the counter back to 1.
    AdsManager::RequestInterstitial();
    Advance(0.5);
    EXPECT_TRUE(AdsManager::IsInterstitialLoaded());
    EXPECT_EQ(handler->InterstitialRetryAttempt(), 1);
    EXPECT_EQ(handler->RewardedRetryAttempt(), 1) << "each format counts on its own";
    EXPECT_TRUE(HasLine("[AdsManager]: AdMob interstitial ad loaded."));
}

TEST_F(AdMobHandlerTest, AnInterstitialClosedAnswersTrueResetsTheLockAndReloadsAtOnce) {
    StartNetwork();
    std::vector<std::string> events;
    AdsManager::AdDisplayed.Add(
        [&](AdProvider, AdType type) { events.push_back("displayed " + EnumName(type)); });
    AdsManager::AdClosed.Add(
        [&](AdProvider, AdType type) { events.push_back("closed " + EnumName(type)); });
    AdsManager::RequestInterstitial();
    Advance(0.5);
    ASSERT_TRUE(AdsManager::IsInterstitialLoaded());

    AdsManager::ShowInterstitial(answers.Callback(), true);
    Advance(0.1);
    EXPECT_EQ(Snapshot().shown, AdFormat::Interstitial);
    EXPECT_EQ(events, Strings{"displayed Interstitial"});
    // Only 0.1 s has passed of the 3 s before the close control appears, so the press is refused
    // and the advertisement stays up.
    EXPECT_FALSE(standIn->PressClose()) << "no close control during the first seconds";
    Advance(3.0);
    ASSERT_TRUE(Snapshot().closeAvailable);
    EXPECT_TRUE(answers.results.empty()) << "nothing is answered while it is on screen";

    // Taken just before the close, so the later check counts only the reload that the close
    // causes.
    const size_t loads = sdk->Count("interstitial");
    EXPECT_TRUE(standIn->PressClose());
    Advance(0.1);
    EXPECT_FALSE(Snapshot().shown);
    EXPECT_EQ(answers.results, std::vector<bool>{true});
    EXPECT_EQ(events, (Strings{"displayed Interstitial", "closed Interstitial"}));
    // The recorded time lies 30 s ahead of the close. Two frames of 0.05 s have run since the
    // press, so the clock may have moved up to 0.1 s past the recording, which the 0.11 tolerance
    // covers.
    EXPECT_NEAR(AdsManager::LastInterstitialTime(), clock.now + 30.0, 0.11);
    EXPECT_EQ(sdk->Count("interstitial"), loads + 1) << "the next one is requested at once";
    Advance(0.5);
    EXPECT_TRUE(AdsManager::IsInterstitialLoaded());
}

TEST_F(AdMobHandlerTest, AFailedShowingAnswersFalseAndRequestsANewInterstitialAtOnce) {
    StartNetwork({{"failShow", {"interstitial"}}});
    AdsManager::RequestInterstitial();
    Advance(0.5);
    const size_t loads = sdk->Count("interstitial");
    log.Clear();
    // The showing is accepted and fails in the SDK afterwards, so the caller's answer comes
    // through the callback. One false is expected, along with a fresh load that bypasses the retry
    // timer used for failed loads.
    AdsManager::ShowInterstitial(answers.Callback(), true);
    Advance(0.2);
    EXPECT_FALSE(Snapshot().shown);
    EXPECT_EQ(answers.results, std::vector<bool>{false});
    EXPECT_TRUE(HasLine(
        "[AdsManager]: AdMob interstitial ad failed to show: The ad failed to show (injected)."));
    EXPECT_EQ(sdk->Count("interstitial"), loads + 1);
    EXPECT_TRUE(timer.scheduled.empty()) << "no back-off for a failed interstitial showing";
}

// Both cases must outlast the 3 s close delay, or the press would be refused. What separates them
// is the 6 s video length: 3.5 s falls short of it and 6.5 s passes it.
struct RewardedCase {
    const char* name;
    double watchedSeconds;  // before the close control is pressed
    // The full list of answers, so a callback that ran twice would fail the comparison as well as
    // a wrong value.
    std::vector<bool> answers;
    int displayedEvents;  // the manager's displayed event comes with the reward
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the raw bytes of the case.
void PrintTo(const RewardedCase& c, std::ostream* out) {
    *out << c.name;
}

class AdMobRewardedTest : public AdMobHandlerTest,
                          public testing::WithParamInterface<RewardedCase> {};

TEST_P(AdMobRewardedTest, TheRewardComesOnlyWithAVideoWatchedToItsEnd) {
    const RewardedCase& c = GetParam();
    StartNetwork();
    int displayed = 0;
    int closed = 0;
    AdsManager::AdDisplayed.Add(
        [&](AdProvider, AdType type) { displayed += type == AdType::RewardedVideo; });
    AdsManager::AdClosed.Add(
        [&](AdProvider, AdType type) { closed += type == AdType::RewardedVideo; });
    AdsManager::RequestRewardBasedVideo();
    Advance(0.5);
    ASSERT_TRUE(AdsManager::IsRewardBasedVideoLoaded());

    AdsManager::ShowRewardBasedVideo(answers.Callback(), true);
    Advance(c.watchedSeconds);
    EXPECT_EQ(Snapshot().shown, AdFormat::Rewarded);
    ASSERT_TRUE(standIn->PressClose());
    // Fourteen frames cover the 0.05 s close event and then the 0.5 s load of the next video,
    // which the last check needs finished.
    Advance(0.7);
    EXPECT_EQ(answers.results, c.answers);
    EXPECT_EQ(displayed, c.displayedEvents);
    // The close is reported in both cases, so it cannot be used as a sign that a reward was
    // earned.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(AdsManager::IsRewardBasedVideoLoaded()) << "the next video is loaded at once";
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Closes, AdMobRewardedTest,
                         testing::Values(RewardedCase{"ClosedEarlyAnswersFalse", 3.5, {false}, 0},
                                         RewardedCase{
                                             "WatchedToTheEndAnswersTrueOnce", 6.5, {true}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class AdMobAppOpenTest : public AdMobHandlerTest {
protected:
    // Returns with the banner on screen and, when enabled, an app-open advertisement loaded:
    // StartNetwork's 0.2 s and the 0.6 s here exceed the 0.1 s initialisation plus the 0.5 s load.
    void StartWithAppOpen(bool useAppOpenAd) {
        ads["adMobContainer"] = {{"useAppOpenAd", useAppOpenAd}};
        StartNetwork();
        AdsManager::ShowBanner();
        Advance(0.6);
    }
    // The app goes to the background and comes back, as the platform layer reports it.
    void LeaveAndReturn() {
        Engine::AppState::Report(Engine::AppLifecycle::Background);
        // Frames run between the two reports so that the background state is processed before the
        // return. The wait after the return leaves time for the advertisement to appear.
        Advance(0.1);
        Engine::AppState::Report(Engine::AppLifecycle::Foreground);
        Advance(0.2);
    }
};

TEST_F(AdMobAppOpenTest, ShownOnReturnToTheForegroundWithTheBannerDisabledUntilItCloses) {
    StartWithAppOpen(true);
    ASSERT_TRUE(HasLine("[AdsManager]: AdMob app open ad loaded."));
    ASSERT_TRUE(Snapshot().bannerShown);
    LeaveAndReturn();
    EXPECT_EQ(Snapshot().shown, AdFormat::AppOpen);
    // Two layers are checked: the manager holds the banner inactive, and the SDK no longer
    // displays it.
    EXPECT_FALSE(AdsManager::IsBannerActive());
    EXPECT_FALSE(Snapshot().bannerShown);

    Advance(3.0);
    ASSERT_TRUE(standIn->PressClose());
    Advance(0.1);
    EXPECT_TRUE(HasLine("[AdsManager]: AdMob app open ad closed."));
    EXPECT_TRUE(AdsManager::IsBannerActive());
    EXPECT_TRUE(Snapshot().bannerShown);
    // One load came at the start and one after the close.
    EXPECT_EQ(sdk->Count("appOpen"), 2u) << "the next one is loaded after a close";
}

TEST_F(AdMobAppOpenTest, NotShownAfterItsExpiryNorReloaded) {
    StartWithAppOpen(true);
    // The clock is moved directly, without running frames, so the expiry is judged on the return
    // itself: 18000 s have passed against a limit of 14400 s.
    clock.now += 5 * 3600.0;  // the default expiry is 4 hours
    LeaveAndReturn();
    EXPECT_FALSE(Snapshot().shown);
    EXPECT_TRUE(AdsManager::IsBannerActive());
    // Still the load from the start: finding the advertisement expired does not lead to another
    // request here.
    EXPECT_EQ(sdk->Count("appOpen"), 1u);
}

TEST_F(AdMobAppOpenTest, OffLoadsNoneListensToNothingAndLeavesTheBannerAlone) {
    StartWithAppOpen(false);
    LeaveAndReturn();
    EXPECT_FALSE(Snapshot().shown);
    EXPECT_EQ(sdk->Count("appOpen"), 0u);
    EXPECT_TRUE(AdsManager::IsBannerActive());
    EXPECT_TRUE(Snapshot().bannerShown);
}

TEST_F(AdMobHandlerTest, BannerViewIsCreatedOnceAndAgainOnlyAfterADestroy) {
    StartNetwork();
    AdsManager::ShowBanner();
    Advance(0.6);
    AdsManager::ShowBanner();
    Advance(0.6);
    EXPECT_EQ(sdk->Count("Banner"), 1u) << "the second show shows the same view";
    EXPECT_TRUE(Snapshot().bannerShown);
    EXPECT_TRUE(HasLine("[AdsManager]: AdMob banner ad loaded."));
    EXPECT_TRUE(HasLine("[AdsManager]: AdMob banner ad paid: 1200 USD"));

    AdsManager::HideBanner();
    Advance(0.1);
    EXPECT_FALSE(Snapshot().bannerShown);
    // loaded[0] is the banner's entry. It stays true through a hide, which lets the next show
    // reuse the view, and turns false after a destroy.
    EXPECT_TRUE(Snapshot().loaded[0]) << "hidden, not destroyed";

    AdsManager::DestroyBanner();
    // The provider drops its view within the call itself, while the SDK's side is checked after
    // two frames.
    EXPECT_FALSE(handler->HasBannerView());
    Advance(0.1);
    EXPECT_FALSE(Snapshot().loaded[0]);
    AdsManager::ShowBanner();
    // No frame runs before this check, so the new view is requested inside ShowBanner itself.
    // Loading it still takes the following 0.6 s.
    EXPECT_EQ(sdk->Count("Banner"), 2u);
    Advance(0.6);
    EXPECT_TRUE(Snapshot().bannerShown);
}

// A placement fits when its width is within the 360 dp screen named in the failure message.
// AdMob's standard banner is 320 wide and passes, while its leaderboard is 728 and does not.
struct SizeCase {
    const char* name;
    const char* placement;
    Sdk::AdSize size;
    bool fits;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class AdMobBannerSizeTest : public AdMobHandlerTest,
                            public testing::WithParamInterface<SizeCase> {};

TEST_P(AdMobBannerSizeTest, PlacementAsksForItsSizeAndOnlyThoseThatFitTheScreenLoad) {
    const SizeCase& c = GetParam();
    // The same placement names serve as setting values. Top is set as well, to show that the
    // position reaches the SDK along with the size.
    ads["adMobContainer"] = {{"bannerType", c.placement}, {"bannerPosition", "Top"}};
    StartNetwork();
    AdsManager::ShowBanner();
    Advance(0.6);
    // One copy serves all the checks, so they describe the same moment.
    const Sdk::AdNetworkSnapshot snapshot = Snapshot();
    EXPECT_EQ(snapshot.bannerShown, c.fits);
    if (c.fits) {
        EXPECT_EQ(snapshot.bannerSize, c.size);
        EXPECT_EQ(snapshot.bannerPosition, Sdk::AdPosition::Top);
    } else {
        EXPECT_TRUE(
            HasLine("[AdsManager]: AdMob banner ad failed to load: Not enough space to "
                    "show ad. Needs " +
                    std::to_string(c.size.width) + "x" + std::to_string(c.size.height) +
                    " dp, but only has 360 dp across."));
        EXPECT_TRUE(timer.scheduled.empty()) << "banners are not retried";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, AdMobBannerSizeTest,
    testing::Values(SizeCase{"Banner", "Banner", Sdk::AdSize::Banner(), true},
                    SizeCase{"MediumRectangle", "MediumRectangle", Sdk::AdSize::MediumRectangle(),
                             true},
                    SizeCase{"IABBanner", "IABBanner", Sdk::AdSize::IABBanner(), false},
                    SizeCase{"Leaderboard", "Leaderboard", Sdk::AdSize::Leaderboard(), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdMobHandlerTest, MalformedIdentifiersAreRefusedByTheNetwork) {
    // The first identifier has five digits after the slash where ten are expected; the second
    // lacks the ca-app-pub- prefix. Both are quoted back in the messages. The interstitial is
    // retried like any failed load although its identifier stays the same, while the banner is
    // not.
    ads["adMobContainer"] = {{"androidInterstitialID", "ca-app-pub-3940256099942544/12345"},
                             {"androidBannerID", "3940256099942544/6300978111"}};
    StartNetwork();
    AdsManager::RequestInterstitial();
    AdsManager::ShowBanner();
    Advance(0.6);
    EXPECT_TRUE(HasLine(
        "[AdsManager]: AdMob Interstitial ad failed to load: Invalid ad unit ID "
        "'ca-app-pub-3940256099942544/12345': expected ca-app-pub-<16 digits>/<10 digits>.. "
        "Retrying in 2s (attempt 1/5)"));
    EXPECT_TRUE(
        HasLine("[AdsManager]: AdMob banner ad failed to load: Invalid ad unit ID "
                "'3940256099942544/6300978111': expected ca-app-pub-<16 digits>/<10 digits>."));
    EXPECT_FALSE(Snapshot().loaded[0]);
}

TEST_F(AdMobHandlerTest, AMalformedApplicationIdentifierFailsEveryLoad) {
    // The value has the slash of an ad unit identifier where AdMob application identifiers have a
    // tilde. Initialisation is not what is checked: the load fails, and the counter moves from 1
    // to 2 for that one failure.
    StartNetwork({{"applicationId", "ca-app-pub-3940256099942544/3347511713"}});
    AdsManager::RequestRewardBasedVideo();
    Advance(0.6);
    EXPECT_FALSE(AdsManager::IsRewardBasedVideoLoaded());
    EXPECT_EQ(handler->RewardedRetryAttempt(), 2);
}

TEST_F(AdMobHandlerTest, NoSdkInstalledFailsTheInitialisationWithAWarning) {
    StartNetwork();
    Restart();
    // The replacement factory leaves handler alone, since that pointer belongs to the first start.
    // The checks below reach the new provider through the manager's list instead.
    Testing::SetProviderFactory([] {
        std::vector<std::unique_ptr<AdProviderHandler>> made;
        made.push_back(std::make_unique<AdMobHandler>(AdProvider::AdMob));
        return made;
    });
    // Removed before Init, because the provider looks for the SDK as it initialises. The two
    // requests at the end must then return without crashing or loading anything.
    Sdk::MobileAds::Install(nullptr);
    const auto settings = WriteSettings();
    Monetization::Init(settings);
    AdsManager::Init(settings);
    Advance(0.1);
    EXPECT_FALSE(AdsManager::Providers()[0]->IsInitialized());
    EXPECT_TRUE(HasLine("[AdsManager]: AdMob SDK is not available in this build."));
    AdsManager::ShowBanner();
    AdsManager::RequestInterstitial();
    EXPECT_FALSE(AdsManager::IsInterstitialLoaded()) << "requests without an SDK do nothing";
}

// The consent step's callbacks come on threads of their own while the SDK's come on its worker;
// the provider starts only once consent is known, so the SDK sees no request before it.
TEST_F(AdMobHandlerTest, NoRequestReachesTheSdkBeforeConsentIsKnown) {
    auto consent = std::make_shared<FakeConsent>();
    consent->otherThreads = true;
    consent->canRequestAdsAfter = true;
    // Installed before StartNetwork, so the start-up finds this consent step when it begins.
    Sdk::ConsentSdk::Install(consent);
    ads["isUMPEnabled"] = true;
    ads["loadAdsOnStart"] = true;
    // No frames are run, so the two requests below arrive while consent is still unknown.
    StartNetwork(json::object(), false);
    // Callers that do not wait for the start-up (a developer panel) reach the provider first.
    AdsManager::RequestInterstitial();
    AdsManager::ShowBanner();
    // Joining after each frame waits for the consent threads, so their results are ready for the
    // next one and the outcome does not depend on scheduling. The limit of 200 frames, 10 s of
    // clock time, makes a stuck start-up fail the check below with the log instead of hanging.
    for (int frame = 0; frame < 200 && !AdsManager::IsFirstAdLoaded(); ++frame) {
        Advance(0.05);
        consent->JoinAll();
    }
    Advance(1.0);
    consent->JoinAll();
    ASSERT_TRUE(AdsManager::IsFirstAdLoaded()) << testing::PrintToString(log.texts());
    // Initialize, a banner, an interstitial and a rewarded load make four. Without this minimum
    // the loop below would pass on an empty list.
    ASSERT_GE(sdk->calls.size(), 4u);
    for (const RecordingSdk::Call& call : sdk->calls) {
        EXPECT_TRUE(call.consentKnown) << call.what << " before consent was known";
    }
    EXPECT_TRUE(AdsManager::IsInterstitialLoaded());
    EXPECT_TRUE(AdsManager::IsRewardBasedVideoLoaded());
    EXPECT_TRUE(Snapshot().bannerShown);
}

}  // namespace
}  // namespace QuillmoorTest
