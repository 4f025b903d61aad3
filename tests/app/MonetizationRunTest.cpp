// The monetization module in headless sessions: the consent step answered by the stand-in's
// settings, the script's ads and app events and what the trace shows of them, and the same
// trace on every run.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/tanglehop/HeadlessSession.h"
#include "apps/tanglehop/Script.h"
#include "engine/core/AppState.h"
#include "engine/core/Assets.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "quillmoor/Monetization/Platform.h"
#include "quillmoor/Sdk/ConsentService.h"
#include "quillmoor/Sdk/ConsentStandInSettings.h"
#include "tests/core/TestSupport.h"

namespace {

using nlohmann::json;

const std::string ASSETS = std::string(TANGLEHOP_SOURCE_DIR) + "/assets";

// Every case starts from a process that never started the module, with fresh preferences (and
// so a consent stand-in that knows nothing yet).
class MonetizationRunTest : public ::testing::Test {
protected:
    MonetizationRunTest() { Quillmoor::Testing::ResetModule(); }
    ~MonetizationRunTest() override { Quillmoor::Testing::ResetModule(); }

    // Runs the script text in one session on the shipped assets; the trace, one line per frame.
    std::vector<json> Run(const std::string& scriptText) {
        std::string error;
        const auto script = TangleHop::ParseScript(scriptText, "test script", &error);
        EXPECT_TRUE(script) << error;
        if (!script) return {};
        TangleHop::SessionConfig config;
        config.dataDir = ASSETS;
        config.prefsFile = (dir / "prefs.json").string();
        config.dt = script->dt;
        std::vector<json> trace;
        {
            TangleHop::HeadlessSession session;
            std::ostringstream errors;
            EXPECT_TRUE(session.Start(config, errors)) << errors.str();
            session.Run(*script, [&](const json& line) { trace.push_back(line); });
        }
        Quillmoor::Testing::ResetModule();
        return trace;
    }

    // The first frame (1, 2, ...) whose trace line satisfies `test`; 0 when none does.
    template <class Test>
    static int FirstFrame(const std::vector<json>& trace, Test test) {
        for (const json& line : trace) {
            if (test(line)) return line["frame"].get<int>();
        }
        return 0;
    }

    // Every frame's `ads.<member>` entries, each prefixed with its frame number.
    static std::vector<std::string> Entries(const std::vector<json>& trace, const char* member) {
        std::vector<std::string> all;
        for (const json& line : trace) {
            for (const json& entry : line["ads"][member])
                all.push_back(std::to_string(line["frame"].get<int>()) + " " +
                              entry.get<std::string>());
        }
        return all;
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
};

// Session time after frame n (0: the start-up frame before frame 1), summed as the World sums
// its steps.
double EndOfFrame(int n, float dt) {
    double time = 0.0;
    for (int i = 0; i <= n; ++i)
        time += dt;
    return time;
}

// The frame at whose end a callback scheduled at session time `from` with the consent
// stand-in's delay falls due.
int FrameOfCallback(double from, float dt) {
    Engine::Assets assets;
    assets.SetRoot(ASSETS);
    const auto delayMs = Quillmoor::Sdk::LoadConsentStandInSettings(assets).callbackDelayMs;
    int frame = 0;
    while (EndOfFrame(frame, dt) < from + static_cast<double>(delayMs) / 1000.0)
        ++frame;
    return frame;
}

TEST_F(MonetizationRunTest, ConsentIsAnsweredAtFixedFramesAndTheProvidersStartAfterIt) {
    constexpr float DT = 0.05f;
    const auto trace = Run(R"({"dt": 0.05, "frames": 30})");
    ASSERT_EQ(trace.size(), 30u);
    const json& first = trace[0];
    EXPECT_EQ(first["consent"],
              json({{"status", "Unknown"}, {"canRequestAds", false}, {"formShown", false}}));
    EXPECT_TRUE(first["ads"]["initialized"]) << "started by the Boot scene";
    EXPECT_EQ(first["ads"]["activeProviders"], json({"Dummy"}));
    EXPECT_EQ(first["ads"]["taskIndex"], 0);
    EXPECT_NEAR(first["ads"]["lockLeft"].get<double>(), 40.0 - 2 * DT, 1e-4)
        << "the first launch's start delay, from the start-up frame";

    // The update's callback lands one delay after start, the headless answer one delay later;
    // the continuation waits for the next frame, and the provider's event for the one after.
    const int required = FrameOfCallback(0.0, DT);
    const int obtained = FrameOfCallback(EndOfFrame(required, DT), DT);
    EXPECT_EQ(FirstFrame(trace, [](auto& l) { return l["consent"]["status"] == "Required"; }),
              required);
    EXPECT_EQ(FirstFrame(trace, [](auto& l) { return l["consent"]["status"] == "Obtained"; }),
              obtained);
    const json& answered = trace[obtained - 1];
    EXPECT_TRUE(answered["consent"]["canRequestAds"]);
    EXPECT_EQ(answered["ads"]["taskIndex"], 1);
    EXPECT_EQ(answered["ads"]["queued"], 1) << "the start-up continuation";
    EXPECT_EQ(FirstFrame(trace, [](auto& l) { return l["ads"]["firstAdsLoaded"] == true; }),
              obtained + 1);
    EXPECT_EQ(FirstFrame(trace, [](auto& l) { return !l["overlay"]["banner"].is_null(); }),
              obtained + 1)
        << "the first advertisements show the test banner";
    // The test provider loads at once; its reports come through the queue a frame later.
    const std::string reported = std::to_string(obtained + 2);
    EXPECT_EQ(
        Entries(trace, "events"),
        (std::vector<std::string>{
            reported + " AdProviderInitialized Dummy", reported + " AdLoaded Dummy RewardedVideo",
            reported + " AdLoaded Dummy Interstitial", reported + " AdLoaded Dummy Banner"}));
    EXPECT_EQ(
        trace.back()["ads"]["providers"]["Dummy"],
        json({{"initialized", true}, {"interstitialLoaded", true}, {"rewardedLoaded", true}}));
    EXPECT_EQ(trace.back()["ads"]["providers"]["AdMob"]["initialized"], false)
        << "not selected, never started";
    EXPECT_EQ(FirstFrame(trace, [](auto& l) { return l["consent"]["formShown"] == true; }), 0)
        << "no window: the settings answer, no form";
    EXPECT_EQ(TestSupport::ReadFile(dir / "prefs.consent.json"),
              "{\n  \"answer\": \"accepted\",\n  \"required\": true\n}\n");
}

TEST_F(MonetizationRunTest, ScriptedAdsOperationsShowTheirAnswersAndEventsInTheirFrames) {
    // The test provider has started and loaded its first advertisements by frame 13.
    const auto trace = Run(R"({"dt": 0.05, "frames": 20, "events": [
        {"frame": 1, "ads": "ShowInterstitial"},
        {"frame": 2, "ads": "ShowInterstitial", "ignoreConditions": true},
        {"frame": 2, "ads": "ShowInterstitial", "ignoreConditions": true},
        {"frame": 3, "ads": "ShowRewardedVideo", "showErrorMessage": true},
        {"frame": 3, "ads": "ShowInterstitial"},
        {"frame": 15, "ads": "RequestInterstitial"}, {"frame": 15, "ads": "RequestRewardedVideo"},
        {"frame": 15, "ads": "ShowBanner"}, {"frame": 15, "ads": "HideBanner"},
        {"frame": 16, "ads": "ShowRewardedVideo"}, {"frame": 17, "click": "Button_GET REWARD"},
        {"frame": 18, "ads": "DisableForcedAd"}, {"frame": 18, "ads": "DestroyBanner"},
        {"frame": 19, "ads": "ResetConsentState"}]})");
    ASSERT_EQ(trace.size(), 20u);
    // Answers come through the manager's queue, in the frame of the request, in queue order.
    // Two refused interstitials in one frame: the first answer goes to the second request's
    // callback, the second finds none. Before the provider has started every show is refused;
    // after it, the video is shown and answered by its panel's reward button.
    EXPECT_EQ(
        Entries(trace, "answers"),
        (std::vector<std::string>{"1 interstitial false", "2 interstitial false",
                                  "3 rewarded false", "3 interstitial false", "17 rewarded true"}));
    EXPECT_EQ(Entries(trace, "events"),
              (std::vector<std::string>{
                  "13 AdProviderInitialized Dummy", "13 AdLoaded Dummy RewardedVideo",
                  "13 AdLoaded Dummy Interstitial", "13 AdLoaded Dummy Banner",
                  "15 AdLoaded Dummy Interstitial", "15 AdLoaded Dummy RewardedVideo",
                  "15 AdLoaded Dummy Banner", "16 AdDisplayed Dummy RewardedVideo",
                  "17 AdClosed Dummy RewardedVideo", "18 ForcedAdDisabled"}));
    EXPECT_TRUE(trace[14]["overlay"]["banner"].is_null()) << "shown and hidden in frame 15";
    EXPECT_TRUE(trace[15]["overlay"]["rewarded"]);
    EXPECT_FALSE(trace[16]["overlay"]["rewarded"]);
    EXPECT_TRUE(trace[16]["ads"]["forcedAdEnabled"]);
    EXPECT_FALSE(trace[17]["ads"]["forcedAdEnabled"]);
    EXPECT_EQ(trace[18]["consent"]["status"], "Unknown") << "the consent state was reset";
    EXPECT_FALSE(trace[18]["consent"]["canRequestAds"]);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.consent.json"));
}

TEST_F(MonetizationRunTest, AppEventsReportTheLifecycleOnceAndTheTraceFollowsIt) {
    std::vector<Engine::AppLifecycle> heard;
    const int id =
        Engine::AppState::Changed().Add([&](Engine::AppLifecycle s) { heard.push_back(s); });
    const auto trace = Run(R"({"frames": 6, "events": [
        {"frame": 2, "app": "background"}, {"frame": 3, "app": "background"},
        {"frame": 5, "app": "foreground"}]})");
    Engine::AppState::Changed().Remove(id);
    std::vector<std::string> states;
    for (const json& line : trace)
        states.push_back(line["app"]);
    EXPECT_EQ(states, (std::vector<std::string>{"foreground", "background", "background",
                                                "background", "foreground", "foreground"}));
    EXPECT_EQ(heard, (std::vector<Engine::AppLifecycle>{Engine::AppLifecycle::Background,
                                                        Engine::AppLifecycle::Foreground}))
        << "a repeated background is no change";
    EXPECT_EQ(trace[3]["timeLeft"], trace[1]["timeLeft"])
        << "the game pauses as the app goes to the background";
    EXPECT_EQ(trace[5]["paused"], true) << "coming back does not resume by itself";
}

TEST_F(MonetizationRunTest, ASessionStartsInTheForegroundAndGivesBackTheProcessServices) {
    Engine::AppState::Report(Engine::AppLifecycle::Background);  // left by an earlier session
    const Engine::IOneShotTimer* processTimer = &Quillmoor::Platform::Timer();
    TangleHop::SessionConfig config;
    config.dataDir = ASSETS;
    config.prefsFile = (dir / "prefs.json").string();
    {
        TangleHop::HeadlessSession session;
        std::ostringstream errors;
        ASSERT_TRUE(session.Start(config, errors)) << errors.str();
        EXPECT_EQ(session.Step({})["app"], "foreground");
        EXPECT_NE(&Quillmoor::Platform::Timer(), processTimer) << "retries on the session clock";
        EXPECT_NE(Quillmoor::Sdk::ConsentSdk::Get(), nullptr);
    }
    // Both would otherwise keep the session's timer, which is gone.
    EXPECT_EQ(&Quillmoor::Platform::Timer(), processTimer);
    EXPECT_EQ(Quillmoor::Sdk::ConsentSdk::Get(), nullptr);
}

// The same script, consent and ads included, gives the same trace, even when other threads
// compete for the processor while it runs.
TEST_F(MonetizationRunTest, TheSameScriptGivesTheSameTraceOnEveryRun) {
    const std::string script = R"({"frames": 90, "events": [
        {"frame": 2, "ads": "ShowInterstitial", "ignoreConditions": true},
        {"frame": 10, "app": "background"}, {"frame": 12, "app": "foreground"},
        {"frame": 40, "ads": "RequestRewardedVideo"},
        {"frame": 50, "ads": "ShowRewardedVideo", "showErrorMessage": true},
        {"frame": 60, "ads": "ShowBanner"}, {"frame": 70, "ads": "DisableForcedAd"},
        {"frame": 80, "ads": "ResetConsentState"}]})";
    const auto quiet = Run(script);
    std::filesystem::remove(dir / "prefs.json");
    std::filesystem::remove(dir / "prefs.consent.json");

    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
        load.emplace_back([&stop] {
            volatile uint64_t spin = 0;
            while (!stop.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    }
    const auto loaded = Run(script);
    stop = true;
    for (std::thread& t : load)
        t.join();

    ASSERT_EQ(quiet.size(), loaded.size());
    for (size_t i = 0; i < quiet.size(); ++i)
        ASSERT_EQ(quiet[i].dump(), loaded[i].dump()) << "frame " << i + 1;
    EXPECT_NE(FirstFrame(quiet, [](auto& l) { return l["consent"]["status"] == "Obtained"; }), 0)
        << "the consent step completed within the script";
    EXPECT_FALSE(Entries(quiet, "events").empty());
}

}  // namespace
