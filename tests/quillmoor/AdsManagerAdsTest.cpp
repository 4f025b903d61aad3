// The ads manager's operations: when an interstitial is refused and how the refusal is
// answered, extra conditions, the loading pause, automatic showing, rewarded answers, banners,
// the forced-ad flag across launches and the consent pass-throughs.
#include <gtest/gtest.h>

#include <ostream>

#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "tests/quillmoor/ModuleFixture.h"

namespace QuillmoorTest {
namespace {

using namespace Quillmoor;
using Strings = std::vector<std::string>;

// Started with one test provider serving every format, its initialisation relayed, the start
// lock (10 s) not yet over.
class AdsManagerAdsTest : public ModuleFixture {
protected:
    // Settings go in before Start, so a test that needs other settings must write them before
    // calling this; the two delays set here overwrite earlier values. The step lets start-up
    // finish its next-frame work, and the calls recorded until then are cleared so that tests see
    // just what they cause themselves.
    void StartDummy(FakeProvider::Init init = FakeProvider::Init::Succeed) {
        ads["interstitialFirstStartDelay"] = 10;
        ads["interstitialShowingDelay"] = 30;
        Start({AdProvider::Dummy}, init);
        Step();
        dummy = Provider(AdProvider::Dummy);
        if (dummy) dummy->calls.clear();
    }
    // Counts exact matches in the provider's call record. It dereferences dummy, so StartDummy
    // must have run first.
    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(dummy->calls.begin(), dummy->calls.end(), call));
    }
    // Null until StartDummy has run, which the case without a start relies on. After Restart it
    // has to be looked up again, since the providers belong to the new launch.
    FakeProvider* dummy = nullptr;
    // Collects the value passed to each callback it hands out, in order. An empty list therefore
    // means that no answer has come yet.
    Answers answers;
};

// The defaults describe a request that succeeds: started, initialised, loaded, lock over and
// conditions met. A case names what it changes, and because shown defaults to false, a case that
// expects an advertisement has to say so.
struct RefusalCase {
    const char* name;
    // An empty object rather than a null value, because update() throws when it is given something
    // that is not an object.
    json ads = json::object();
    json module = json::object();
    bool started = true;
    FakeProvider::Init init = FakeProvider::Init::Succeed;
    bool loaded = true;
    bool lockOver = true;
    bool forcedOff = false;
    bool conditionHolds = true;
    // Passed as the second argument of ShowInterstitial. The cases show how far it reaches: it
    // skips the start lock and the extra conditions, but neither the forced-ad flag nor the loaded
    // check.
    bool ignoreConditions = false;
    bool shown = false;
};

// Cases print as their names in test listings.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class InterstitialRefusalTest : public AdsManagerAdsTest,
                                public testing::WithParamInterface<RefusalCase> {};

// Each case is set up in the order the manager needs: settings before the start that reads them,
// then provider state, flag and conditions. The lock was set at clock 0 for 10 s, so 9.0 falls
// inside it and 11.0 after it. The provider is told about loading after the start, so the
// first-ads requests have no influence on the result.
TEST_P(InterstitialRefusalTest, IsAnsweredFalseInTheNextFrameStepOrShown) {
    const RefusalCase& c = GetParam();
    ads.update(c.ads);
    module.update(c.module);
    if (c.started) StartDummy(c.init);
    if (dummy) dummy->interstitialLoaded = c.loaded;
    // Done after the start, because before it there is no stored state to switch off and the call
    // would leave the flag on for the launch.
    if (c.forcedOff) AdsManager::DisableForcedAd();
    if (!c.conditionHolds) AdsManager::InterstitialConditions.Add([] { return false; });
    clock.now = c.lockOver ? 11.0 : 9.0;

    // A refusal is queued and not answered on the spot, so a caller is not re-entered from its own
    // request. The list must still be empty here and hold one false after Update has run the
    // queue.
    AdsManager::ShowInterstitial(answers.Callback(), c.ignoreConditions);
    EXPECT_TRUE(answers.results.empty()) << "never answered inside the call";
    if (dummy) {
        EXPECT_EQ(Count("ShowInterstitial"), c.shown ? 1u : 0u);
    }
    AdsManager::Update();
    // When the advertisement is shown the list stays empty even after Update: the answer then
    // depends on the provider reporting an outcome, and the fake reports none here.
    EXPECT_EQ(answers.results, c.shown ? std::vector<bool>{} : std::vector<bool>{false});
}

// The first case is the control with nothing changed but the expectation. Pairs such as StartLock
// and StartLockIgnored differ in ignoreConditions alone, which separates the checks a caller may
// skip from those that hold regardless.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialRefusalTest,
    testing::Values(
        RefusalCase{.name = "Shown", .shown = true},
        RefusalCase{.name = "NotStarted", .started = false},
        RefusalCase{.name = "ForcedAdsOff", .forcedOff = true},
        RefusalCase{.name = "ForcedAdsOffEvenIgnoringConditions",
                    .forcedOff = true,
                    .ignoreConditions = true},
        RefusalCase{.name = "ModuleInactive", .module = {{"isModuleActive", false}}},
        RefusalCase{.name = "FormatOff", .ads = {{"interstitialType", "Disable"}}},
        RefusalCase{.name = "FormatNotServedByAnActiveProvider",
                    .ads = {{"interstitialType", "AdMob"}}},
        RefusalCase{.name = "StartLock", .lockOver = false},
        RefusalCase{
            .name = "StartLockIgnored", .lockOver = false, .ignoreConditions = true, .shown = true},
        RefusalCase{.name = "ExtraConditionFalse", .conditionHolds = false},
        RefusalCase{.name = "ExtraConditionIgnored",
                    .conditionHolds = false,
                    .ignoreConditions = true,
                    .shown = true},
        RefusalCase{.name = "ProviderNotInitialised", .init = FakeProvider::Init::Fail},
        RefusalCase{.name = "NotLoaded", .loaded = false},
        RefusalCase{
            .name = "NotLoadedEvenIgnoringConditions", .loaded = false, .ignoreConditions = true}),
    [](const auto& info) { return std::string(info.param.name); });

// Both requests fall inside the 10 s start lock and both queue an answer, but the later callback
// takes the place of the earlier one. Two queue entries therefore give one answer, to the second
// caller, and the extra step proves that no repeat follows.
TEST_F(AdsManagerAdsTest, TwoRefusedRequestsInOneFrameAnswerOnlyTheLatestCallerOnce) {
    StartDummy();
    Answers first;
    Answers second;
    AdsManager::ShowInterstitial(first.Callback());  // locked
    AdsManager::ShowInterstitial(second.Callback());
    EXPECT_EQ(AdsManager::QueuedEventCount(), 2u);
    Step();
    EXPECT_TRUE(first.results.empty());
    EXPECT_EQ(second.results, std::vector<bool>{false});
    Step();
    EXPECT_EQ(second.results, std::vector<bool>{false});
}

// The interstitial is loaded, so the lock is what stops it here. The queued refusal has to cope
// with an empty callback, because invoking an empty std::function would throw.
TEST_F(AdsManagerAdsTest, ARequestWithoutCallbackDuringTheLockShowsAndCallsNothing) {
    StartDummy();
    dummy->interstitialLoaded = true;
    AdsManager::ShowInterstitial({});
    Step();
    EXPECT_TRUE(dummy->calls.empty());
}

// The second request is made while the first answer is being delivered. Its callback must survive
// the end of that delivery, which would fail if the manager cleared its stored callback after the
// call instead of before it. Its own refusal is queued during the run and so arrives one frame
// later.
TEST_F(AdsManagerAdsTest, ACallerAskingAgainFromItsAnswerIsAnsweredAgain) {
    StartDummy();
    int asked = 0;
    // The counter limits the repeat to the first answer; without it the caller would ask again in
    // each frame as long as the lock lasts.
    AdProviderHandler::AdvertisementCallback again = [&](bool) {
        if (++asked == 1) AdsManager::ShowInterstitial(answers.Callback());
    };
    AdsManager::ShowInterstitial(again);
    Step();
    EXPECT_EQ(asked, 1);
    Step();
    EXPECT_EQ(answers.results, std::vector<bool>{false});
}

// Conditions run in the order they were added, and each records its letter so that the order and
// the stopping point are visible. With the interstitial loaded and the clock at 11, past the 10 s
// lock, condition b is the sole reason for the refusal.
TEST_F(AdsManagerAdsTest, ExtraConditionsStopAtTheFirstFalse) {
    StartDummy();
    Strings asked;
    AdsManager::InterstitialConditions.Add([&] {
        asked.push_back("a");
        return true;
    });
    const int b = AdsManager::InterstitialConditions.Add([&] {
        asked.push_back("b");
        return false;
    });
    AdsManager::InterstitialConditions.Add([&] {
        asked.push_back("c");
        return true;
    });
    dummy->interstitialLoaded = true;
    clock.now = 11.0;
    AdsManager::ShowInterstitial(answers.Callback());
    EXPECT_EQ(asked, (Strings{"a", "b"}));
    AdsManager::Update();
    EXPECT_EQ(answers.results, std::vector<bool>{false});

    // Add returned an id for b, and Remove takes exactly that one out. The remaining conditions
    // keep their order, and c is now reached because nothing before it returns false.
    AdsManager::InterstitialConditions.Remove(b);
    asked.clear();
    EXPECT_TRUE(AdsManager::CheckExtraInterstitialCondition());
    EXPECT_EQ(asked, (Strings{"a", "c"}));
}

// Both formats wait out the same pause, side by side. The interstitial ignores conditions because
// the start lock is still running; the rewarded video needs no such argument, as the lock does not
// apply to it.
TEST_F(AdsManagerAdsTest, TheLoadingPauseShowsTwoSecondsOfFrameTimeLater) {
    ads["loadingAdDuration"] = 2;
    ads["loadingMessage"] = "One moment";
    StartDummy();
    dummy->interstitialLoaded = true;
    dummy->rewardedLoaded = true;
    // The pause is measured on the world's frame time and not on the test's clock, so the start
    // mark is taken from there too.
    const double requested = world->time.time;
    AdsManager::ShowInterstitial(answers.Callback(), true);
    AdsManager::ShowRewardBasedVideo(answers.Callback());
    EXPECT_EQ(log.Count("[AdsManager]: Loading ad... (One moment)"), 2u);
    double interstitialAt = -1.0;
    double rewardedAt = -1.0;
    // Forty default steps of 0.1 s cover 4 s, twice the pause, and the two seconds end around the
    // twentieth. The negative start values make each time the first sighting. The tolerance below
    // absorbs the rounding of adding 0.1 repeatedly.
    for (int frame = 0; frame < 40; ++frame) {
        Step();
        if (interstitialAt < 0.0 && Count("ShowInterstitial")) interstitialAt = world->time.time;
        if (rewardedAt < 0.0 && Count("ShowRewardedVideo")) rewardedAt = world->time.time;
    }
    EXPECT_NEAR(interstitialAt - requested, 2.0, 1e-6);
    EXPECT_NEAR(rewardedAt - requested, 2.0, 1e-6);
    EXPECT_TRUE(answers.results.empty()) << "the provider answers, not the manager";
}

// The pause depends on the executor object to carry it across frames. Once that is destroyed, a
// rewarded request with a pause leaves no trace: no provider call, no loading message and no
// answer, so its caller goes on waiting.
TEST_F(AdsManagerAdsTest, WithoutTheExecutorAPausedShowIsDropped) {
    ads["loadingAdDuration"] = 1;
    StartDummy();
    dummy->rewardedLoaded = true;
    world->Destroy(world->Find("[Ad Event Executor]"));
    Step();
    AdsManager::ShowRewardBasedVideo(answers.Callback());
    // Thirty steps make 3 s, well past the 1 s pause. The direct Update that follows runs the
    // queue by hand, as the executor is gone, and so proves that no refusal was waiting in it
    // either.
    Step(30);
    AdsManager::Update();
    EXPECT_TRUE(dummy->calls.empty());
    EXPECT_TRUE(answers.results.empty());
    EXPECT_FALSE(log.Has("Loading ad..."));
}

// Frames of 1/8 s keep the clock exact, so a lock ending on a frame's time is seen as running.
TEST_F(AdsManagerAdsTest, AutomaticShowingTriesWheneverTheLockRunsOut) {
    ads["autoShowInterstitial"] = true;
    StartDummy();
    // The start step left the clock at 0.1, which would make later times inexact. The lock set at
    // start still ends at 10, since moving the clock back does not change it.
    clock.now = 0;
    dummy->interstitialLoaded = true;
    std::vector<double> attempts;
    // 700 frames of 0.125 s end at 87.5 s. The third attempt, at 70.375, locks until 100.375, so a
    // fourth lies outside the run. At exactly 10.0 the lock still counts as running, which is why
    // the first attempt comes at 10.125.
    for (int frame = 0; frame < 700; ++frame) {
        Step(1, 0.125f);
        if (Count("ShowInterstitial") > attempts.size()) attempts.push_back(clock.now);
    }
    // The start lock ends at 10 s; each attempt locks for the 30 s showing delay.
    EXPECT_EQ(attempts, (std::vector<double>{10.125, 40.25, 70.375}));
}

// The period restarts with the attempt and not with a success. An advertisement that finishes
// loading just after a refused attempt therefore waits for the rest of the 30 s instead of
// appearing at once.
TEST_F(AdsManagerAdsTest, AnAutomaticAttemptThatIsRefusedStillWaitsForTheNextPeriod) {
    ads["autoShowInterstitial"] = true;
    StartDummy();   // the clock reads 0.1
    clock.now = 0;  // from here on in exact steps
    Step(81, 0.125f);
    EXPECT_DOUBLE_EQ(AdsManager::LastInterstitialTime(), 40.125)
        << "refused at 10.125: nothing loaded";
    dummy->interstitialLoaded = true;
    // 240 frames of 0.125 s add 30 s and bring the clock to 40.125, exactly the end of the lock.
    // Equality still counts as locked, so the show comes with the one frame after it.
    Step(240, 0.125f);
    EXPECT_EQ(clock.now, 40.125);
    EXPECT_EQ(Count("ShowInterstitial"), 0u);
    Step(1, 0.125f);
    EXPECT_EQ(Count("ShowInterstitial"), 1u);
}

// A provider may report both a reward and the closing of the same video. The first report uses up
// the callback, so the false of the closing cannot overwrite the earned reward. Two steps leave
// time for a wrong second answer to appear.
TEST_F(AdsManagerAdsTest, ARewardedVideoAnswersOnlyTheFirstOutcomeOfAShowing) {
    StartDummy();
    dummy->rewardedLoaded = true;
    AdsManager::ShowRewardBasedVideo(answers.Callback(), true);
    EXPECT_EQ(Count("ShowRewardedVideo"), 1u);
    AdsManager::ExecuteRewardVideoCallback(true);   // reward earned
    AdsManager::ExecuteRewardVideoCallback(false);  // then closed
    EXPECT_TRUE(answers.results.empty());
    Step(2);
    EXPECT_EQ(answers.results, std::vector<bool>{true});
}

// The second argument decides whether a missing video is warned about; the answer is false either
// way. Update runs after each request so that the first answer is delivered before the second
// request is made.
TEST_F(AdsManagerAdsTest, ARewardedVideoThatIsNotLoadedIsAnsweredFalseAndWarnedAbout) {
    StartDummy();
    AdsManager::ShowRewardBasedVideo(answers.Callback(), false);
    AdsManager::Update();
    EXPECT_FALSE(log.Has("not loaded"));
    AdsManager::ShowRewardBasedVideo(answers.Callback(), true);
    AdsManager::Update();
    EXPECT_EQ(answers.results, (std::vector<bool>{false, false}));
    EXPECT_EQ(log.Count("[AdsManager]: Rewarded video is not loaded yet."), 1u);
    EXPECT_EQ(Count("RequestRewardedVideo"), 0u) << "the manager does not reload";
}

TEST_F(AdsManagerAdsTest, RewardedVideosIgnoreTheForcedAdFlagButNeedTheModuleActive) {
    StartDummy();
    dummy->rewardedLoaded = true;
    AdsManager::DisableForcedAd();
    AdsManager::ShowRewardBasedVideo(answers.Callback());
    EXPECT_EQ(Count("ShowRewardedVideo"), 1u);

    // The forced-ad flag was saved as off and stays off in this launch too. Since rewarded videos
    // disregard it, the inactive module is what refuses the second request, and its false is the
    // one answer collected in both launches.
    Restart();
    module["isModuleActive"] = false;
    StartDummy();
    dummy->rewardedLoaded = true;
    AdsManager::ShowRewardBasedVideo(answers.Callback());
    AdsManager::Update();
    EXPECT_EQ(Count("ShowRewardedVideo"), 0u);
    EXPECT_EQ(answers.results, std::vector<bool>{false});
}

// Requests, hiding and loaded queries are forwarded whatever the initialisation state; queries
// leave no entry in the call record. With the interstitial loaded and the conditions ignored, the
// missing initialisation is the one reason left for refusing to show it.
TEST_F(AdsManagerAdsTest, RequestsAndQueriesReachAProviderThatIsNotInitialised) {
    StartDummy(FakeProvider::Init::Later);
    dummy->interstitialLoaded = true;
    AdsManager::RequestInterstitial();
    AdsManager::RequestRewardBasedVideo();
    AdsManager::HideBanner();
    EXPECT_TRUE(AdsManager::IsInterstitialLoaded());
    EXPECT_FALSE(AdsManager::IsRewardBasedVideoLoaded());
    EXPECT_EQ(dummy->calls, (Strings{"RequestInterstitial", "RequestRewardedVideo", "HideBanner"}));
    AdsManager::ShowInterstitial(answers.Callback(), true);
    AdsManager::Update();
    EXPECT_EQ(answers.results, std::vector<bool>{false}) << "showing needs it initialised";
}

// Four banner operations leave three provider calls, because ShowBanner has no effect while the
// switch is off. In the second launch the format itself is disabled, and then even hiding and
// destroying do not reach the provider.
TEST_F(AdsManagerAdsTest, BannersFollowTheBannerSwitchAndTheirFormatSetting) {
    StartDummy();
    AdsManager::DisableBanner();
    AdsManager::ShowBanner();
    EXPECT_FALSE(AdsManager::IsBannerActive());
    AdsManager::EnableBanner();
    AdsManager::DestroyBanner();
    EXPECT_EQ(dummy->calls, (Strings{"HideBanner", "ShowBanner", "DestroyBanner"}));

    Restart();
    ads["bannerType"] = "Disable";
    StartDummy();
    AdsManager::EnableBanner();
    AdsManager::HideBanner();
    AdsManager::DestroyBanner();
    EXPECT_TRUE(dummy->calls.empty());
}

// Without Init there is no state to change, so the flag reads false although it was not switched
// off. Listeners are told all the same, but neither the preferences in memory nor the file get an
// entry, and the next start falls back to enabled.
TEST_F(AdsManagerAdsTest, DisablingForcedAdsBeforeInitSavesNothingButRaisesTheEvent) {
    int raised = 0;
    AdsManager::ForcedAdDisabled.Add([&] { ++raised; });
    EXPECT_FALSE(AdsManager::IsForcedAdEnabled()) << "no state before Init";
    AdsManager::DisableForcedAd();
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(world->prefs.HasKey("ADS_SAVE"));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json"));

    StartDummy();
    EXPECT_TRUE(AdsManager::IsForcedAdEnabled()) << "nothing was stored";
}

TEST_F(AdsManagerAdsTest, TheForcedAdFlagIsSavedAtOnceAndStaysOffAfterARestart) {
    StartDummy();
    int raised = 0;
    AdsManager::ForcedAdDisabled.Add([&] { ++raised; });
    AdsManager::DisableForcedAd();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(dummy->calls, Strings{"DestroyBanner"});
    // The file is read without a step in between, which proves that the save does not wait for a
    // frame. The value under the key is itself JSON text kept as a string, so it is compared as a
    // string.
    const json stored = json::parse(TestSupport::ReadFile(dir / "prefs.json"));
    EXPECT_EQ(stored.at("ADS_SAVE"), R"({"isForcedAdEnabled":false})");
    EXPECT_TRUE(log.Has("[AdsManager]: Forced ads disabled (no-ads purchased)."));

    Restart();
    // A later launch takes its lock from this delay rather than from the first-launch one. Start
    // is used directly because StartDummy would clear the very calls checked next.
    ads["interstitialStartDelay"] = 0;
    Start({AdProvider::Dummy});
    dummy = Provider(AdProvider::Dummy);
    EXPECT_FALSE(AdsManager::IsForcedAdEnabled());
    EXPECT_EQ(dummy->calls, (Strings{"InitProviderAsync", "RequestRewardedVideo"}))
        << "the first ads leave out the interstitial and the banner";
    dummy->calls.clear();
    dummy->interstitialLoaded = true;
    AdsManager::RequestInterstitial();
    AdsManager::ShowBanner();
    AdsManager::ShowInterstitial(answers.Callback(), true);
    AdsManager::Update();
    // An explicit interstitial request still goes to the provider with forced ads off. Showing the
    // banner and showing the interstitial are both stopped, the latter although it is loaded and
    // told to ignore conditions.
    EXPECT_EQ(dummy->calls, Strings{"RequestInterstitial"});
    EXPECT_EQ(answers.results, std::vector<bool>{false});
}

// A raw stored text and the flag it must lead to; the text may be malformed on purpose.
struct StoredStateCase {
    const char* name;
    const char* stored;
    bool forced;
};

// Cases print as their names in test listings.
void PrintTo(const StoredStateCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredStateTest : public AdsManagerAdsTest,
                        public testing::WithParamInterface<StoredStateCase> {};

// The text is put in place before the start, because that is when the state is read. A damaged
// save must not act as a no-ads purchase, nor may it stop the start.
TEST_P(StoredStateTest, UnreadableStateMeansForcedAdsOn) {
    world->prefs.SetString("ADS_SAVE", GetParam().stored);
    StartDummy();
    EXPECT_EQ(AdsManager::IsForcedAdEnabled(), GetParam().forced);
}

// Of these texts, just an object holding a real boolean false switches forced ads off. A bare
// false is not an object, and the number 0 is not taken for a boolean, so both leave them on.
INSTANTIATE_TEST_SUITE_P(
    Stored, StoredStateTest,
    testing::Values(StoredStateCase{"Off", R"({"isForcedAdEnabled":false})", false},
                    StoredStateCase{"On", R"({"isForcedAdEnabled":true})", true},
                    StoredStateCase{"Empty", "", true}, StoredStateCase{"Truncated", "{\"is", true},
                    StoredStateCase{"NotAnObject", "false", true},
                    StoredStateCase{"WrongType", R"({"isForcedAdEnabled":0})", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConsentStatusCase {
    const char* name;
    Sdk::PrivacyOptionsRequirementStatus sdk;
    ConsentRequirementStatus expected;
};

// Cases print as their names in test listings.
void PrintTo(const ConsentStatusCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentStatusTest : public AdsManagerAdsTest,
                          public testing::WithParamInterface<ConsentStatusCase> {};

// The manager is not started here: the status comes from the installed consent service at the time
// of the call, so it can be asked before Init.
TEST_P(ConsentStatusTest, MapsThePrivacyOptionsRequirement) {
    auto consent = std::make_shared<FakeConsent>();
    consent->privacy = GetParam().sdk;
    Sdk::ConsentSdk::Install(consent);
    EXPECT_EQ(AdsManager::GetConsentStatus(), GetParam().expected);
}

// The last case casts a number that matches none of the named statuses, as a newer service might
// return, and expects it to end up as Unknown instead of being passed through.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ConsentStatusTest,
    testing::Values(ConsentStatusCase{"NotRequired",
                                      Sdk::PrivacyOptionsRequirementStatus::NotRequired,
                                      ConsentRequirementStatus::NotRequired},
                    ConsentStatusCase{"Required", Sdk::PrivacyOptionsRequirementStatus::Required,
                                      ConsentRequirementStatus::Required},
                    ConsentStatusCase{"Unknown", Sdk::PrivacyOptionsRequirementStatus::Unknown,
                                      ConsentRequirementStatus::Unknown},
                    ConsentStatusCase{"OutOfRange",
                                      static_cast<Sdk::PrivacyOptionsRequirementStatus>(7),
                                      ConsentRequirementStatus::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

// With no service installed the answers are the cautious ones, false and Unknown, and a reset
// neither fails nor claims in the log to have happened. A service installed after the start is
// used at once, so the manager does not hold on to what it found during Init.
TEST_F(AdsManagerAdsTest, ConsentPassThroughsAskTheInstalledServiceOnly) {
    StartDummy();
    EXPECT_FALSE(AdsManager::CanRequestAds());
    EXPECT_EQ(AdsManager::GetConsentStatus(), ConsentRequirementStatus::Unknown);
    AdsManager::ResetConsentState();
    EXPECT_FALSE(log.Has("UMP consent state reset")) << "nothing was reset";

    auto consent = std::make_shared<FakeConsent>();
    consent->canRequestAdsBefore = true;
    Sdk::ConsentSdk::Install(consent);
    EXPECT_TRUE(AdsManager::CanRequestAds());
    AdsManager::ResetConsentState();
    EXPECT_EQ(consent->resets, 1);
    EXPECT_TRUE(log.Has("[AdsManager]: UMP consent state reset."));
}

}  // namespace
}  // namespace QuillmoorTest
