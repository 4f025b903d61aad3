// The snake's face and ends: eyes that blink and glance, the tongue's flick, the tail marker,
// and what is hidden when the snake goes into its hole.
#include <ostream>

#include "SnakeFixture.h"

namespace VisualsTest {
namespace {

Vec3 WorldPos(const Engine::Handle<Engine::SpriteRenderer>& r) {
    return r->transform().position();
}

// Sprites are hidden by switching their objects off, so this also turns false when a parent is
// off. The tongue prongs and the body strips are switched by their renderers instead, and the
// tests ask enabled() for those.
bool Shown(const Engine::Handle<Engine::SpriteRenderer>& r) {
    return r->gameObject().activeInHierarchy();
}

class FaceTest : public SnakeFixture {
protected:
    // No blink, glance or flick starts on its own during the test.
    void Quiet(TangleSnake& snake) {
        // A blink, glance or flick begins when its timer reaches its next time. Zero against 1000
        // seconds is far beyond any test here; a test then starts the one event it wants by moving
        // a single timer or threshold. Call it after Spawn, since it overwrites the snake's own
        // values.
        snake.nextBlinkTime = snake.nextLookTime = snake.nextTongueTime = 1000.0f;
        snake.blinkTimer = snake.lookTimer = snake.tongueTimer = 0.0f;
    }
};

TEST_F(FaceTest, OneSegmentSnakeLooksUpWithNoTailMarker) {
    TangleSnake& snake = Spawn({{3, 4}});
    Quiet(snake);
    // With no glance offset, the pupils differ from the whites just by the fixed 0.04 of a cell
    // forward.
    snake.currentLookOffset = snake.targetLookOffset = Vec2(0.0f);
    snake.tongueTimer = snake.nextTongueTime;  // the flick starts this frame
    Frames(1);
    // Running out takes 0.15 s, so ten more frames complete it and the tip can be checked at its
    // full reach.
    Frames(10);  // 0.17 s: fully out
    const Vec3 head = Centre({3, 4});
    const float s = 0.16f * CELL;
    // F = (0, 1): left eye at H + s(F + (-1, 0)), right eye at H + s(F + (1, 0)).
    ExpectNear(WorldPos(snake.eyeWhiteL), head + Vec3(-s, 0.015f, s));
    ExpectNear(WorldPos(snake.eyeWhiteR), head + Vec3(s, 0.015f, s));
    ExpectNear(WorldPos(snake.pupilL), head + Vec3(-s, 0.019f, s + 0.04f * CELL));
    const auto& prong = snake.tongueProngL->points;
    ASSERT_TRUE(snake.tongueProngL->enabled());
    // The first point is the root, 0.35 of a cell ahead of the head's centre. The second is the
    // tip, at 0.35 + 0.35 = 0.7 ahead and 0.08 to the prong's own side.
    ASSERT_EQ(prong.size(), 2u);
    ExpectNear(prong[0], head + Vec3(0, 0.019f, 0.35f * CELL));
    ExpectNear(prong[1], head + Vec3(-0.08f * CELL, 0.019f, 0.7f * CELL));
    EXPECT_FALSE(Shown(snake.tailArrowIndicator));
    EXPECT_FALSE(Shown(snake.tailXIndicator));
}

TEST_F(FaceTest, LongStepMakesPupilsJumpStraightToTheirTarget) {
    TangleSnake& snake = Spawn({{3, 4}, {3, 5}});
    Quiet(snake);
    snake.currentLookOffset = Vec2(0.0f);
    snake.targetLookOffset = Vec2(0.01f, -0.008f);
    Frames(1, 0.1f);
    // A step covers 4 dt of the remaining way: 4 * 0.1 * 0.01 = 0.004.
    EXPECT_NEAR(snake.currentLookOffset.x, 0.004f, 1e-6f) << "a normal step eases 4 dt of it";
    Frames(1, 0.3f);
    // Here 4 * 0.3 = 1.2. Without the clamp the pupil would overshoot, to 0.004 + 1.2 * 0.006 =
    // 0.0112.
    EXPECT_NEAR(snake.currentLookOffset.x, 0.01f, 1e-7f) << "4 dt is clamped to 1";
    EXPECT_NEAR(snake.currentLookOffset.y, -0.008f, 1e-7f);
    const Vec3 eye = WorldPos(snake.eyeWhiteR);
    // The head looks towards +z, away from the segment below it. The pupil sits 0.04 of a cell
    // that way from its eye, and the glance offset is added in world axes, its y going to z.
    ExpectNear(WorldPos(snake.pupilR),
               Vec3(eye.x + 0.01f, eye.y + 0.004f, eye.z + 0.04f * CELL - 0.008f));
}

TEST_F(FaceTest, BlinkHidesThePupilsAndDarkensTheWhites) {
    const Engine::Color color(0.8f, 0.4f, 0.2f, 1.0f);
    TangleSnake& snake = Spawn({{3, 4}, {3, 5}}, true, color);
    Quiet(snake);
    // Shorter than one frame, so the blink starts in the first frame.
    snake.nextBlinkTime = 0.01f;
    Frames(1);
    ASSERT_TRUE(snake.isBlinking);
    // The length is picked between 0.08 and 0.15 s. The lower bound allows for one frame already
    // having been taken off it.
    EXPECT_GE(snake.blinkTimeLeft, 0.08f - DT);
    EXPECT_LE(snake.blinkTimeLeft, 0.15f);
    EXPECT_EQ(snake.eyeWhiteL->color, color * 0.85f);
    Frames(1);
    EXPECT_FALSE(Shown(snake.pupilL));
    EXPECT_FALSE(Shown(snake.pupilR));
    // Ten frames are about 0.167 s, more than the longest blink of 0.15 s. The next blink time is
    // then picked anew, which replaces the 1000 seconds set by Quiet.
    Frames(10);  // past the longest blink
    EXPECT_FALSE(snake.isBlinking);
    EXPECT_TRUE(Shown(snake.pupilL));
    EXPECT_EQ(snake.eyeWhiteL->color, Engine::Color(1.0f));
    EXPECT_GE(snake.nextBlinkTime, 2.0f);
    EXPECT_LE(snake.nextBlinkTime, 6.0f);
}

TEST_F(FaceTest, TongueFlickRunsOutHoldInAndLongStepEndsAPhaseAtOnce) {
    TangleSnake& snake = Spawn({{3, 4}, {4, 4}});  // head looks left (-x)
    Quiet(snake);
    snake.tongueTimer = snake.nextTongueTime;
    Frames(1);
    ASSERT_EQ(snake.tonguePhase, 1);
    EXPECT_TRUE(snake.tongueProngR->enabled());
    // Half of the 0.15 s extension. The frame that started the flick added nothing to it, or the
    // value would be above 0.5.
    Frames(1, 0.075f);
    EXPECT_FLOAT_EQ(snake.tongueExtend, 0.5f);
    const Vec3 tip = snake.tongueProngR->points[1];
    const Vec3 head = Centre({3, 4});
    // At half extension the tip is 0.35 + 0.5 * 0.35 = 0.525 of a cell ahead, and its sideways
    // spread is half of 0.08. For a head looking towards -x, the right-hand side is +z.
    ExpectNear(tip, head + Vec3(-(0.35f + 0.175f) * CELL, 0.019f, 0.04f * CELL));
    // Each 0.3 s step ends the current phase and moves on by exactly one: out (1), hold (2), in
    // (3), then idle (0). A long frame therefore does not skip a phase.
    Frames(1, 0.3f);  // ends the extension at once
    EXPECT_EQ(snake.tonguePhase, 2);
    EXPECT_FLOAT_EQ(snake.tongueExtend, 1.0f);
    Frames(1, 0.3f);
    EXPECT_EQ(snake.tonguePhase, 3);
    Frames(1, 0.3f);
    EXPECT_EQ(snake.tonguePhase, 0);
    EXPECT_FLOAT_EQ(snake.tongueExtend, 0.0f);
    EXPECT_FALSE(snake.tongueProngL->enabled());
    EXPECT_GE(snake.nextTongueTime, 3.0f);
    EXPECT_LE(snake.nextTongueTime, 8.0f);
}

struct TailCase {
    const char* name;
    std::vector<Cell> cells;
    bool canMoveByTail;
    Vec3 pointsTo;  // where the marker's top points, on the board plane
};

// Cases print as their names in test listings.
void PrintTo(const TailCase& c, std::ostream* os) {
    *os << c.name;
}

class TailTable : public FaceTest, public ::testing::WithParamInterface<TailCase> {};

TEST_P(TailTable, MarkerSitsOnTheTailPointingAwayFromTheBody) {
    const TailCase& c = GetParam();
    TangleSnake& snake = Spawn(c.cells, c.canMoveByTail);
    Frames(1);
    // References to the snake's own handles, chosen by whether the tail may be pulled: the chevron
    // if so, the cross if not. Exactly one of them may be visible.
    const auto& shown = c.canMoveByTail ? snake.tailArrowIndicator : snake.tailXIndicator;
    const auto& hidden = c.canMoveByTail ? snake.tailXIndicator : snake.tailArrowIndicator;
    EXPECT_TRUE(Shown(shown));
    EXPECT_FALSE(Shown(hidden));
    const Vec3 tail = Centre(c.cells.back());
    // The marker lies at 0.053, which is 0.008 above the body's drawn height of 0.045.
    ExpectNear(WorldPos(shown), Vec3(tail.x, 0.053f, tail.z));
    // The sprite's up axis is the top of its texture, which is where the chevron's tip points.
    ExpectNear(shown->transform().up(), c.pointsTo);
    // Lying flat, its drawn side facing up.
    ExpectNear(shown->transform().forward(), Vec3(0, -1, 0));
}

// The direction runs from the segment before the tail to the tail. Rows count downwards on the
// board, so from (3, 3) to (3, 4) is -z, while a higher column is +x. The last case uses the cells
// of TailRight, so only the lock explains its different direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, TailTable,
    ::testing::Values(TailCase{"TailBelow", {{3, 3}, {3, 4}}, true, {0, 0, -1}},
                      TailCase{"TailAbove", {{3, 4}, {3, 3}}, true, {0, 0, 1}},
                      TailCase{"TailLeft", {{3, 4}, {2, 4}}, true, {-1, 0, 0}},
                      TailCase{"TailRight", {{3, 4}, {4, 4}}, true, {1, 0, 0}},
                      // The cross is never turned.
                      TailCase{"CrossWhenTailLocked", {{3, 4}, {4, 4}}, false, {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaceTest, HeldTailChevronTurnsWithTheSmoothedLook) {
    TangleSnake& snake = Spawn({{3, 3}, {3, 4}});
    // The tail is held and pulled sideways. At rest this chevron would point to -z, so +x can come
    // only from the drag's look direction. Two seconds of frames give the eased look time to
    // settle.
    Hold(false, Centre({3, 4}) + Vec3(CELL, 0, 0));
    Frames(120);
    EXPECT_NEAR(snake.dragLookDirX, 1.0f, 1e-4f);
    ExpectNear(snake.tailArrowIndicator->transform().up(), Vec3(1, 0, 0), 1e-3f);
}

TEST_F(FaceTest, HeadFirstEntryHidesTheFaceTailFirstKeepsIt) {
    TangleSnake& headFirst = Spawn({{3, 4}, {3, 5}, {3, 6}});
    headFirst.enteringHole = true;
    headFirst.enteringHoleFrom = "head";
    // The target is the cell of the end that goes in first: the head here, the last segment for
    // the second snake.
    headFirst.SetHoleTarget(Centre({3, 4}));
    Frames(1);
    EXPECT_FALSE(Shown(headFirst.eyeWhiteL));
    EXPECT_FALSE(Shown(headFirst.pupilR));
    EXPECT_FALSE(headFirst.tongueProngL->enabled());
    EXPECT_FALSE(Shown(headFirst.tailArrowIndicator)) << "no marker while entering";
    // The body is still drawn during the entry; it is SetInHole that switches it off.
    EXPECT_TRUE(headFirst.lineStrip->enabled());

    TangleSnake& tailFirst = Spawn({{5, 4}, {5, 5}, {5, 6}});
    tailFirst.enteringHole = true;
    tailFirst.enteringHoleFrom = "tail";
    tailFirst.SetHoleTarget(Centre({5, 6}));
    Frames(1);
    EXPECT_TRUE(Shown(tailFirst.eyeWhiteL));
    EXPECT_FALSE(Shown(tailFirst.tailArrowIndicator));
}

TEST_F(FaceTest, InHoleSwitchesEverythingOff) {
    TangleSnake& snake = Spawn({{3, 4}, {3, 5}, {3, 6}});
    // Starts a flick, so that the tongue is out when the snake goes in and the prong checks below
    // test a real change.
    snake.tongueTimer = snake.nextTongueTime;
    Frames(2);
    snake.SetInHole();
    // No frame runs between SetInHole and these checks, so the call itself must switch everything
    // off and not leave it to the next update.
    EXPECT_FALSE(snake.lineStrip->enabled());
    EXPECT_FALSE(snake.shadowRenderer->enabled());
    EXPECT_FALSE(snake.tongueProngL->enabled());
    EXPECT_FALSE(snake.tongueProngR->enabled());
    for (const auto* r : {&snake.eyeWhiteL, &snake.eyeWhiteR, &snake.pupilL, &snake.pupilR,
                          &snake.tailArrowIndicator, &snake.tailXIndicator}) {
        EXPECT_FALSE(Shown(*r)) << (*r)->gameObject().name;
    }
}

}  // namespace
}  // namespace VisualsTest
