// Hints after the free one come from a rewarded video through the ads manager, and only a
// video watched to its reward grants one.
#include <gtest/gtest.h>

#include <fstream>

#include "GameplayFixture.h"
#include "engine/core/World.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "tests/offers/FakeProvider.h"

namespace TangleHop::Testing {
namespace {

class RewardedHintTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        OffersTesting::UseFakeProvider(provider);
        // Orange needs four steps up, so there is a hint to give after every one of them.
        WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 6}, {1, 7}}}}, {{"orange", 1, 1}})});
        std::ofstream(prefsFile_)
            << json{{"TutorialSeen_Drag", 1}, {"TutorialSeen_DraggableTail", 1}}.dump();
        session = StartSession();
        StepUntilAdsStarted(*session);
        ASSERT_TRUE(provider && provider->IsInitialized());
    }
    void TearDown() override {
        session.reset();
        Quillmoor::Testing::ResetModule();
        GameplayFixture::TearDown();
    }
    json Step(std::vector<ScriptEvent> events = {}) { return session->Step(events); }
    // Steps the orange head one row up, which clears any hint on show.
    void MoveUp(int fromRow) {
        Step({Down(0, 1, fromRow)});
        Step({Move(0, 1, fromRow - 1)});
        Step({Up(0, 1, fromRow - 1)});
    }

    std::unique_ptr<HeadlessSession> session;
    OffersTesting::FakeProvider* provider = nullptr;
};

TEST_F(RewardedHintTest, OnlyAVideoWatchedToItsRewardGivesTheNextHint) {
    provider->rewardedLoaded = false;
    const int requestsBefore = provider->rewardedRequests;
    Step({Click(0, "HintButton")});
    EXPECT_TRUE(Step()["hint"].contains("target")) << "the free hint needs no video";
    EXPECT_EQ(provider->rewardedShows, 0);
    EXPECT_EQ(provider->rewardedRequests, requestsBefore + 1) << "a video is got ready for later";
    MoveUp(6);

    provider->rewardedLoaded = true;
    Step({Click(0, "HintButton")});
    EXPECT_EQ(provider->rewardedShows, 1);
    Quillmoor::AdsManager::ExecuteRewardVideoCallback(false);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Step()["hint"], nullptr) << "closed without the reward";

    Step({Click(0, "HintButton")});
    EXPECT_EQ(provider->rewardedShows, 2);
    EXPECT_EQ(Step()["hint"], nullptr) << "nothing before the answer";
    // Providers report a reward twice (earned, then closed); one hint comes of it.
    Quillmoor::AdsManager::ExecuteRewardVideoCallback(true);
    Quillmoor::AdsManager::ExecuteRewardVideoCallback(true);
    json frame;
    for (int i = 0; i < 3 && !frame["hint"].contains("target"); ++i)
        frame = Step();
    EXPECT_EQ(frame["hint"], (json{{"snake", "orange"}, {"end", "head"}, {"target", {1, 4}}}));
    MoveUp(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Step()["hint"], nullptr) << "that reward was one hint only";
}

}  // namespace
}  // namespace TangleHop::Testing
