// The ad network's stand-in in headless sessions: its advertisements on screen in the `sdk`
// trace member, closed by clicking its control by name, the game's time and sound held while
// one is up, and the app-open advertisement after the `app` events.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/tanglehop/HeadlessSession.h"
#include "apps/tanglehop/Script.h"
#include "engine/core/AppState.h"
#include "engine/platform/Audio.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "tests/core/TestSupport.h"

namespace {

using nlohmann::json;
using TangleHop::ScriptEvent;

const std::string ASSETS = std::string(TANGLEHOP_SOURCE_DIR) + "/assets";

// Keeps whether the sound is paused.
class PauseRecorder final : public Engine::AudioBackend {
public:
    // The recorder keeps a reference to the fixture's flag, not a copy, so the flag must stay
    // alive for as long as the audio engine can still call this backend.
    explicit PauseRecorder(bool& paused) : paused_(paused) {}
    void* LoadClip(const std::string&, std::string*) override { return nullptr; }
    void FreeClip(void*) override {}
    void PlayOneShot(void*, float) override {}
    void SetPaused(bool paused) override { paused_ = paused; }

private:
    bool& paused_;
};

// Sets both show flags whatever the operation. The script parser ties each flag to one operation,
// but these events are built by hand and skip its checks. No frame number is set because Step
// takes the events of the frame it is about to run.
ScriptEvent AdsEvent(TangleHop::AdsOperation operation) {
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::Ads;
    event.ads = operation;
    event.ignoreConditions = true;
    event.showErrorMessage = true;
    return event;
}

ScriptEvent Click(const std::string& name) {
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::Click;
    event.click = name;
    return event;
}

ScriptEvent App(Engine::AppLifecycle state) {
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::App;
    event.app = state;
    return event;
}

// Sets `focus` and leaves `app` alone: a false that has been set means focus was lost, while an
// unset `focus` means the event is no focus change.
ScriptEvent FocusLost() {
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::App;
    event.focus = false;
    return event;
}

// A copy of the shipped assets whose full-screen advertisements come from the network, on quick
// stand-in timings, in a session of 0.05 s frames.
class NetworkAdRunTest : public ::testing::Test {
protected:
    // The recorder goes in before any session exists, so it hears the first pause. Start rewrites
    // settings files, which is why the assets are copied to the temporary directory first.
    NetworkAdRunTest() {
        Quillmoor::Testing::ResetModule();
        Engine::Audio::SetBackend(std::make_unique<PauseRecorder>(soundPaused));
        std::filesystem::copy(ASSETS, dir.path(), std::filesystem::copy_options::recursive);
    }
    // The order matters: the session ends while the module and the recorder are still in place,
    // and the backend is removed before `soundPaused`, which it refers to, goes out of existence.
    ~NetworkAdRunTest() override {
        session.reset();
        Quillmoor::Testing::ResetModule();
        Engine::Audio::SetBackend(nullptr);
    }

    // A skip raised in SetUp keeps the test body from running at all, so no test waits for
    // advertisements that cannot load.
    void SetUp() override {
#ifndef MODULE_ADMOB
        GTEST_SKIP() << "built without MODULE_ADMOB: the provider reaches no SDK";
#endif
    }

    // Writes the settings before it creates the session, which is started on the edited copy. It
    // returns void because ASSERT_TRUE leaves the function with a bare return.
    void Start(const json& adMobContainer = json::object()) {
        json ads = json::parse(TestSupport::ReadFile(dir / "Settings/AdsSettings.json"));
        ads["interstitialType"] = "AdMob";
        ads["rewardedVideoType"] = "AdMob";
        ads["isUMPEnabled"] = false;
        // The merge replaces just the members passed in and keeps the rest as shipped; the default
        // empty object changes nothing.
        ads["adMobContainer"].update(adMobContainer);
        dir.Write("Settings/AdsSettings.json", ads.dump());
        json module =
            json::parse(TestSupport::ReadFile(dir / "Settings/MonetizationSettings.json"));
        module["verboseLogging"] = true;
        dir.Write("Settings/MonetizationSettings.json", module.dump());
        // At 0.05 s a frame, 100 ms is 2 frames, 200 ms is 4 and 50 ms is 1; the close control
        // takes about 20 frames and the rewarded video about 40. All of these fit well within the
        // 200 frames StepUntil allows.
        dir.Write("Settings/AdNetworkStandIn.json", json({{"initDelayMs", 100},
                                                          {"loadLatencyMs", 200},
                                                          {"eventDelayMs", 50},
                                                          {"closeButtonDelaySeconds", 1},
                                                          {"rewardedLengthSeconds", 2}})
                                                        .dump());
        TangleHop::SessionConfig config;
        config.dataDir = dir.path().string();
        config.prefsFile = (dir / "prefs.json").string();
        config.dt = 0.05f;
        session = std::make_unique<TangleHop::HeadlessSession>();
        std::ostringstream errors;
        ASSERT_TRUE(session->Start(config, errors)) << errors.str();
    }

    // Steps empty frames until `done` holds for the trace line, 200 frames at most.
    template <class Done>
    json StepUntil(Done done) {
        // Declared outside the loop so that the last trace line is still there for the failure
        // message and the return value.
        json line;
        for (int i = 0; i < 200; ++i) {
            line = session->Step({});
            if (done(line)) return line;
        }
        // The failure is not fatal: the caller gets the last line and carries on with its own
        // checks. 200 frames are 10 s of session time, whatever the real time taken.
        ADD_FAILURE() << "never came: " << line["sdk"].dump() << "\n"
                      << testing::PrintToString(log.texts());
        return line;
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    bool soundPaused = false;
    std::unique_ptr<TangleHop::HeadlessSession> session;
};

TEST_F(NetworkAdRunTest, AnInterstitialOnScreenHoldsTheGameUntilItsCloseControlIsClicked) {
    Start();
    // This predicate hands back the JSON value itself, which must be a boolean to convert.
    // Comparing with `== true`, as other predicates do, also copes with null by giving false.
    StepUntil([](const json& l) { return l["ads"]["providers"]["AdMob"]["interstitialLoaded"]; });
    const double before = session->Step({})["timeLeft"].get<double>();

    json line = session->Step({AdsEvent(TangleHop::AdsOperation::ShowInterstitial)});
    EXPECT_EQ(line["sdk"]["shown"], "interstitial");
    EXPECT_FALSE(line["sdk"]["closeAvailable"]);
    EXPECT_TRUE(soundPaused);
    const double held = line["timeLeft"].get<double>();
    EXPECT_EQ(held, before) << "held from the frame it appeared in";

    line = session->Step({Click("AdNetworkCloseButton")});
    EXPECT_EQ(line["sdk"]["shown"], "interstitial") << "the close control is not there yet";
    StepUntil([](const json& l) { return l["sdk"]["closeAvailable"] == true; });
    line = session->Step({});  // the control is drawn in the frame after
    // Exact equality of doubles is right here, since a held countdown has nothing subtracted from
    // it.
    EXPECT_EQ(line["timeLeft"].get<double>(), held) << "no game time passes behind it";

    session->Step({Click("AdNetworkCloseButton")});
    line = StepUntil([](const json& l) { return !l["ads"]["answers"].empty(); });
    EXPECT_EQ(line["ads"]["answers"], json({"interstitial true"}));
    EXPECT_EQ(line["sdk"]["shown"], nullptr);
    EXPECT_FALSE(soundPaused);
    EXPECT_LT(session->Step({})["timeLeft"].get<double>(), held) << "the countdown runs again";
}

// The advertisement and the pause menu both hold the sound, and closing the first must not release
// what the second still holds.
TEST_F(NetworkAdRunTest, SoundStaysPausedAfterTheAdWhenTheGamePausedBehindIt) {
    Start();
    StepUntil([](const json& l) { return l["ads"]["providers"]["AdMob"]["interstitialLoaded"]; });
    session->Step({AdsEvent(TangleHop::AdsOperation::ShowInterstitial)});
    session->Step({FocusLost()});  // the pause menu pauses the game and its sound
    StepUntil([](const json& l) { return l["sdk"]["closeAvailable"] == true; });
    session->Step({});
    session->Step({Click("AdNetworkCloseButton")});
    StepUntil([](const json& l) { return !l["ads"]["answers"].empty(); });
    // One more frame after the answer, so that a sound wrongly resumed a frame late would be
    // caught too.
    session->Step({});
    EXPECT_TRUE(soundPaused) << "the pause menu still holds it";
    session->Step({Click("ResumeButton")});
    session->Step({});
    EXPECT_FALSE(soundPaused);
}

TEST_F(NetworkAdRunTest, ARewardedVideoPlayedToItsEndAnswersTrue) {
    Start();
    StepUntil([](const json& l) { return l["ads"]["providers"]["AdMob"]["rewardedLoaded"]; });
    session->Step({AdsEvent(TangleHop::AdsOperation::ShowRewardedVideo)});
    // The reward comes after about 2 s and the close control after about 1 s, so the control has
    // long been drawn by now and can be clicked without an extra frame.
    json line = StepUntil([](const json& l) { return l["sdk"]["rewardEarned"] == true; });
    EXPECT_EQ(line["sdk"]["shown"], "rewarded");
    EXPECT_TRUE(line["sdk"]["closeAvailable"]) << "the close control came before the end";
    session->Step({Click("AdNetworkCloseButton")});
    line = StepUntil([](const json& l) { return !l["ads"]["answers"].empty(); });
    EXPECT_EQ(line["ads"]["answers"], json({"rewarded true"}));
}

TEST_F(NetworkAdRunTest, TheAppOpenAdvertisementGreetsAReturnFromTheBackground) {
    Start({{"useAppOpenAd", true}});
    StepUntil([](const json& l) { return l["sdk"]["loaded"]["appOpen"] == true; });
    session->Step({});  // the provider takes it in the next frame
    // The session starts in the foreground, so it has to leave before a return can count as a
    // change.
    session->Step({App(Engine::AppLifecycle::Background)});
    session->Step({App(Engine::AppLifecycle::Foreground)});
    const json line = StepUntil([](const json& l) { return !l["sdk"]["shown"].is_null(); });
    EXPECT_EQ(line["sdk"]["shown"], "appOpen");
    EXPECT_EQ(line["app"], "foreground");
    session->Step({});
    EXPECT_TRUE(soundPaused) << "from the next frame on";
}

}  // namespace
