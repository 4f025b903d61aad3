// The shipped "AdsExample" scene, opened as the first scene like `--scene AdsExample`: its own
// bootstrap starts the module, every button reaches its operation, and the trace shows the log.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeProvider.h"
#include "apps/tanglehop/HeadlessSession.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "tests/core/TestSupport.h"
#include "tests/gameplay/GameplayFixture.h"

namespace OffersTesting {
namespace {

using nlohmann::json;

// Runs the shipped scene in a headless session with a fake ads provider and reads the screen's
// text from the "example" value of the JSON a frame returns. SetUp puts the provider factory in
// place before the session starts, because the scene's own bootstrap starts the module and so
// creates the provider. Clicks go in by object name through StepAndClick, or through a parsed
// script, and the checks look for tagged lines in the text that comes back.
const std::string LOG_TAG = "<color=white>[LOG]</color> ";

class ExampleSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quillmoor::Testing::ResetModule();
        UseFakeProvider(provider);
        TangleHop::SessionConfig config;
        config.dataDir = std::string(TANGLEHOP_SOURCE_DIR) + "/assets";
        // Preferences go to a temporary folder, so neither stored settings nor the shipped assets
        // are touched by a run.
        config.prefsFile = (dir / "prefs.json").string();
        config.firstScene = "AdsExample";
        std::ostringstream errors;
        ASSERT_TRUE(session->Start(config, errors)) << errors.str();
    }
    // The session and its world go first, while the module they use is still set up.
    void TearDown() override {
        session.reset();
        Quillmoor::Testing::ResetModule();
    }

    // The click and the text belong to the same frame: the line a button writes is already in the
    // returned string. If "example" holds no string, get throws and the test fails.
    std::string StepAndClick(const std::string& name) {
        TangleHop::ScriptEvent click;
        click.kind = TangleHop::ScriptEvent::Kind::Click;
        click.click = name;
        return session->Step({click})["example"].get<std::string>();
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    std::unique_ptr<TangleHop::HeadlessSession> session =
        std::make_unique<TangleHop::HeadlessSession>();
    // Owned by the ads manager's provider list; null until the factory has run.
    FakeProvider* provider = nullptr;
};

// The search resumes one character after a match, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(ExampleSceneTest, EveryButtonWritesItsLineInTheTrace) {
    const std::string first = session->Step({})["example"].get<std::string>();
    EXPECT_NE(first.find(LOG_TAG + "[AdsManager]: Module initialized.\n"), std::string::npos)
        << "the screen listens before the scene's bootstrap starts the module, verbosely";
    // The provider starts after the consent step.
    TangleHop::Testing::StepUntilAdsStarted(*session);
    ASSERT_TRUE(provider && provider->IsInitialized());

    const std::vector<std::pair<std::string, std::string>> buttons = {
        {"ShowBannerButton", ">> ShowBanner()"},
        {"HideBannerButton", ">> HideBanner()"},
        {"DestroyBannerButton", ">> DestroyBanner()"},
        {"CheckInterstitialStatusButton", ">> Interstitial Loaded: False"},
        {"RequestInterstitialButton", ">> RequestInterstitial()"},
        {"ShowInterstitialButton", ">> ShowInterstitial(ignoreConditions: true)"},
        {"CheckRewardedStatusButton", ">> Rewarded Video Loaded: False"},
        {"RequestRewardedButton", ">> RequestRewardBasedVideo()"},
        {"ShowRewardedButton", ">> ShowRewardBasedVideo()"},
        {"ResetConsentButton", ">> ResetConsentState()"},
        {"CheckConsentStatusButton", ">> Can Request Ads: False"},
        {"CheckConsentRequirementButton", ">> Consent Requirement: Unknown"},
    };
    // The text builds up from click to click, so a count of one shows both that this click wrote
    // its line and that no earlier one did. The loaded checks stay False after the requests
    // because the fake only counts or ignores them.
    for (const auto& [name, line] : buttons) {
        const std::string shown = StepAndClick(name);
        EXPECT_EQ(Occurrences(shown, LOG_TAG + line + "\n"), 1u) << name;
    }
    // Three more clicks followed the rewarded one, so its answer, which comes in a later frame,
    // has had time to arrive.
    const std::string answered = session->Step({})["example"].get<std::string>();
    EXPECT_NE(answered.find("<color=yellow>[WRN]</color> [AdsManager]: Rewarded video is not "
                            "loaded yet.\n"),
              std::string::npos);
    EXPECT_NE(answered.find(LOG_TAG + "<< Rewarded Video: NO REWARD\n"), std::string::npos);
    EXPECT_FALSE(log.Has("Script: no active button")) << "every button is in the scene";

    EXPECT_EQ(StepAndClick("ClearLogButton"), "");
    // An exact match here shows that clearing brings none of the older lines back.
    EXPECT_EQ(StepAndClick("CheckRewardedStatusButton"),
              LOG_TAG + ">> Rewarded Video Loaded: False\n");
}

// The script of the runner's documentation, whose last frame is its screenshot.
TEST_F(ExampleSceneTest, DocumentedScriptShowsItsLinesInOrder) {
    const std::string file = std::string(TANGLEHOP_SOURCE_DIR) + "/docs/examples/ads-example.json";
    std::string error;
    const auto script = TangleHop::ParseScript(TestSupport::ReadFile(file), file, &error);
    ASSERT_TRUE(script) << error;
    json last;
    // Each call overwrites the one before, which leaves the final frame.
    session->Run(*script, [&last](json line) { last = std::move(line); });
    const std::string shown = last["example"].get<std::string>();
    size_t at = 0;
    for (const char* line : {">> ShowBanner()", ">> Interstitial Loaded: False",
                             ">> RequestRewardBasedVideo()", ">> Rewarded Video Loaded: False",
                             ">> Can Request Ads: False", ">> Consent Requirement: Unknown"}) {
        // Searching from the previous match enforces the order. Once a line is not found, at is
        // npos and the remaining lines fail as well.
        at = shown.find(LOG_TAG + line + "\n", at);
        EXPECT_NE(at, std::string::npos) << line;
    }
}

}  // namespace
}  // namespace OffersTesting
