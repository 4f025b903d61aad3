// Board effects: the hole bounce and vanish, the hole rhythm, the tile flashes and the particle
// bursts, on hole records of their own and played through the game scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameplayFixture.h"
#include "engine/core/World.h"
#include "game/TangleHopGame.h"

namespace {

using Brisklane::HoleVisual;
using Brisklane::TangleHopGame;
using Engine::Vec3;

// Calls AnimateHole directly on a record with two plain objects as sprites, so each test sets the
// timers by hand and chooses its own time steps.
class HoleAnimation : public ::testing::Test {
protected:
    HoleAnimation() {
        ring_ = world_.CreateObject("HoleRing_red");
        center_ = world_.CreateObject("HoleCenter_red");
        // The scales are 0.85 and 0.65 times 0.3375. As they differ, Step can tell a shared factor
        // from a shared size.
        ring_->transform.localScale = Vec3(0.286875f);
        center_->transform.localScale = Vec3(0.219375f);
        hole_.ring = ring_;
        hole_.center = center_;
        hole_.ringBaseScale = ring_->transform.localScale;
        hole_.centerBaseScale = center_->transform.localScale;
    }
    // Advances the record by dt and returns the scale factor applied to both sprites.
    float Step(float dt) {
        TangleHopGame::AnimateHole(hole_, dt);
        const float k = ring_->transform.localScale.value().x / hole_.ringBaseScale.x;
        EXPECT_NEAR(center_->transform.localScale.value().x / hole_.centerBaseScale.x, k, 1e-6f);
        return k;
    }

    // Declared before the record, so it is destroyed after it; the record refers to objects this
    // world created.
    Engine::World world_;
    Engine::GameObject* ring_;
    Engine::GameObject* center_;
    HoleVisual hole_;
};

// The factors fit a linear rise of 0.18 over 0.08 s and a linear fall over the next 0.12 s: at
// 0.14 s half the fall is done, 1.18 - 0.09 = 1.09.
TEST_F(HoleAnimation, BounceGrowsToItsPeakThenShrinksBackAndGoesIdle) {
    hole_.bounceTimer = 0.0f;
    EXPECT_NEAR(Step(0.04f), 1.09f, 1e-5f) << "half way to the peak";
    EXPECT_NEAR(Step(0.04f), 1.18f, 1e-5f) << "the peak at 0.08 s";
    EXPECT_NEAR(Step(0.06f), 1.09f, 1e-5f) << "half way back at 0.14 s";
    // The steps add up to 0.21 s, just past the end at 0.2 s, so rounding in the summed timer
    // cannot leave the bounce unfinished.
    EXPECT_NEAR(Step(0.07f), 1.0f, 1e-6f) << "done at 0.21 s";
    EXPECT_EQ(hole_.bounceTimer, -1.0f);
    // The bounce takes the ring to about 0.34 at most, so any write by the idle record would show
    // against 0.5.
    ring_->transform.localScale = Vec3(0.5f);
    TangleHopGame::AnimateHole(hole_, 0.1f);
    EXPECT_EQ(ring_->transform.localScale.value().x, 0.5f)
        << "an idle record leaves the scales alone";
}

TEST_F(HoleAnimation, BounceRestartedDuringItsShrinkGrowsAgainFromOne) {
    hole_.bounceTimer = 0.0f;
    Step(0.05f);
    EXPECT_NEAR(Step(0.05f), 1.18f - 0.18f * (0.02f / 0.12f), 1e-5f) << "shrinking at 0.1 s";
    // Resetting the timer is the whole restart. Growth begins at 1, not at the 1.15 just reached:
    // 0.02 s later the factor is 1 + 0.18 * 0.02 / 0.08 = 1.045.
    hole_.bounceTimer = 0.0f;  // another segment swallowed
    EXPECT_NEAR(Step(0.02f), 1.045f, 1e-5f);
    EXPECT_NEAR(Step(0.02f), 1.09f, 1e-5f);
}

TEST_F(HoleAnimation, VanishReplacesARunningBounceAndHidesTheHole) {
    hole_.bounceTimer = 0.0f;
    Step(0.06f);
    hole_.completing = true;
    hole_.completeTimer = 0.0f;
    const float a = 0.1f / TangleHopGame::HOLE_VANISH_DURATION;
    // About 0.918; the bounce, carried on to 0.16 s, would give 1.06.
    EXPECT_NEAR(Step(0.1f), 1.0f - a * a, 1e-5f) << "the vanish scale, not the bounce's";
    EXPECT_FLOAT_EQ(hole_.bounceTimer, 0.06f) << "a completing hole does not bounce";
    // The duration is a literal here, so a changed HOLE_VANISH_DURATION fails this line while the
    // check above follows the constant.
    EXPECT_NEAR(Step(0.2f), 1.0f - (0.3f / 0.35f) * (0.3f / 0.35f), 1e-5f);
    EXPECT_TRUE(ring_->activeSelf());
    // The timer passes the end at 0.4 s, where the unclamped formula would give about -0.31.
    EXPECT_NEAR(Step(0.1f), 0.0f, 1e-6f);
    EXPECT_FALSE(ring_->activeSelf());
    EXPECT_FALSE(center_->activeSelf());
    EXPECT_FALSE(hole_.completing);
}

TEST_F(HoleAnimation, MissingSpritesAreSkipped) {
    world_.Destroy(ring_);
    world_.Step(0.0f);
    hole_.bounceTimer = 0.0f;
    // Step would read the scale of the destroyed ring, so the record is advanced directly and only
    // the centre is checked.
    TangleHopGame::AnimateHole(hole_, 0.04f);
    EXPECT_NEAR(center_->transform.localScale.value().x / hole_.centerBaseScale.x, 1.09f, 1e-5f);
}

}  // namespace

namespace TangleHop::Testing {
namespace {

int Segs(const json& frame) {
    return static_cast<int>(frame["snakes"][0]["segments"].size());
}

TEST_F(GameplayFixture, QuarterSecondStepsSwallowOneSegmentPerFrame) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}}},
                           {{"orange", 2, 1}})});
    // The 0.25 s frame gives one tick and keeps 0.15, so the next frame ticks again.
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 7, 0.25f);
    ASSERT_TRUE(frames[1]["snakes"][0]["enteringHole"].get<bool>());
    // Index f holds frame f + 1. The first of the five segments is gone in frame 2, so the counts
    // run 4, 3, 2, 1, 0.
    for (int f = 1; f < 6; ++f) {
        EXPECT_EQ(Segs(frames[f]), 4 - (f - 1)) << "frame " << f + 1;
        EXPECT_EQ(SoundCount(frames[f], "PlaySegmentSucked"), 1) << "frame " << f + 1;
        // Exactly zero means that no frame time was added after the reset. A bounce left to run
        // would end within one 0.25 s frame and read -1.
        EXPECT_EQ(frames[f]["holes"]["orange"]["bounceTimer"], 0.0f) << "every swallow restarts";
    }
}

TEST_F(GameplayFixture, EverySwallowedSegmentBurstsTenDotsThatLiveHalfASecond) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}, {1, 2}}}}, {{"orange", 2, 1}})});
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 80);
    const int first =
        FirstFrame(frames, [](const json& f) { return SoundCount(f, "PlaySegmentSucked") > 0; });
    // FirstFrame counts from one, so the frame it found is at index first - 1.
    ASSERT_GT(first, 0);
    EXPECT_EQ(frames[first - 1]["particles"], 10);
    int most = 0;
    for (const json& f : frames)
        most = std::max(most, f["particles"].get<int>());
    EXPECT_EQ(most, 20) << "the second swallow 0.1 s later adds ten more";
    // The snake is in its hole, and the dots keep flying until their half second is over.
    const int inHole =
        FirstFrame(frames, [](const json& f) { return f["snakes"][0]["inHole"].get<bool>(); });
    ASSERT_GT(inHole, 0);
    EXPECT_GT(frames[inHole - 1]["particles"].get<int>(), 0);
    // This is 32 frames after the first swallow, about 0.53 s: past the first burst's 30 frames,
    // but before the second's end at about 36.
    EXPECT_EQ(frames[first + 31]["particles"], 10) << "the first burst is gone after 0.5 s";
    EXPECT_EQ(frames.back()["particles"], 0);
}

TEST_F(GameplayFixture, ForwardStepsFlashTheirTilesAndStepsBackDoNot) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 5}, {1, 6}, {1, 7}}}}, {{"orange", 5, 0}})});
    // Up three cells, then back down onto the body twice.
    const auto frames = Play({Down(1, 1, 5), Move(2, 1, 2), Move(6, 1, 4), Up(9, 1, 4)}, 40);
    EXPECT_EQ(Segments(frames[4], 0), (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 4}}));
    EXPECT_EQ(frames[4]["tileFlashes"], 3);
    // Going back two cells puts the head where the third segment was. Flashes for these steps
    // would raise the count to 5.
    EXPECT_EQ(Segments(frames[7], 0), (std::vector<std::pair<int, int>>{{1, 4}, {1, 5}, {1, 6}}));
    EXPECT_EQ(frames[7]["tileFlashes"], 3) << "stepping back flashes nothing";
    // Each flash lives 0.35 s (21 frames) from its own step, the first made in frame 2.
    EXPECT_EQ(frames[19]["tileFlashes"], 3);
    // All three flashes existed by frame 5, so by frame 26 even the last has had its 21 frames.
    EXPECT_EQ(frames[25]["tileFlashes"], 0);
}

TEST_F(GameplayFixture, CompletedHoleShrinksAwayWhileOthersStay) {
    // Orange has a single segment, so one swallow completes its hole, while pink is left untouched
    // for comparison.
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}}}, {"pink", {{4, 6}}}},
                           {{"orange", 2, 1}, {"pink", 5, 7}})});
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 60);
    const int start = FirstFrame(
        frames, [](const json& f) { return f["holes"]["orange"]["completing"].get<bool>(); });
    ASSERT_GT(start, 0);
    const int hidden = FirstFrame(
        frames, [](const json& f) { return !f["holes"]["orange"]["shown"].get<bool>(); });
    // 0.35 s is 21 frames at 60 a second; the tolerance allows for the summed timer ending a frame
    // early or late.
    EXPECT_NEAR(hidden - start, 21, 1) << "0.35 s of vanish";
    EXPECT_LT(frames[start + 10]["holes"]["orange"]["scale"].get<float>(), 1.0f);
    EXPECT_TRUE(frames.back()["holes"]["pink"]["shown"].get<bool>());
    EXPECT_EQ(frames.back()["holes"]["pink"]["scale"], 1.0f);
}

TEST_F(GameplayFixture, TraceShowsEachSnakesFaceMarkersAndStrips) {
    WriteLevels(
        {LevelJson(6, 8, 90, {{"orange", {{1, 1}, {1, 2}}}, {"pink", {{4, 4}, {4, 5}}, false}},
                   {{"orange", 2, 1}, {"pink", 5, 7}})});
    const auto frames = Play({Down(2, 1, 1), Move(3, 2, 1)}, 40);
    // The first frame comes before the press in frame 2, so it shows both snakes at rest.
    const json& rest = frames[0]["snakes"];
    EXPECT_TRUE(rest[0]["looks"]["eyesShown"].get<bool>());
    EXPECT_TRUE(rest[0]["looks"]["tailArrow"].get<bool>());
    EXPECT_FALSE(rest[0]["looks"]["tailCross"].get<bool>());
    EXPECT_TRUE(rest[1]["looks"]["tailCross"].get<bool>()) << "pink's tail may not be dragged";
    EXPECT_FALSE(rest[1]["looks"]["tailArrow"].get<bool>());
    // Resting points sit on their cell centres: (1, 2) on a 6 x 8 board.
    const json& point = rest[0]["looks"]["realWorldPositions"][1];
    // Cells are 0.3375 apart around the board's centre: x is (1 - 2.5) * 0.3375 and z is (3.5 - 2)
    // * 0.3375, so z falls as the row number grows.
    EXPECT_NEAR(point[0].get<float>(), -0.50625f, 1e-6f);
    EXPECT_NEAR(point[1].get<float>(), 0.045f, 1e-6f);
    EXPECT_NEAR(point[2].get<float>(), 0.50625f, 1e-6f);

    // Frame 5 lies between the move in frame 3 and the second swallow about six frames later, so
    // part of the body is still outside and drawn.
    const json& entering = frames[4]["snakes"][0]["looks"];  // head first into the hole
    EXPECT_FALSE(entering["eyesShown"].get<bool>());
    EXPECT_FALSE(entering["tongueOut"].get<bool>());
    EXPECT_FALSE(entering["tailArrow"].get<bool>());
    EXPECT_TRUE(entering["bodyShown"].get<bool>());

    const json& in = frames.back()["snakes"][0];
    ASSERT_TRUE(in["inHole"].get<bool>());
    EXPECT_FALSE(in["looks"]["bodyShown"].get<bool>());
    EXPECT_FALSE(in["looks"]["shadowShown"].get<bool>());
    EXPECT_TRUE(in["looks"]["realWorldPositions"].empty());
    EXPECT_TRUE(frames.back()["snakes"][1]["looks"]["bodyShown"].get<bool>());
}

}  // namespace
}  // namespace TangleHop::Testing
