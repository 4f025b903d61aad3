// The ads manager's start-up: the interstitial lock of the first and later launches, provider
// selection and initialisation in turn, start-up tasks continuing in later frames, the
// first-ads routine, the main-thread queue and the relays.
#include <gtest/gtest.h>

#include <ostream>
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/MonetizationInitModule.h"
#include "tests/platform/AllocationCounter.h"
#include "tests/quillmoor/ModuleFixture.h"

namespace QuillmoorTest {
namespace {

using namespace Quillmoor;
using Strings = std::vector<std::string>;

class AdsManagerStartTest : public ModuleFixture {
protected:
    // Reads the file and not the preferences in memory, so a value found here has really been
    // saved. Parsing runs with exceptions off: invalid text gives a discarded value instead of a
    // parse error.
    json StoredPrefs() const {
        return json::parse(TestSupport::ReadFile(dir / "prefs.json"), nullptr, false);
    }
    // Providers in the order in which their initialisation reached listeners, which is a frame
    // later than the initialisation itself.
    std::vector<AdProvider> initialized;
    void ListenForInitialized() {
        AdsManager::AdProviderInitialized.Add(
            [this](AdProvider provider) { initialized.push_back(provider); });
    }
};

// The lock ends at the clock reading plus a delay, and the stored marker decides which delay.
// Without it the first launch gives 3 + 50 = 53; with it the next gives 1.5 + 20 = 21.5. Changing
// the key or its meaning would give existing installations the first-launch lock again.
TEST_F(AdsManagerStartTest, TheFirstLaunchLocksForTheFirstDelayAndMarksTheLaunch) {
    ads["interstitialFirstStartDelay"] = 50;
    ads["interstitialStartDelay"] = 20;
    clock.now = 3.0;
    Start();
    EXPECT_DOUBLE_EQ(AdsManager::LastInterstitialTime(), 53.0);
    // The default of 0 tells a missing marker apart from a saved one.
    EXPECT_EQ(StoredPrefs().value("FIRST_LAUNCH", 0), 1) << "saved at once";

    Restart();
    clock.now = 1.5;
    Start();
    EXPECT_DOUBLE_EQ(AdsManager::LastInterstitialTime(), 21.5);
    EXPECT_EQ(StoredPrefs().value("FIRST_LAUNCH", 0), 1);
}

// Near one million a float moves in steps of 0.0625, so 1000000.3 becomes 1000000.3125 and adding
// 0.1 rounds to 1000000.4375. Summing in double would give about 1000000.4, which the second check
// rules out. The numbers are this large so that the difference shows.
TEST_F(AdsManagerStartTest, TheLockIsSummedInSinglePrecision) {
    ads["interstitialFirstStartDelay"] = 0.1;
    clock.now = 1e6 + 0.3;
    Start();
    EXPECT_EQ(AdsManager::LastInterstitialTime(), static_cast<double>(1000000.3f + 0.1f));
    EXPECT_NE(AdsManager::LastInterstitialTime(), 1e6 + 0.4);
}

TEST_F(AdsManagerStartTest, SelectsTheNamedProvidersAndInitialisesThemInTurnAfterTheTasks) {
    // This replaces the whole settings object, including what the fixture put there. With no
    // isUMPEnabled entry the consent task still runs, which the first log lines below confirm.
    ads = {
        {"bannerType", "AdMob"}, {"interstitialType", "Dummy"}, {"rewardedVideoType", "Disable"}};
    auto consent = std::make_shared<FakeConsent>();
    // With permission already granted the consent task has nothing to show and finishes at once,
    // so the test can see what happens when a task completes during its own activation.
    consent->canRequestAdsBefore = true;
    Sdk::ConsentSdk::Install(consent);
    ListenForInitialized();
    Start();

    EXPECT_TRUE(AdsManager::IsInitialized());
    ASSERT_EQ(AdsManager::ActiveProviders().size(), 2u);
    // The order of the active providers does not follow the settings: the banner names AdMob, yet
    // Dummy comes first. Initialisation below runs in this same order.
    EXPECT_EQ(AdsManager::ActiveProviders()[0].first, AdProvider::Dummy);
    EXPECT_EQ(AdsManager::ActiveProviders()[1].first, AdProvider::AdMob);
    Engine::GameObject* executor = world->Find("[Ad Event Executor]");
    ASSERT_TRUE(executor);
    EXPECT_EQ(AdsManager::EventExecutor(), executor->GetComponent<AdsManager::AdEventExecutor>());
    EXPECT_TRUE(world->RootObjects().empty()) << "kept across scene loads";

    // The consent task completed inside its own activation; start-up goes on next frame.
    ASSERT_TRUE(AdsManager::LoadingTaskAt(0));
    EXPECT_TRUE(AdsManager::LoadingTaskAt(0)->IsCompleted());
    // The index has already moved past the finished task, but the providers are untouched until
    // the next frame.
    EXPECT_EQ(AdsManager::CurrentLoadingTaskIndex(), 1);
    EXPECT_TRUE(Provider(AdProvider::Dummy)->calls.empty());
    EXPECT_FALSE(AdsManager::IsFirstAdLoaded());

    // This one frame initialises both providers in turn and runs the first-ads routine, since both
    // succeed at once. Each provider is asked just for the format assigned to it, and nothing asks
    // for a rewarded video because that format is off.
    Step();
    EXPECT_TRUE(Provider(AdProvider::Dummy)->IsInitialized());
    EXPECT_TRUE(Provider(AdProvider::AdMob)->IsInitialized());
    EXPECT_TRUE(AdsManager::IsFirstAdLoaded());
    EXPECT_EQ(Provider(AdProvider::Dummy)->calls,
              (Strings{"InitProviderAsync", "RequestInterstitial"}));
    EXPECT_EQ(Provider(AdProvider::AdMob)->calls, (Strings{"InitProviderAsync", "ShowBanner"}));
    EXPECT_TRUE(initialized.empty()) << "the provider events are relayed to the next frame";
    Step();
    EXPECT_EQ(initialized, (std::vector<AdProvider>{AdProvider::Dummy, AdProvider::AdMob}));

    // The log fixes the order of the whole start. Each provider has two lines: one written when
    // its initialisation ends, and one from the relay, which comes a frame later and therefore
    // after the first ads.
    const Strings lines = ModuleLines();
    const Strings expected = {
        "[UMP]: Consent already granted, skipping form.",
        "[Monetization]: Loading task 'UMP Consent' completed with status: Completed",
        "[AdsManager]: Module initialized.",
        "[AdsManager]: Dummy provider initialized successfully.",
        "[AdsManager]: AdMob provider initialized successfully.",
        "[AdsManager]: First ads loaded.",
        "[AdsManager]: Provider initialized: Dummy",
        "[AdsManager]: Provider initialized: AdMob"};
    EXPECT_EQ(lines, expected);
}

// Both providers are created and registered, but no format names AdMob, so it stays out of the
// active list and is not touched.
TEST_F(AdsManagerStartTest, ProvidersNoFormatNamesAreNeitherSelectedNorInitialised) {
    Start();  // every format on the test provider
    Step();
    ASSERT_EQ(AdsManager::ActiveProviders().size(), 1u);
    EXPECT_EQ(AdsManager::ActiveProvider(AdProvider::AdMob), nullptr);
    EXPECT_EQ(AdsManager::Providers().size(), 2u);
    EXPECT_TRUE(Provider(AdProvider::AdMob)->calls.empty());
    EXPECT_FALSE(Provider(AdProvider::AdMob)->IsInitialized());
}

// Without start-up tasks a provider that is ready at once is initialised inside Init, and the
// first advertisements are requested there too.
TEST_F(AdsManagerStartTest, WithoutTheConsentStepTheFirstAdsAreRequestedDuringInit) {
    // No step follows the start, so everything checked here happened inside Init. The calls also
    // fix the order of the first ads: rewarded video, interstitial, banner.
    Start();
    EXPECT_TRUE(Provider(AdProvider::Dummy)->IsInitialized());
    EXPECT_TRUE(AdsManager::IsFirstAdLoaded());
    EXPECT_EQ(Provider(AdProvider::Dummy)->calls,
              (Strings{"InitProviderAsync", "RequestRewardedVideo", "RequestInterstitial",
                       "ShowBanner"}));
}

// The formats are switched off in two ways, by name and by the number 0, and both must be
// understood. With no provider to wait for, the first-ads routine ends at once and still marks
// itself as done.
TEST_F(AdsManagerStartTest, WithEveryFormatOffTheConsentStepStillRunsAndFirstAdsFindNoProvider) {
    ads = {{"bannerType", "Disable"},
           {"interstitialType", 0},
           {"rewardedVideoType", "Disable"},
           {"isUMPEnabled", true}};
    auto consent = std::make_shared<FakeConsent>();
    Sdk::ConsentSdk::Install(consent);
    Start();
    EXPECT_TRUE(AdsManager::ActiveProviders().empty());
    // Consent is asked for once and one form is shown, even though no advertisement can follow.
    EXPECT_EQ(consent->requests.size(), 1u);
    EXPECT_EQ(consent->forms, 1);
    Step();
    EXPECT_TRUE(AdsManager::IsFirstAdLoaded());
    for (const FakeProvider* provider : providers)
        EXPECT_TRUE(provider->calls.empty());
}

// A provider that failed does not block the first ads for good. The routine checks again after
// growing waits, gives up after the tenth and then sends its requests anyway. No initialised event
// is raised for the failure.
TEST_F(AdsManagerStartTest, FirstAdsWaitForAFailedProviderThirtyEightSecondsAtMost) {
    ListenForInitialized();
    Start({AdProvider::Dummy}, FakeProvider::Init::Fail);
    EXPECT_FALSE(Provider(AdProvider::Dummy)->IsInitialized());
    EXPECT_EQ(log.Count("[AdsManager]: Dummy provider failed to initialize."), 1u);
    // Waits of 1, 1.5, 2.25, 3.375 and then 5 s: the tenth ends at 38.125 s.
    const float dt = 0.125f;
    double loadedAt = -1.0;
    // Each wait is 1.5 times the last, capped at 5 s: the first four make 8.125 s and six of 5 s
    // add 30. All of them are multiples of 0.125, so each ends exactly on a frame and the sum can
    // be compared exactly. The limit of 400 frames, 50 s, ends the loop if the routine hangs.
    for (int frame = 0; frame < 400 && loadedAt < 0.0; ++frame) {
        Step(1, dt);
        if (AdsManager::IsFirstAdLoaded()) loadedAt = world->time.time;
    }
    EXPECT_DOUBLE_EQ(loadedAt, 38.125);
    EXPECT_TRUE(initialized.empty());
    EXPECT_EQ(
        Provider(AdProvider::Dummy)->calls,
        (Strings{"InitProviderAsync", "RequestRewardedVideo", "RequestInterstitial", "ShowBanner"}))
        << "requests still go to the provider";
}

TEST_F(AdsManagerStartTest, EachProviderIsAwaitedBeforeTheNextStarts) {
    ads = {{"bannerType", "AdMob"}};
    Start({AdProvider::Dummy, AdProvider::AdMob}, FakeProvider::Init::Later);
    // 600 default frames make 60 s, longer than the 38.125 s the first-ads routine would wait at
    // most. That it has still not finished proves it has not begun: it starts after the last
    // provider has reported.
    Step(600);
    EXPECT_EQ(Provider(AdProvider::Dummy)->calls, Strings{"InitProviderAsync"});
    EXPECT_TRUE(Provider(AdProvider::AdMob)->calls.empty()) << "waits for the first one";
    EXPECT_FALSE(AdsManager::IsFirstAdLoaded()) << "no first-ads routine while waiting";

    // Finishing the first provider starts the second inside the same call, with no frame between
    // them.
    Provider(AdProvider::Dummy)->FinishInit(true);
    EXPECT_TRUE(Provider(AdProvider::Dummy)->IsInitialized());
    EXPECT_EQ(Provider(AdProvider::AdMob)->calls, Strings{"InitProviderAsync"});
    Provider(AdProvider::AdMob)->FinishInit(false);
    EXPECT_FALSE(Provider(AdProvider::AdMob)->IsInitialized());
    EXPECT_FALSE(AdsManager::IsFirstAdLoaded()) << "one provider failed: the routine waits";
    // One second passes in a single frame, but with one provider not initialised that merely moves
    // the routine on to its next wait.
    Step(1, 1.0f);
    EXPECT_FALSE(AdsManager::IsFirstAdLoaded());
}

// Raising an error differs from reporting failure. After a failure the sequence goes on and the
// first ads follow in the end; after an error neither the next provider nor the first-ads routine
// runs. 500 frames, 50 s, are enough to rule out a late start.
TEST_F(AdsManagerStartTest, AnInitialisationErrorEndsTheSequence) {
    ads = {{"bannerType", "AdMob"}};
    Start({AdProvider::Dummy, AdProvider::AdMob}, FakeProvider::Init::Throw);
    Step(500);
    EXPECT_EQ(Provider(AdProvider::Dummy)->calls, Strings{"InitProviderAsync"});
    EXPECT_TRUE(Provider(AdProvider::AdMob)->calls.empty()) << "later providers are not started";
    EXPECT_FALSE(AdsManager::IsFirstAdLoaded());
    EXPECT_TRUE(
        log.Has("[AdsManager]: Dummy provider initialization raised an error: no network "
                "stack"));
}

// The queue works before Init, so an early provider event is kept and not lost. It needs the
// executor, created by Init, to be run, and Init itself leaves it alone until the next frame.
TEST_F(AdsManagerStartTest, ARelayCalledBeforeInitWaitsInTheQueueUntilTheExecutorRunsIt) {
    std::vector<std::pair<AdProvider, AdType>> loaded;
    AdsManager::AdLoaded.Add([&](AdProvider p, AdType t) { loaded.emplace_back(p, t); });
    AdsManager::OnProviderAdLoaded(AdProvider::AdMob, AdType::RewardedVideo);
    EXPECT_EQ(AdsManager::QueuedEventCount(), 1u);
    Step(5);
    EXPECT_TRUE(loaded.empty()) << "no executor yet";
    // With the formats off no provider is selected, so no events of their own can mix with the one
    // queued earlier.
    ads = {{"rewardedVideoType", "Disable"},
           {"interstitialType", "Disable"},
           {"bannerType", "Disable"}};
    Start();
    EXPECT_TRUE(loaded.empty());
    Step();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], std::make_pair(AdProvider::AdMob, AdType::RewardedVideo));
    EXPECT_TRUE(log.Has("[AdsManager]: Ad loaded: AdMob RewardedVideo"));
}

// One provider relay with the format passed to it, the exact log line it must write and whether it
// pushes the interstitial lock forward.
struct RelayCase {
    const char* name;
    void (*relay)(AdProvider, AdType);
    AdType adType;
    const char* line;
    bool resetsLock;
};

// Cases print as their names in test listings.
void PrintTo(const RelayCase& c, std::ostream* os) {
    *os << c.name;
}

class RelayTest : public ModuleFixture, public testing::WithParamInterface<RelayCase> {};

// The relay call itself just queues. In the next frame the event is raised first and the manager's
// own line follows, so listeners run before the log and the lock is taken from the time of that
// frame, not from the time of the call.
TEST_P(RelayTest, RaisesItsEventThenLogsAndResetsTheLockForFullScreenAds) {
    const RelayCase& c = GetParam();
    ads["interstitialFirstStartDelay"] = 40;
    ads["interstitialShowingDelay"] = 30;
    Start();
    Step();
    std::vector<std::pair<AdProvider, AdType>> raised;
    // The same listener sits on all three events, so a relay that raised more than one would be
    // recorded twice. Its log entry makes the order against the manager's line visible.
    const auto listener = [&](AdProvider p, AdType t) {
        raised.emplace_back(p, t);
        Engine::Log::Info("listener");
    };
    AdsManager::AdLoaded.Add(listener);
    AdsManager::AdDisplayed.Add(listener);
    AdsManager::AdClosed.Add(listener);
    log.Clear();
    // The step adds 0.1, so a reset lock is 5.1 + 30, summed in single precision. Without a reset
    // it stays at the 40 s set at the start, with the clock at 0.
    clock.now = 5.0;
    c.relay(AdProvider::Dummy, c.adType);
    EXPECT_TRUE(raised.empty());
    Step();  // the clock reads 5.1 in this frame
    EXPECT_EQ(raised, (std::vector<std::pair<AdProvider, AdType>>{{AdProvider::Dummy, c.adType}}));
    EXPECT_EQ(log.texts(), (Strings{"listener", c.line}));
    EXPECT_DOUBLE_EQ(AdsManager::LastInterstitialTime(),
                     c.resetsLock ? static_cast<double>(5.1f + 30.0f) : 40.0);
}

// Loading leaves the lock alone. Showing or closing a full-screen advertisement renews it,
// rewarded videos included, while banners do not touch it.
INSTANTIATE_TEST_SUITE_P(
    Relays, RelayTest,
    testing::Values(
        RelayCase{"LoadedInterstitial", &AdsManager::OnProviderAdLoaded, AdType::Interstitial,
                  "[AdsManager]: Ad loaded: Dummy Interstitial", false},
        RelayCase{"DisplayedInterstitial", &AdsManager::OnProviderAdDisplayed, AdType::Interstitial,
                  "[AdsManager]: Ad displayed: Dummy Interstitial", true},
        RelayCase{"DisplayedBanner", &AdsManager::OnProviderAdDisplayed, AdType::Banner,
                  "[AdsManager]: Ad displayed: Dummy Banner", false},
        RelayCase{"ClosedRewarded", &AdsManager::OnProviderAdClosed, AdType::RewardedVideo,
                  "[AdsManager]: Ad closed: Dummy RewardedVideo", true},
        RelayCase{"ClosedBanner", &AdsManager::OnProviderAdClosed, AdType::Banner,
                  "[AdsManager]: Ad closed: Dummy Banner", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A run handles just the work that was queued before it began. If it took in new entries as it
// went, a callback that queues itself again would keep the frame from ending.
TEST_F(AdsManagerStartTest, WorkQueuedWhileTheQueueRunsWaitsForTheNextFrame) {
    Start();
    Step();
    Strings ran;
    AdsManager::CallEventInMainThread([&] {
        ran.push_back("first");
        AdsManager::CallEventInMainThread([&] { ran.push_back("queued by first"); });
    });
    AdsManager::CallEventInMainThread(SimpleCallback{});
    AdsManager::CallEventInMainThread([&] { ran.push_back("second"); });
    EXPECT_EQ(AdsManager::QueuedEventCount(), 2u) << "an empty callback is not queued";
    Step();
    EXPECT_EQ(ran, (Strings{"first", "second"}));
    Step();
    EXPECT_EQ(ran, (Strings{"first", "second", "queued by first"}));
}

TEST_F(AdsManagerStartTest, TheFrameStepAllocatesNothingOnceItsBuffersHaveGrown) {
    ads["autoShowInterstitial"] = true;
    Start();
    // Three rounds of 16 entries grow the queue far beyond the single entry per frame used while
    // counting, so its storage has no reason to grow there.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 16; ++i)
            AdsManager::CallEventInMainThread([] {});
        AdsManager::Update();
    }
    // Built before counting starts, so that creating the callable is not charged to the frame
    // step. Automatic showing is on, which makes its check part of what is measured.
    SimpleCallback work = [] {};
    PlatformTest::StartCountingAllocations();
    for (int frame = 0; frame < 100; ++frame) {
        AdsManager::Update();
        AdsManager::CallEventInMainThread(work);  // a copy shares the callable
    }
    EXPECT_EQ(PlatformTest::StopCountingAllocations(), 0);
}

// Verbose logging off: a whole run with a declined consent, a failing provider, refused shows,
// retries and the forced-ad switch writes only the two lines that are always written.
TEST_F(AdsManagerStartTest, WithoutVerboseLoggingOnlyTheTwoAlwaysWrittenLinesAppear) {
    // Set before the start together with the other settings, so that it covers consent,
    // initialisation and the waits as well as the later calls.
    module["verboseLogging"] = false;
    ads = {{"isUMPEnabled", true}, {"loadingAdDuration", 1}};
    auto consent = std::make_shared<FakeConsent>();
    consent->formError = "no form";
    Sdk::ConsentSdk::Install(consent);
    Start({AdProvider::Dummy}, FakeProvider::Init::Fail);
    // 400 frames make 40 s, against the 38.125 s of waits for a failed provider. The load failure
    // and the fired timers then take the run through the retry path.
    Step(400);
    Provider(AdProvider::Dummy)->FailLoad(AdType::Interstitial, "No fill");
    timer.FireAll();
    Answers answers;
    AdsManager::ShowInterstitial(answers.Callback(), true);
    AdsManager::ShowRewardBasedVideo(answers.Callback(), true);
    AdsManager::DisableForcedAd();
    Step();
    // Both refusals are answered although they were requested in one frame: interstitial and
    // rewarded callbacks are kept apart, unlike two requests for the same format.
    EXPECT_EQ(answers.results.size(), 2u);
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.texts());

    // Starting a second time and starting without settings are reported even with verbose logging
    // off, the first as a warning and the second as an error. They come last because the log had
    // to be empty until here.
    AdsManager::Init(Monetization::Settings());
    world->CreateObject("Bootstrap")->AddComponent<MonetizationInitModule>();
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "[AdsManager]: Module is already initialized!");
    EXPECT_EQ(lines[0].level, Engine::LogLevel::Warning);
    EXPECT_EQ(lines[1].text, "[Monetization]: MonetizationSettings is not assigned!");
    EXPECT_EQ(lines[1].level, Engine::LogLevel::Error);
}

// Missing advertisement settings stop Init before it creates anything: neither providers nor the
// executor object exist afterwards. The forced-ad flag reads false because no state was loaded,
// not because it was switched off.
TEST_F(AdsManagerStartTest, WithoutAdsSettingsTheManagerStaysUnstarted) {
    module.erase("adsSettings");
    Start();
    EXPECT_FALSE(AdsManager::IsInitialized());
    EXPECT_FALSE(world->Find("[Ad Event Executor]"));
    EXPECT_TRUE(providers.empty());
    EXPECT_FALSE(AdsManager::IsForcedAdEnabled());
}

}  // namespace
}  // namespace QuillmoorTest
