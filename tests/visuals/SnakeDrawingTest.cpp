// The snake's body drawing: the two strips, corner smoothing, the drag animation (lean, look
// direction, followers, far end) and snapping back on release, with no per-frame allocations.
#include <ostream>

#include "SnakeFixture.h"
#include "tests/platform/AllocationCounter.h"

namespace VisualsTest {
namespace {

using PlatformTest::StartCountingAllocations;
using PlatformTest::StopCountingAllocations;

struct SmoothCase {
    const char* name;
    std::vector<Vec3> points;
    std::vector<Vec3> expected;
};

// Cases print as their names in test listings.
void PrintTo(const SmoothCase& c, std::ostream* os) {
    *os << c.name;
}

class SmoothingTable : public SnakeFixture, public ::testing::WithParamInterface<SmoothCase> {};

TEST_P(SmoothingTable, CutsOnlyRealCorners) {
    const SmoothCase& c = GetParam();
    TangleSnake& snake = Spawn({{1, 1}});
    snake.realWorldPositions = c.points;
    const std::vector<Vec3> smooth = snake.BuildSmoothPositions();
    ASSERT_EQ(smooth.size(), c.expected.size());
    for (size_t i = 0; i < smooth.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectNear(smooth[i], c.expected[i]);
    }
    EXPECT_EQ(snake.realWorldPositions, c.points) << "the drawn points stay as they were";
}

constexpr float CUT = 0.2f * CELL;  // 0.0675

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothingTable,
    ::testing::Values(
        SmoothCase{"TwoPointsUnsmoothed", {{0, 0, 0}, {CELL, 0, 0}}, {{0, 0, 0}, {CELL, 0, 0}}},
        SmoothCase{"StraightKeepsEveryPoint",
                   {{0, 0, 0}, {CELL, 0, 0}, {2 * CELL, 0, 0}, {3 * CELL, 0, 0}},
                   {{0, 0, 0}, {CELL, 0, 0}, {2 * CELL, 0, 0}, {3 * CELL, 0, 0}}},
        // Three cells in an L: the corner becomes two points a fifth of a cell from it.
        SmoothCase{"LCornerCutByAFifthOfACell",
                   {{0, 0, 0}, {CELL, 0, 0}, {CELL, 0, CELL}},
                   {{0, 0, 0}, {CELL - CUT, 0, 0}, {CELL, 0, CUT}, {CELL, 0, CELL}}},
        // Links of 0.05 and 0.1: the cut is 0.4 of the shorter one, 0.02.
        SmoothCase{"ShortLinksCutByTwoFifthsOfTheShorter",
                   {{0, 0, 0}, {0.05f, 0, 0}, {0.05f, 0, 0.1f}},
                   {{0, 0, 0}, {0.03f, 0, 0}, {0.05f, 0, 0.02f}, {0.05f, 0, 0.1f}}},
        SmoothCase{"CoincidingPointsPassThrough",
                   {{0, 0, 0}, {0.0005f, 0, 0}, {0.0005f, 0, CELL}},
                   {{0, 0, 0}, {0.0005f, 0, 0}, {0.0005f, 0, CELL}}},
        // A turn of about 10 degrees has a cosine above 0.95.
        SmoothCase{"ShallowTurnKept",
                   {{0, 0, 0}, {CELL, 0, 0}, {2 * CELL, 0, 0.0595f}},
                   {{0, 0, 0}, {CELL, 0, 0}, {2 * CELL, 0, 0.0595f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnakeFixture, BodyAndShadowStripsFollowTheSmoothedPoints) {
    TangleSnake& snake = Spawn({{2, 2}, {3, 2}, {3, 3}});
    const Engine::LineStrip* body = snake.lineStrip.Get();
    const Engine::LineStrip* shadow = snake.shadowRenderer.Get();
    ASSERT_TRUE(body && shadow);
    EXPECT_EQ(shadow->gameObject().name, "Shadow");
    EXPECT_EQ(body->sortingOrder, 5);
    EXPECT_EQ(shadow->sortingOrder, 4);
    EXPECT_FLOAT_EQ(body->startWidth, 0.75f * CELL);
    EXPECT_FLOAT_EQ(shadow->endWidth, 0.8f * CELL);
    EXPECT_EQ(body->startColor, snake.snakeColor);
    EXPECT_EQ(shadow->startColor, Engine::Color(0, 0, 0, 0.45f));
    ASSERT_TRUE(body->material && body->material->mainTexture);
    EXPECT_EQ(body->material->mainTexture->height(), 32);

    // Drawn on the first frame, right after Init: one corner, so four points.
    const std::vector<Vec3> smooth = snake.BuildSmoothPositions();
    ASSERT_EQ(smooth.size(), 4u);
    EXPECT_EQ(body->points, smooth);
    ASSERT_EQ(shadow->points.size(), smooth.size());
    for (size_t k = 0; k < smooth.size(); ++k) {
        ExpectNear(shadow->points[k],
                   {smooth[k].x + SHADOW_OFFSET.x, 0.004f, smooth[k].z + SHADOW_OFFSET.z});
    }
}

struct LeanCase {
    const char* name;
    bool right, left, up, down;     // block flags
    Vec2 expectedMin, expectedMax;  // lean range from the cell centre, x and z
};

// Cases print as their names in test listings.
void PrintTo(const LeanCase& c, std::ostream* os) {
    *os << c.name;
}

class LeanTable : public SnakeFixture, public ::testing::WithParamInterface<LeanCase> {};

TEST_P(LeanTable, HeldEndLeansHalfACellOpenAndThreeTwentiethsBlocked) {
    const LeanCase& c = GetParam();
    TangleSnake& snake = Spawn({{3, 4}});
    const Vec3 centre = Centre({3, 4});
    snake.dragBlockRight = c.right;
    snake.dragBlockLeft = c.left;
    snake.dragBlockUp = c.up;
    snake.dragBlockDown = c.down;
    // Pointer two cells off in each diagonal: the lean stops at the bounds.
    const Vec2 corners[] = {{2, 2}, {-2, 2}, {2, -2}, {-2, -2}};
    for (Vec2 corner : corners) {
        Hold(true, centre + Vec3(corner.x * CELL, 0, corner.y * CELL));
        Frames(1);
        const Vec3 drawn = snake.realWorldPositions[0];
        const Vec2 expected(corner.x > 0 ? c.expectedMax.x : c.expectedMin.x,
                            corner.y > 0 ? c.expectedMax.y : c.expectedMin.y);
        EXPECT_NEAR(drawn.x - centre.x, expected.x, 1e-5f) << corner.x << "," << corner.y;
        EXPECT_NEAR(drawn.z - centre.z, expected.y, 1e-5f) << corner.x << "," << corner.y;
        EXPECT_FLOAT_EQ(drawn.y, 0.045f);
    }
}

constexpr float OPEN = HALF;
constexpr float BLOCKED = 0.3f * HALF;  // 0.15 of a cell

INSTANTIATE_TEST_SUITE_P(
    Cases, LeanTable,
    ::testing::Values(
        LeanCase{"AllOpen", false, false, false, false, {-OPEN, -OPEN}, {OPEN, OPEN}},
        LeanCase{"AllBlocked", true, true, true, true, {-BLOCKED, -BLOCKED}, {BLOCKED, BLOCKED}},
        LeanCase{"RightBlocked", true, false, false, false, {-OPEN, -OPEN}, {BLOCKED, OPEN}},
        LeanCase{"LeftBlocked", false, true, false, false, {-BLOCKED, -OPEN}, {OPEN, OPEN}},
        LeanCase{"UpBlocked", false, false, true, false, {-OPEN, -OPEN}, {OPEN, BLOCKED}},
        LeanCase{"DownBlocked", false, false, false, true, {-OPEN, -BLOCKED}, {OPEN, OPEN}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnakeFixture, ReleaseSnapsEveryPointBackInTheSameFrame) {
    TangleSnake& snake = Spawn({{3, 4}, {3, 5}, {3, 6}, {4, 6}});
    Hold(true, Centre({3, 4}) + Vec3(0.4f * CELL, 0, 0.4f * CELL));
    Frames(20);
    ASSERT_GT(glm::distance(snake.realWorldPositions[0], Centre({3, 4})), 0.1f * CELL);
    ASSERT_GT(glm::distance(snake.realWorldPositions[1], Centre({3, 5})), 0.01f * CELL);
    ASSERT_NE(snake.dragLookDirX, 0.0f);

    snake.isDragging = false;
    Frames(1);
    for (size_t i = 0; i < snake.segments.size(); ++i)
        EXPECT_EQ(snake.realWorldPositions[i], Centre(snake.segments[i])) << i;
    EXPECT_EQ(snake.dragLookDirX, 0.0f);
    EXPECT_EQ(snake.dragLookDirZ, 0.0f);
    EXPECT_EQ(snake._dragTargetDirX, 0.0f);
    EXPECT_EQ(snake._dragTargetDirZ, 0.0f);
}

TEST_F(SnakeFixture, BodyFollowsThePullAlongItsLinksAndTheFarEndIsDrawnIn) {
    // Vertical, head on top; the head leans half a cell up, away from the body.
    TangleSnake& snake = Spawn({{3, 2}, {3, 3}, {3, 4}, {3, 5}});
    Hold(true, Centre({3, 2}) + Vec3(0, 0, CELL));
    Frames(240);  // long enough for every ease to settle
    const auto& p = snake.realWorldPositions;
    EXPECT_NEAR(p[0].z - Centre({3, 2}).z, HALF, 1e-5f);
    EXPECT_NEAR(p[1].z - Centre({3, 3}).z, 0.85f * HALF, 1e-4f) << "first follower: 0.85";
    EXPECT_NEAR(p[2].z - Centre({3, 4}).z, 0.55f * 0.85f * HALF, 1e-4f) << "then 0.55 each";
    // The far end is pulled by two eases: its link (0.55 of the one before) and the draw-in
    // of a quarter cell for a full lean; it settles between the two.
    const float farShift = p[3].z - Centre({3, 5}).z;
    EXPECT_GT(farShift, 0.55f * 0.55f * 0.85f * HALF);
    EXPECT_LT(farShift, 0.5f * HALF);
    for (const Vec3& point : p)
        EXPECT_NEAR(point.x, Centre({3, 2}).x, 1e-6f) << "no sideways pull on a straight body";
    EXPECT_NEAR(snake.dragLookDirX, 0.0f, 1e-5f);
    EXPECT_NEAR(snake.dragLookDirZ, 1.0f, 1e-5f);
}

TEST_F(SnakeFixture, PointingStraightBackIntoTheBodyKeepsTheLookTarget) {
    TangleSnake& snake = Spawn({{3, 2}, {3, 3}, {3, 4}});
    Hold(true, Centre({3, 2}) + Vec3(CELL, 0, 0));
    Frames(1);
    ASSERT_FLOAT_EQ(snake._dragTargetDirX, 1.0f);
    ASSERT_FLOAT_EQ(snake._dragTargetDirZ, 0.0f);
    // Straight down, into the body: the backwards part is removed and nothing is left.
    snake.dragWorldPos = Centre({3, 2}) - Vec3(0, 0, CELL);
    Frames(5);
    EXPECT_FLOAT_EQ(snake._dragTargetDirX, 1.0f);
    EXPECT_FLOAT_EQ(snake._dragTargetDirZ, 0.0f);
    // Down and to the left: only the sideways part remains.
    snake.dragWorldPos = Centre({3, 2}) + Vec3(-CELL, 0, -CELL);
    Frames(1);
    EXPECT_FLOAT_EQ(snake._dragTargetDirX, -1.0f);
    EXPECT_NEAR(snake._dragTargetDirZ, 0.0f, 1e-6f);
}

TEST_F(SnakeFixture, HeldTailEndLeansWhileTheHeadIsDrawnIn) {
    TangleSnake& snake = Spawn({{3, 2}, {3, 3}, {3, 4}});
    Hold(false, Centre({3, 4}) - Vec3(0, 0, CELL));  // pulled down, away from the body
    Frames(240);
    EXPECT_NEAR(snake.realWorldPositions[2].z - Centre({3, 4}).z, -HALF, 1e-5f);
    EXPECT_LT(snake.realWorldPositions[0].z, Centre({3, 2}).z) << "the head comes in";
}

TEST_F(SnakeFixture, OneSegmentSnakeOnlyMovesItsPoint) {
    TangleSnake& snake = Spawn({{3, 4}});
    Hold(true, Centre({3, 4}) + Vec3(0.2f * CELL, 0, -0.1f * CELL));
    Frames(3);
    ASSERT_EQ(snake.realWorldPositions.size(), 1u);
    ExpectNear(snake.realWorldPositions[0], Centre({3, 4}) + Vec3(0.2f * CELL, 0, -0.1f * CELL));
    EXPECT_EQ(snake.lineStrip->points.size(), 1u);
}

TEST_F(SnakeFixture, ModelMovesShowAtOnceWhenNotHeld) {
    TangleSnake& snake = Spawn({{3, 4}, {3, 5}, {3, 6}});
    snake.PullHeadForward({4, 4});
    Frames(1);
    EXPECT_EQ(snake.realWorldPositions,
              (std::vector<Vec3>{Centre({4, 4}), Centre({3, 4}), Centre({3, 5})}));
    EXPECT_EQ(snake.lineStrip->points.size(), 4u) << "the new corner is rounded";
}

TEST_F(SnakeFixture, PickHighlightPulsesTheBodyAndRestoresItsColour) {
    const Engine::Color color(0.2f, 0.6f, 1.0f, 1.0f);
    TangleSnake& snake = Spawn({{3, 4}, {3, 5}}, true, color);
    snake.autoSolveHighlighted = true;
    Frames(1, 0.1f);  // phase 0.25: t = 0.3 (sin + 1) = 0.6, the brightest
    const Engine::Color brightest = color + (Engine::Color(1, 1, 1, 0.6f) - color) * 0.6f;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(snake.lineStrip->startColor[i], brightest[i], 1e-5f);
        EXPECT_NEAR(snake.lineStrip->endColor[i], brightest[i], 1e-5f);
    }
    snake.autoSolveHighlighted = false;
    Frames(1);
    EXPECT_EQ(snake.lineStrip->startColor, color);
    EXPECT_EQ(snake.highlightPhase, 0.0f);
}

TEST_F(SnakeFixture, SteadyFramesDrawWithoutHeapAllocations) {
    TangleSnake& snake = Spawn({{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {2, 4}});
    Frames(30);
    StartCountingAllocations();
    Frames(600);  // resting: ten seconds of blinks, glances and tongue flicks
    EXPECT_EQ(StopCountingAllocations(), 0);

    Hold(true, Centre({1, 1}) + Vec3(-0.3f * CELL, 0, 0.2f * CELL));
    Frames(30);
    StartCountingAllocations();
    Frames(120);
    snake.dragWorldPos = Centre({1, 1}) + Vec3(-0.1f * CELL, 0, 0.4f * CELL);
    Frames(120);
    EXPECT_EQ(StopCountingAllocations(), 0);
}

}  // namespace
}  // namespace VisualsTest
