// The ads example screen: its mirrored log with severity tags, the locked queue, clearing, and
// the lines its buttons write.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <thread>

#include "ModuleFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/ScrollRect.h"
#include "quillmoor/Examples/AdsManagerExampleScript.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"

namespace OffersTesting {
namespace {

using Quillmoor::AdsManagerExampleScript;
using ButtonField = Engine::Handle<Engine::Button> AdsManagerExampleScript::*;

// Drives the screen component in a small world built by the fixture, without the shipped scene.
// Lines written to the engine log, by a test or by the ads manager, wait in the screen's queue
// until Step runs a frame, which moves them into LogContent, the label and the scroll position.
// Tests press buttons through pointers to the screen's fields, let the fake provider or the
// manager's callbacks answer, and compare the whole text, so an extra, lost or reordered line
// fails.
const std::string LOG_TAG = "<color=white>[LOG]</color> ";
const std::string WRN_TAG = "<color=yellow>[WRN]</color> ";
const std::string ERR_TAG = "<color=red>[ERR]</color> ";

class ExampleScreenTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        Engine::GameObject* root = world->CreateObject("AdsExample");
        screen = root->AddComponent<AdsManagerExampleScript>();
        for (ButtonField field : BUTTONS) {
            screen->*field = world->CreateObject("Button", root)->AddComponent<Engine::Button>();
        }
        label = world->CreateObject("LogText", root)->AddComponent<Engine::Text>();
        scroll = world->CreateObject("LogView", root)->AddComponent<Engine::ScrollRect>();
        screen->logText = label;
        screen->logScrollRect = scroll;
        // The fields were filled after the component had been added, so it is switched off and on
        // again to hook up the buttons now in place.
        screen->SetEnabled(false);
        screen->SetEnabled(true);
    }

    // Checks that the button itself takes the press, which it does even while the screen is
    // disabled. A failed assertion leaves only this helper, not the calling test.
    void Press(ButtonField field) { ASSERT_TRUE((screen->*field)->Press()); }

    // SetUp creates a button for each field listed here. A field left out keeps an empty handle,
    // and Press must not be used on it.
    static constexpr ButtonField BUTTONS[] = {
        &AdsManagerExampleScript::showBannerButton,
        &AdsManagerExampleScript::hideBannerButton,
        &AdsManagerExampleScript::destroyBannerButton,
        &AdsManagerExampleScript::checkInterstitialStatusButton,
        &AdsManagerExampleScript::requestInterstitialButton,
        &AdsManagerExampleScript::showInterstitialButton,
        &AdsManagerExampleScript::checkRewardedStatusButton,
        &AdsManagerExampleScript::requestRewardedButton,
        &AdsManagerExampleScript::showRewardedButton,
        &AdsManagerExampleScript::resetConsentButton,
        &AdsManagerExampleScript::checkConsentStatusButton,
        &AdsManagerExampleScript::checkConsentRequirementButton,
        &AdsManagerExampleScript::clearLogButton,
    };

    AdsManagerExampleScript* screen = nullptr;
    Engine::Text* label = nullptr;
    Engine::ScrollRect* scroll = nullptr;
};

// The tag is held by reference, so it has to name a string that outlives the test run, such as the
// constants above; a temporary would dangle.
struct TagCase {
    Engine::LogLevel level;
    const std::string& tag;
};

// Cases print as their log level in test listings.
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << Engine::LogLevelName(c.level);
}

// Adds the parameter to the common fixture, so these cases get the same SetUp and helpers as the
// plain tests.
class ExampleScreenTags : public ExampleScreenTest,
                          public ::testing::WithParamInterface<TagCase> {};

TEST_P(ExampleScreenTags, LineWaitsForTheFrameThenShowsWithItsTag) {
    Engine::Log::Write(GetParam().level, "the line");
    EXPECT_EQ(screen->LogContent(), "") << "queued until the next frame";
    // 1 is the top of the view and 0 the bottom, so the jump to the newest line must come with the
    // frame and not with the write.
    EXPECT_EQ(scroll->verticalNormalizedPosition, 1.0f);
    Step();
    EXPECT_EQ(screen->LogContent(), GetParam().tag + "the line\n");
    EXPECT_EQ(label->text, screen->LogContent());
    EXPECT_EQ(scroll->verticalNormalizedPosition, 0.0f) << "scrolled to the newest line";
}

INSTANTIATE_TEST_SUITE_P(Severities, ExampleScreenTags,
                         ::testing::Values(TagCase{Engine::LogLevel::Info, LOG_TAG},
                                           TagCase{Engine::LogLevel::Warning, WRN_TAG},
                                           TagCase{Engine::LogLevel::Error, ERR_TAG}),
                         [](const auto& info) {
                             // Test names must be unique and free of spaces and punctuation, which
                             // the level names have to satisfy.
                             return std::string(Engine::LogLevelName(info.param.level));
                         });

// Another thread's warnings reach the screen whole and in order while frames run.
TEST_F(ExampleScreenTest, WarningsFromAnotherThreadShowInOrder) {
    constexpr int LINES = 200;
    std::thread writer([] {
        for (int i = 0; i < LINES; ++i)
            Engine::Log::Warning("worker " + std::to_string(i));
    });
    // Frames drain the queue while the writer may still be filling it. How the lines fall across
    // these frames varies from run to run, but the final text must not.
    for (int i = 0; i < 20; ++i)
        Step();
    // Joining before the last frame guarantees that all 200 lines are queued when it drains them;
    // the other way round, the tail could still be unwritten.
    writer.join();
    Step();
    std::string expected;
    for (int i = 0; i < LINES; ++i)
        expected += WRN_TAG + "worker " + std::to_string(i) + "\n";
    EXPECT_EQ(screen->LogContent(), expected);
}

// One line is already in the text and one still in the queue when the button is pressed, so both
// places must be emptied. The press acts at once, without a frame, and the later line shows that
// the screen goes on listening.
TEST_F(ExampleScreenTest, ClearingDropsTheQueuedLines) {
    Engine::Log::Info("shown");
    Step();
    Engine::Log::Info("queued");
    Press(&AdsManagerExampleScript::clearLogButton);
    EXPECT_EQ(screen->LogContent(), "");
    EXPECT_EQ(label->text, "");
    Step();
    EXPECT_EQ(screen->LogContent(), "") << "the queued line was dropped";
    Engine::Log::Info("after");
    Step();
    EXPECT_EQ(screen->LogContent(), LOG_TAG + "after\n");
}

TEST_F(ExampleScreenTest, DisabledScreenNeitherListensNorLogs) {
    screen->SetEnabled(false);
    Engine::Log::Info("unseen");
    Press(&AdsManagerExampleScript::showBannerButton);
    screen->SetEnabled(true);
    // A frame after enabling would bring out anything queued while the screen was off.
    Step();
    EXPECT_EQ(screen->LogContent(), "");
    EXPECT_EQ(provider->bannerShows, 0);
    Press(&AdsManagerExampleScript::showBannerButton);
    Step();
    EXPECT_EQ(screen->LogContent(), LOG_TAG + ">> ShowBanner()\n");
    // Exactly one show, although the screen has by now been enabled repeatedly: switching it off
    // must unhook the buttons, or a press would count more than once.
    EXPECT_EQ(provider->bannerShows, 1);
}

// The log is the complete text expected after the press, and the name becomes part of the test's
// name, so it may hold only letters and digits.
struct ButtonCase {
    const char* name;
    ButtonField button;
    bool loaded;  // the fake's interstitial and rewarded video
    std::string log;
};

// Cases print as their names in test listings.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class ExampleScreenButtons : public ExampleScreenTest,
                             public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ExampleScreenButtons, WritesItsLinesAroundTheManagerCall) {
    provider->interstitialLoaded = provider->rewardedLoaded = GetParam().loaded;
    Press(GetParam().button);
    // Two frames, because an answer arrives in the frame after the press and writes a line of its
    // own, which may have to wait in the queue for the next one.
    Step();
    Step();
    EXPECT_EQ(screen->LogContent(), GetParam().log);
}

using S = AdsManagerExampleScript;
// The order within a text shows when things happen. For a rewarded video that is not loaded, the
// button's line comes first, then the manager's warning from inside the call, and last the NO
// REWARD answer a frame later. A request has no answer line, since the fake only counts it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ExampleScreenButtons,
    ::testing::Values(ButtonCase{"HideBanner", &S::hideBannerButton, false,
                                 LOG_TAG + ">> HideBanner()\n"},
                      ButtonCase{"InterstitialLoaded", &S::checkInterstitialStatusButton, true,
                                 LOG_TAG + ">> Interstitial Loaded: True\n"},
                      ButtonCase{"InterstitialNotLoaded", &S::checkInterstitialStatusButton, false,
                                 LOG_TAG + ">> Interstitial Loaded: False\n"},
                      // Refused at once (nothing loaded), answered in the next frame.
                      ButtonCase{"ShowInterstitialRefused", &S::showInterstitialButton, false,
                                 LOG_TAG + ">> ShowInterstitial(ignoreConditions: true)\n" +
                                     LOG_TAG + "<< Interstitial callback: FAILED\n"},
                      ButtonCase{"RewardedLoaded", &S::checkRewardedStatusButton, true,
                                 LOG_TAG + ">> Rewarded Video Loaded: True\n"},
                      ButtonCase{"RequestRewarded", &S::requestRewardedButton, false,
                                 LOG_TAG + ">> RequestRewardBasedVideo()\n"},
                      ButtonCase{"ShowRewardedNotLoaded", &S::showRewardedButton, false,
                                 LOG_TAG + ">> ShowRewardBasedVideo()\n" + WRN_TAG +
                                     "[AdsManager]: Rewarded video is not loaded yet.\n" + LOG_TAG +
                                     "<< Rewarded Video: NO REWARD\n"},
                      // Without a consent service the pass-throughs answer false and Unknown.
                      ButtonCase{"CanRequestAds", &S::checkConsentStatusButton, false,
                                 LOG_TAG + ">> Can Request Ads: False\n"},
                      ButtonCase{"ConsentRequirement", &S::checkConsentRequirementButton, false,
                                 LOG_TAG + ">> Consent Requirement: Unknown\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The start lock does not hold a forced show back; the provider's answer comes back as a line.
TEST_F(ExampleScreenTest, ShownInterstitialReportsItsAnswer) {
    provider->interstitialLoaded = true;
    Press(&S::showInterstitialButton);
    // Checked before any frame runs: the press reaches the provider directly. The fake drops the
    // callback it is given, so the answer has to be sent through the manager on the next line.
    EXPECT_EQ(provider->interstitialShows, 1);
    Quillmoor::AdsManager::ExecuteInterstitialCallback(true);
    Step();
    Step();
    EXPECT_EQ(screen->LogContent(), LOG_TAG + ">> ShowInterstitial(ignoreConditions: true)\n" +
                                        LOG_TAG + "<< Interstitial callback: SUCCESS\n");
}

TEST_F(ExampleScreenTest, WatchedVideoReportsTheReward) {
    // Without this the manager would refuse the press and the text would end in NO REWARD, as in
    // the not loaded case above.
    provider->rewardedLoaded = true;
    Press(&S::showRewardedButton);
    EXPECT_EQ(provider->rewardedShows, 1);
    FinishVideo(true);
    Step();
    Step();
    // The text holds no warning between the two lines, unlike the refused show.
    EXPECT_EQ(screen->LogContent(), LOG_TAG + ">> ShowRewardBasedVideo()\n" + LOG_TAG +
                                        "<< Rewarded Video: REWARD GRANTED\n");
}

}  // namespace
}  // namespace OffersTesting
