// The offers in the game scene: "Skip level" on the lose panel and "Remove ads" on the win
// panel, with the shipped scenes and settings and a fake provider behind the ads manager.
#include <memory>
#include <sstream>

#include "FakeProvider.h"
#include "engine/core/World.h"
#include "game/LoseWinPanelManager.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "tests/gameplay/GameplayFixture.h"

namespace OffersTesting {
namespace {

using TangleHop::Testing::Click;
using TangleHop::Testing::json;
using TangleHop::Testing::LevelJson;

class GameOffersTest : public TangleHop::Testing::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        Quillmoor::Testing::ResetModule();
        UseFakeProvider(provider);
    }
    void TearDown() override {
        session.reset();
        Quillmoor::Testing::ResetModule();
        GameplayFixture::TearDown();
    }

    // Starts the game from the start-up scene and runs it until the ads module has started
    // (after the consent step); frames continue with Step.
    void Start() {
        session = StartSession();
        TangleHop::Testing::StepUntilAdsStarted(*session);
        ASSERT_TRUE(provider && provider->IsInitialized());
    }
    // The next frame, with an optional click on the named button.
    json Step(const std::string& click = "") {
        std::vector<TangleHop::ScriptEvent> events;
        if (!click.empty()) events.push_back(Click(0, click));
        return session->Step(events);
    }
    bool Shown(const std::string& name) { return session->world().Find(name) != nullptr; }

    // Three levels; the first one is lost in its first frame.
    void WriteLosableLevels() {
        WriteLevels({LevelJson(6, 8, 0.0f, {{"orange", {{1, 1}}}}, {{"orange", 5, 7}}),
                     LevelJson(5, 7, 90, {{"pink", {{0, 0}}}}, {{"pink", 4, 6}}),
                     LevelJson(6, 8, 0.0f, {{"blue", {{0, 0}}}}, {{"blue", 5, 7}})});
    }

    // How many rewarded videos the game asks for as the lose panel opens after start-up.
    int RequestsAsTheLosePanelOpens(bool videoLoaded) {
        WriteLosableLevels();
        SetStoredLevel(1);  // a level with time on its clock
        Start();
        provider->rewardedLoaded = videoLoaded;
        const int before = provider->rewardedRequests;
        auto* panels = session->world().FindObjectOfType<Brisklane::LoseWinPanelManager>();
        EXPECT_NE(panels, nullptr);
        if (panels) panels->ShowLose();
        EXPECT_EQ(Step()["panels"]["lose"], true);
        return provider->rewardedRequests - before;
    }

    std::unique_ptr<TangleHop::HeadlessSession> session;
    FakeProvider* provider = nullptr;
};

TEST_F(GameOffersTest, EarnedSkipAdvancesExactlyOneLevel) {
    WriteLosableLevels();
    Start();
    provider->rewardedLoaded = true;
    ASSERT_EQ(Step()["panels"]["lose"], true);
    ASSERT_TRUE(Shown("SkipLevelButton"));
    Step("SkipLevelButton");
    Step("SkipLevelButton");  // a second press before the video ends
    EXPECT_EQ(provider->rewardedShows, 2);
    // The provider reports the reward twice (earned, then closed); only one answer counts.
    Quillmoor::AdsManager::ExecuteRewardVideoCallback(true);
    Quillmoor::AdsManager::ExecuteRewardVideoCallback(true);
    const json skipped = Step();
    EXPECT_EQ(skipped["levelIndex"], 1);
    EXPECT_EQ(skipped["scene"], "Game") << "the next level is a reload";
    for (int i = 0; i < 5; ++i) {
        const json next = Step();
        EXPECT_EQ(next["levelIndex"], 1);
        EXPECT_FALSE(next.contains("scene"));
        EXPECT_EQ(next["cols"], 5);
        EXPECT_EQ(next["panels"]["lose"], false);
    }
}

TEST_F(GameOffersTest, VideoClosedWithoutRewardLeavesTheLosePanel) {
    WriteLosableLevels();
    Start();
    provider->rewardedLoaded = true;
    Step();
    Step("SkipLevelButton");
    Quillmoor::AdsManager::ExecuteRewardVideoCallback(false);
    for (int i = 0; i < 5; ++i) {
        const json frame = Step();
        EXPECT_EQ(frame["levelIndex"], 0);
        EXPECT_EQ(frame["gameOver"], true) << "the lost board stays lost";
        EXPECT_EQ(frame["panels"]["lose"], true);
        EXPECT_FALSE(frame.contains("scene"));
    }
    EXPECT_TRUE(Shown("SkipLevelButton")) << "the offer can be taken again";
    Step("SkipLevelButton");
    EXPECT_EQ(provider->rewardedShows, 2);
}

// A video shown once is not loaded again by itself, so the offer asks for one whenever the lose
// panel opens without one; a loaded video is not asked for again.
TEST_F(GameOffersTest, LosePanelAsksForAVideoWhenNoneIsLoaded) {
    EXPECT_EQ(RequestsAsTheLosePanelOpens(false), 1);
}

TEST_F(GameOffersTest, LosePanelAsksForNoVideoWhenOneIsLoaded) {
    EXPECT_EQ(RequestsAsTheLosePanelOpens(true), 0);
}

TEST_F(GameOffersTest, NoSkipOfferOnTheLastLevel) {
    WriteLosableLevels();
    SetStoredLevel(2);
    Start();
    provider->rewardedLoaded = true;
    const json lost = Step();
    ASSERT_EQ(lost["panels"]["lose"], true);
    EXPECT_TRUE(lost["example"].is_null()) << "the game scene has no example screen";
    EXPECT_TRUE(Shown("RetryButton"));
    EXPECT_FALSE(Shown("SkipLevelButton"));
}

TEST_F(GameOffersTest, RemoveAdsSwitchesForcedAdsOffForGood) {
    // Two levels won by one step to the right.
    const json level = LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 2, 1}});
    WriteLevels({level, level});
    auto winALevel = [this] {
        Start();
        session->Step({TangleHop::Testing::Down(0, 1, 1)});
        session->Step({TangleHop::Testing::Move(0, 2, 1)});
        for (int i = 0; i < 60 && !Shown("WinPanel"); ++i)
            Step();
        ASSERT_TRUE(Shown("WinPanel"));
    };
    winALevel();
    EXPECT_GT(provider->bannerShows, 0) << "the first ads include the banner";
    ASSERT_TRUE(Shown("RemoveAdsButton"));
    Step("RemoveAdsButton");
    EXPECT_FALSE(Shown("RemoveAdsButton"));
    EXPECT_GT(provider->bannerDestroys, 0);
    EXPECT_FALSE(Quillmoor::AdsManager::IsForcedAdEnabled());

    // A new run on the same preferences: no banner, no offer.
    session.reset();
    Quillmoor::Testing::ResetModule();
    UseFakeProvider(provider);
    winALevel();
    for (int i = 0; i < 120; ++i)
        Step();
    EXPECT_EQ(provider->bannerShows, 0);
    EXPECT_FALSE(Shown("RemoveAdsButton"));
}

}  // namespace
}  // namespace OffersTesting
