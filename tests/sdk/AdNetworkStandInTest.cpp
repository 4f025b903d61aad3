// The advertising SDK's stand-in on its own, on a stepped timer: callbacks after their delays
// on the timer's worker and never inside the call, the network's answers to loads (identifiers,
// fill rate, injected failures), full-screen showings with their close control and reward, banner
// views, the app-state notifier and the overlay drawn in a world.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/AppState.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "quillmoor/Sdk/AdNetworkOverlay.h"
#include "quillmoor/Sdk/AdNetworkStandIn.h"
#include "tests/core/TestSupport.h"
#include "tests/sdk/SteppedTimer.h"

namespace {

using namespace Quillmoor::Sdk;
using nlohmann::json;

// Everything the stand-in called back, with the thread it came on. Any thread.
struct Heard {
    // One lock covers both pushes, so an event and its thread keep the same index and a reader
    // does not see one without the other.
    void Add(std::string what) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy made under the lock, so a test can compare it while the worker goes on
    // adding.
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex);
        return events;
    }
    // Also true when nothing has been recorded, so it proves something only after the events
    // themselves were checked.
    bool AllOffThread(std::thread::id test) const {
        std::lock_guard lock(mutex);
        for (std::thread::id id : threads) {
            if (id == test) return false;
        }
        return true;
    }
    // Mutable, so that the const readers can lock it.
    mutable std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
};

constexpr const char* UNIT = "ca-app-pub-3940256099942544/1033173712";

// Time moves only through Advance, so each test places its checks just before or after a deadline
// without waiting. Make must come first in a test, because standIn is null until then.
class AdNetworkStandInTest : public ::testing::Test {
protected:
    // The overrides are laid over the base settings one top-level member at a time, and a nested
    // object such as failLoads replaces the earlier one whole. The result passes through the same
    // parser as the settings file, so an invalid override would fall back to that member's
    // default.
    void Make(const json& overrides = json::object()) {
        // The steps in the tests follow from these numbers: 0.1 s to initialise, 0.5 s to load,
        // 0.05 s for an event, 3 s until an ad can be closed and 6 s until a reward is earned.
        // Changing one means changing the Advance calls that count on it.
        json settings = {{"initDelayMs", 100},
                         {"loadLatencyMs", 500},
                         {"eventDelayMs", 50},
                         {"closeButtonDelaySeconds", 3},
                         {"rewardedLengthSeconds", 6}};
        settings.update(overrides);
        standIn = std::make_unique<AdNetworkStandIn>(
            ParseAdNetworkStandInSettings(settings.dump(), "test settings"), timer);
    }
    // Takes a step, while the timer wants an absolute time, hence the running sum. The tests read
    // results right after this returns, so they rely on the due callbacks having finished by then.
    void Advance(double seconds) {
        now += seconds;
        timer.AdvanceTo(now);
    }
    // Loads an interstitial and waits for it; null when the load failed (`error` says why).
    std::shared_ptr<InterstitialAd> LoadInterstitial(const std::string& unit,
                                                     std::optional<AdError>* error = nullptr) {
        std::shared_ptr<InterstitialAd> loaded;
        std::optional<AdError> failure;
        // The callback writes to locals by reference, so it must have run before this function
        // returns. An override that raises loadLatencyMs above the 500 ms waited below would break
        // that.
        standIn->LoadInterstitialAd(unit, {}, [&](auto ad, auto e) {
            loaded = ad;
            failure = e;
            // Each load leaves an entry of its own, which is why the expected lists in the tests
            // start with "loaded".
            heard.Add(ad ? "loaded" : "failed");
        });
        // Exactly the load latency: a callback due at 0.5 s runs when the clock reaches 0.5 s.
        // Every call therefore also moves the test's clock on by half a second.
        Advance(0.5);
        if (error) *error = failure;
        return loaded;
    }
    void Listen(InterstitialAd& ad) {
        ad.OnAdFullScreenContentOpened.Add([this] { heard.Add("opened"); });
        ad.OnAdFullScreenContentClosed.Add([this] { heard.Add("closed"); });
        ad.OnAdFullScreenContentFailed.Add(
            [this](const AdError& e) { heard.Add("failed: " + e.Message); });
    }

    SdkTest::SteppedTimer timer;
    double now = 0.0;
    // Declared after the timer it works on, so it is destroyed first, while the timer still
    // exists.
    std::unique_ptr<AdNetworkStandIn> standIn;
    Heard heard;
    // Taken when the fixture is built, which happens on the thread that then runs the test body.
    const std::thread::id testThread = std::this_thread::get_id();
};

TEST_F(AdNetworkStandInTest, CallbacksComeAfterTheirDelayOnTheWorkerNeverInsideTheCall) {
    Make();
    // Both delays run from time 0. At 0.09 s nothing is due, at 0.11 s the 0.1 s initialisation
    // has answered, and at 0.51 s the 0.5 s load has too. The load is accepted although
    // initialisation has not completed yet.
    standIn->Initialize([this](const InitializationStatus&) { heard.Add("initialized"); });
    std::shared_ptr<RewardedAd> kept;
    standIn->LoadRewardedAd(UNIT, {}, [&](auto ad, auto) {
        kept = ad;
        heard.Add(ad ? "loaded" : "none");
    });
    // No time has passed, so an entry here would mean a callback made from inside the call.
    EXPECT_TRUE(heard.Events().empty());
    Advance(0.09);
    EXPECT_TRUE(heard.Events().empty());
    Advance(0.02);
    EXPECT_EQ(heard.Events(), std::vector<std::string>{"initialized"});
    EXPECT_TRUE(standIn->Snapshot().initialized);
    Advance(0.4);
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"initialized", "loaded"}));
    EXPECT_TRUE(heard.AllOffThread(testThread));
    EXPECT_TRUE(standIn->Snapshot().loaded[static_cast<size_t>(AdFormat::Rewarded)]);
}

TEST_F(AdNetworkStandInTest, InitialisationThatNeverCompletesNeverCallsBack) {
    Make({{"initNeverCompletes", true}});
    standIn->Initialize([this](const InitializationStatus&) { heard.Add("initialized"); });
    Advance(3600.0);
    EXPECT_TRUE(heard.Events().empty());
    // Nothing is left waiting on the timer either, which tells "never" apart from a delay longer
    // than the hour just passed.
    EXPECT_EQ(timer.PendingCount(), 0u);
}

// The length of codes sets how many loads a case makes. Success is written as -1 because 0 is
// itself an error code, the one for an injected failure.
struct LoadCase {
    const char* name;
    json settings;
    const char* unit;
    std::vector<int> codes;  // per load, in order: -1 loaded, else the error code
    const char* firstMessage;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes the parameter interface instead of TestWithParam, because the fixture already derives from
// testing::Test and a second Test base would make it ambiguous.
class AdNetworkLoadTest : public AdNetworkStandInTest,
                          public testing::WithParamInterface<LoadCase> {};

TEST_P(AdNetworkLoadTest, TheNetworkAnswersEachLoad) {
    const LoadCase& c = GetParam();
    Make(c.settings);
    std::vector<int> codes;
    std::string firstMessage;
    for (size_t i = 0; i < c.codes.size(); ++i) {
        std::optional<AdError> error;
        const auto ad = LoadInterstitial(c.unit, &error);
        EXPECT_EQ(ad == nullptr, error.has_value()) << "exactly one of them";
        codes.push_back(error ? static_cast<int>(error->code) : -1);
        if (i == 0 && error) firstMessage = error->Message;
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(firstMessage, c.firstMessage);
}

// InjectedFailuresThenFilled asks for two interstitial failures, so loads one and two give code 0
// and the third succeeds; the -1 for rewarded must not affect them, since counts are kept per
// format. In the last case the unit is valid, but the application ID has a slash where a tilde
// belongs. The settings accept it as text, and the load is what reports it, with code 1.
INSTANTIATE_TEST_SUITE_P(
    Loads, AdNetworkLoadTest,
    testing::Values(
        LoadCase{"FilledByDefault", json::object(), UNIT, {-1, -1}, ""},
        LoadCase{"NoFillAtRateZero", {{"fillRate", 0.0}}, UNIT, {3, 3}, "No fill."},
        LoadCase{"InjectedFailuresThenFilled",
                 {{"failLoads", {{"interstitial", 2}, {"rewarded", -1}}}},
                 UNIT,
                 {0, 0, -1},
                 "Internal error (injected load failure)."},
        LoadCase{"MalformedUnit",
                 json::object(),
                 "ca-app-pub-3940256099942544-1033173712",
                 {1},
                 "Invalid ad unit ID 'ca-app-pub-3940256099942544-1033173712': expected "
                 "ca-app-pub-<16 digits>/<10 digits>."},
        LoadCase{"ApplicationIdGivenAsAUnit",
                 {{"applicationId", "ca-app-pub-3940256099942544/3347511713"}},
                 UNIT,
                 {1},
                 "Invalid application ID 'ca-app-pub-3940256099942544/3347511713': expected "
                 "ca-app-pub-<16 digits>~<10 digits>."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdNetworkStandInTest, AnInterstitialOpensClosesOnlyAfterItsDelayAndIsShownOnce) {
    Make();
    const auto ad = LoadInterstitial(UNIT);
    // An ASSERT, because the ad is dereferenced from here on.
    ASSERT_TRUE(ad);
    Listen(*ad);
    ad->Show();
    EXPECT_EQ(standIn->Snapshot().shown, AdFormat::Interstitial) << "on screen at once";
    EXPECT_FALSE(ad->CanShowAd());
    // The close delay counts from Show: at 2.9 s a press is refused and changes nothing, and at
    // 3.0 s it works.
    Advance(2.9);
    EXPECT_FALSE(standIn->Snapshot().closeAvailable);
    EXPECT_FALSE(standIn->PressClose());
    Advance(0.1);
    EXPECT_TRUE(standIn->Snapshot().closeAvailable);
    EXPECT_TRUE(standIn->PressClose());
    // The screen is free as soon as the press is accepted, but the closed event follows 0.05 s
    // later, so the next check must not find it yet.
    EXPECT_FALSE(standIn->Snapshot().shown);
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"loaded", "opened"}));
    Advance(0.05);
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"loaded", "opened", "closed"}));

    // Closing does not make the ad usable again. The refusal arrives as a failed event after the
    // usual delay, and nothing goes on screen.
    ad->Show();
    Advance(0.05);
    EXPECT_EQ(heard.Events().back(), "failed: The ad has already been shown.");
    EXPECT_FALSE(standIn->Snapshot().shown);
}

TEST_F(AdNetworkStandInTest, ASecondAdWhileOneIsUpAndAnInjectedShowFailureFail) {
    Make({{"failShow", {"appOpen"}}});
    const auto first = LoadInterstitial(UNIT);
    const auto second = LoadInterstitial(UNIT);
    std::shared_ptr<AppOpenAd> appOpen;
    standIn->LoadAppOpenAd(UNIT, {}, [&](auto ad, auto) { appOpen = ad; });
    Advance(0.5);
    ASSERT_TRUE(first && second && appOpen);
    // The first ad gets no listeners, so its opened event leaves no entry that could end up
    // between the two failures checked below.
    Listen(*second);
    appOpen->OnAdFullScreenContentFailed.Add(
        [this](const AdError& e) { heard.Add("app open failed: " + e.Message); });
    // Shown while the screen is still free, so that the injected failure is the only reason to
    // refuse it. It must not take the screen, or the first interstitial could not open.
    appOpen->Show();
    first->Show();
    second->Show();
    Advance(0.05);
    const auto events = heard.Events();
    // Looks at the last two entries because the two interstitial loads were recorded before them;
    // those also guarantee that there are two entries to step back over.
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"app open failed: The ad failed to show (injected).",
                                        "failed: Another full-screen ad is showing."}));
    EXPECT_EQ(standIn->Snapshot().shown, AdFormat::Interstitial);
    EXPECT_TRUE(second->CanShowAd()) << "a refused showing leaves it loaded";
}

// closeAfter counts seconds from Show. It must be at least the 3 s close delay, or the press is
// refused and the test stops there.
struct RewardCase {
    const char* name;
    double closeAfter;
    bool rewarded;
};

void PrintTo(const RewardCase& c, std::ostream* out) {
    *out << c.name;
}

class AdNetworkRewardTest : public AdNetworkStandInTest,
                            public testing::WithParamInterface<RewardCase> {};

TEST_P(AdNetworkRewardTest, TheRewardComesOnlyWhenTheVideoPlayedToItsEnd) {
    Make();
    std::shared_ptr<RewardedAd> ad;
    standIn->LoadRewardedAd(UNIT, {}, [&](auto loaded, auto) { ad = loaded; });
    Advance(0.5);
    ASSERT_TRUE(ad);
    ad->OnAdFullScreenContentClosed.Add([this] { heard.Add("closed"); });
    ad->Show([this](const Reward& reward) {
        // The cast makes the amount read "10" even if it is held as a floating-point number.
        heard.Add("reward " + reward.type + " " + std::to_string(static_cast<int>(reward.amount)));
    });
    Advance(GetParam().closeAfter);
    // The reward is settled by playing time, before the ad is closed: 5.9 s falls short of the 6 s
    // length and 6.0 s meets it.
    EXPECT_EQ(standIn->Snapshot().rewardEarned, GetParam().rewarded);
    ASSERT_TRUE(standIn->PressClose());
    // Much longer than the event delay on purpose. After a close at 5.9 s this runs past the 6 s
    // mark, so a reward still pending from the closed video would show up. When there is a reward,
    // it must come before the closed event.
    Advance(10.0);
    const std::vector<std::string> expected =
        GetParam().rewarded ? std::vector<std::string>{"reward coins 10", "closed"}
                            : std::vector<std::string>{"closed"};
    EXPECT_EQ(heard.Events(), expected);
}

INSTANTIATE_TEST_SUITE_P(Closes, AdNetworkRewardTest,
                         testing::Values(RewardCase{"ClosedEarly", 5.9, false},
                                         RewardCase{"WatchedToTheEnd", 6.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdNetworkStandInTest, BannerViewsLoadShowHideAndGoQuietOnceDestroyed) {
    Make();
    const auto view = standIn->CreateBannerView(UNIT, AdSize::MediumRectangle(), AdPosition::Top);
    view->OnBannerAdLoaded.Add([this] { heard.Add("loaded"); });
    view->OnAdPaid.Add([this](const AdValue& v) {
        heard.Add("paid " + std::to_string(v.value) + " " + v.currencyCode);
    });
    view->OnAdClicked.Add([this] { heard.Add("clicked"); });
    EXPECT_FALSE(standIn->PressBanner()) << "nothing on screen before it loaded";
    // Creating the view does not load anything. Once loaded, the banner appears by itself, with no
    // call to Show.
    view->LoadAd({});
    // Covers the 0.5 s load plus 0.05 s for an event, so both the loaded and the paid entries have
    // arrived before the banner is pressed.
    Advance(0.55);
    AdNetworkSnapshot snapshot = standIn->Snapshot();
    EXPECT_TRUE(snapshot.bannerShown);
    EXPECT_EQ(snapshot.bannerSize, AdSize::MediumRectangle());
    EXPECT_EQ(snapshot.bannerPosition, AdPosition::Top);
    EXPECT_TRUE(standIn->PressBanner());
    Advance(0.05);
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"loaded", "paid 1200 USD", "clicked"}));

    // Hide and Show take effect at once, with no time passing, and raise none of the events
    // listened to: the count at the end is still three.
    view->Hide();
    EXPECT_FALSE(standIn->Snapshot().bannerShown);
    view->Show();
    EXPECT_TRUE(standIn->Snapshot().bannerShown);
    // Destroyed with this load still under way. The second that follows is longer than the load
    // and its events need, so a late answer would be noticed.
    view->LoadAd({});
    view->Destroy();
    Advance(1.0);
    EXPECT_EQ(heard.Events().size(), 3u) << "a destroyed view raises nothing";
    EXPECT_FALSE(standIn->Snapshot().loaded[static_cast<size_t>(AdFormat::Banner)]);
}

class AdNetworkWorldTest : public AdNetworkStandInTest {
protected:
    // The application state is reached through static calls and outlives the test, so it is put
    // back here even when a check fails. Otherwise a later test in the same process could start in
    // the background.
    ~AdNetworkWorldTest() override { Engine::AppState::Report(Engine::AppLifecycle::Foreground); }
    // Steps the world but not the timer, just as Advance moves the timer but not the world. A test
    // has to do both before a change that came with time can be seen in the overlay.
    void Frame() { world.Step(1.0f / 60.0f); }
    Engine::GameObject* Find(const char* name) { return world.Find(name); }
    Engine::World world;
};

TEST_F(AdNetworkWorldTest, TheAppStateReachesTheNotifierOnTheWorkerAfterTheDelay) {
    Make();
    standIn->AttachToWorld(world);
    standIn->AppStateChanged().Add([this](const AppState& state) {
        heard.Add(state == AppState::Background ? "background" : "foreground");
    });
    // Both changes are reported at the same moment and must both arrive, in order; the second does
    // not cancel the first.
    Engine::AppState::Report(Engine::AppLifecycle::Background);
    Engine::AppState::Report(Engine::AppLifecycle::Foreground);
    EXPECT_TRUE(heard.Events().empty());
    Advance(0.05);
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"background", "foreground"}));
    EXPECT_TRUE(heard.AllOffThread(testThread));
}

TEST_F(AdNetworkWorldTest, TheOverlayShowsTheAdAndItsCloseControlWhichClosesIt) {
    Make();
    standIn->AttachToWorld(world);
    Frame();
    EXPECT_FALSE(Find(AdNetworkOverlay::OBJECT_NAME)) << "built when first needed";
    const auto ad = LoadInterstitial(UNIT);
    ASSERT_TRUE(ad);
    Listen(*ad);
    ad->Show();
    Frame();
    ASSERT_TRUE(Find(AdNetworkOverlay::FULL_SCREEN));
    // The full-screen panel comes without its close control, which appears on the first frame
    // after the 3 s delay.
    EXPECT_FALSE(Find(AdNetworkOverlay::CLOSE_BUTTON));
    Advance(3.0);
    Frame();
    Engine::GameObject* close = Find(AdNetworkOverlay::CLOSE_BUTTON);
    ASSERT_TRUE(close);
    EXPECT_TRUE(Find("AdNetworkEventSystem")) << "the world has no event system of its own";
    EXPECT_TRUE(close->GetComponent<Engine::Button>()->Press());
    Frame();
    EXPECT_FALSE(Find(AdNetworkOverlay::FULL_SCREEN));
    Advance(0.05);
    EXPECT_EQ(heard.Events().back(), "closed");
}

TEST_F(AdNetworkWorldTest, AWorldThatEndsTakesTheAdOnScreenWithItWithoutEvents) {
    Make();
    auto ending = std::make_unique<Engine::World>();
    standIn->AttachToWorld(*ending);
    const auto ad = LoadInterstitial(UNIT);
    Listen(*ad);
    ad->Show();
    ending.reset();
    EXPECT_FALSE(standIn->Snapshot().shown);
    Advance(10.0);
    // The opened event was already due when the world ended and is still delivered. Ending the
    // world adds no closed event, even after 10 s.
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"loaded", "opened"}));
}

}  // namespace
