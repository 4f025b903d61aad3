// The snake body model: the four moves with their two history stacks, stepping back along
// the path, and segments dropping into a hole.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Random.h"
#include "game/TangleHopGame.h"
#include "game/TangleSnake.h"

namespace {

using Brisklane::TangleHopGame;
using Brisklane::TangleSnake;
using Engine::Cell;
using Engine::Vec3;
using Cells = std::vector<Cell>;

// The tests read and set the snake's public lists directly. In segments the head is at the front
// and the tail at the back; both history lists have their newest entry at the back.
class TangleSnakeTest : public ::testing::Test {
protected:
    // The board size only fixes where cells lie in the world. The moves do not check cells against
    // it, so some tests place the snake outside the 7 x 10 cells. Calling this again starts the
    // same snake afresh.
    void Init(const Cells& body) {
        snake.Init("red", Engine::Color(1.0f), body, TangleHopGame::CELL_SIZE,
                   TangleHopGame::GridOriginFor(7, 10), true);
    }
    Vec3 World(Cell c) const { return snake.GridToWorld(c); }

    TangleSnake snake;
};

TEST_F(TangleSnakeTest, InitCopiesTheBodyAndPlacesEachSegmentOnItsCell) {
    Cells body{{2, 2}, {2, 3}};
    Init(body);
    body[0] = {9, 9};
    EXPECT_EQ(snake.segments, (Cells{{2, 2}, {2, 3}})) << "the snake keeps its own copy";
    ASSERT_EQ(snake.realWorldPositions.size(), 2u);
    // 7 x 10 board: cell (0, 0) is at (-1.0125, 0.045, 1.51875).
    EXPECT_NEAR(World({0, 0}).x, -1.0125f, 1e-6f);
    EXPECT_NEAR(World({0, 0}).z, 1.51875f, 1e-6f);
    EXPECT_NEAR(snake.realWorldPositions[1].x, -1.0125f + 2 * 0.3375f, 1e-6f);
    EXPECT_NEAR(snake.realWorldPositions[1].y, 0.045f, 1e-6f);
    // A larger cell y means a smaller world z. Cell (2, 3) therefore lies at z 1.51875 - 1.0125 =
    // 0.50625.
    EXPECT_NEAR(snake.realWorldPositions[1].z, 1.51875f - 3 * 0.3375f, 1e-6f);
}

TEST_F(TangleSnakeTest, HeadMoveAndStepsBackFollowTheHistory) {
    Init({{2, 2}, {2, 3}, {2, 4}});
    snake.PullHeadForward({2, 1});
    EXPECT_EQ(snake.segments, (Cells{{2, 1}, {2, 2}, {2, 3}}));
    // The cell that the tail has just left goes on the tail history. Stepping back takes it off
    // again and puts the cell the head leaves on the head history.
    EXPECT_EQ(snake.tailHistory, (Cells{{2, 4}}));
    EXPECT_TRUE(snake.headHistory.empty());

    EXPECT_TRUE(snake.PushHeadBackward());
    EXPECT_EQ(snake.segments, (Cells{{2, 2}, {2, 3}, {2, 4}}));
    EXPECT_TRUE(snake.tailHistory.empty());
    EXPECT_EQ(snake.headHistory, (Cells{{2, 1}}));

    EXPECT_FALSE(snake.PushHeadBackward()) << "no history left on the tail side";
    EXPECT_EQ(snake.segments, (Cells{{2, 2}, {2, 3}, {2, 4}}));
    EXPECT_EQ(snake.headHistory, (Cells{{2, 1}}));

    EXPECT_TRUE(snake.PushTailForward());
    EXPECT_EQ(snake.segments, (Cells{{2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(snake.tailHistory, (Cells{{2, 4}}));
    EXPECT_TRUE(snake.headHistory.empty());
}

TEST_F(TangleSnakeTest, ThreeMovesAndThreeStepsBackRestoreTheBody) {
    const Cells start{{3, 3}, {3, 4}, {3, 5}, {3, 6}};
    Init(start);
    // This pair of moves leaves the body where it began but puts (4, 6) on the tail history. The
    // later steps back must stop above that older entry.
    snake.PullTailBackward({4, 6});  // some tail history first
    snake.PushTailForward();
    const Cells tailHistoryBefore = snake.tailHistory;
    ASSERT_EQ(snake.segments, start);

    snake.PullHeadForward({3, 2});
    snake.PullHeadForward({2, 2});
    snake.PullHeadForward({2, 1});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(snake.PushHeadBackward());

    EXPECT_EQ(snake.segments, start);
    EXPECT_EQ(snake.tailHistory, tailHistoryBefore);
    // Stepping back left (2, 1) first and (3, 2) last, so the cell next to the head is on top, at
    // the back of the list.
    EXPECT_EQ(snake.headHistory, (Cells{{2, 1}, {2, 2}, {3, 2}}));
}

TEST_F(TangleSnakeTest, AHeadMoveForgetsWhereTheHeadHasBeen) {
    Init({{3, 3}, {3, 4}, {3, 5}});
    snake.PullTailBackward({3, 6});
    snake.PullTailBackward({3, 7});
    EXPECT_EQ(snake.headHistory, (Cells{{3, 3}, {3, 4}}));
    // After two tail moves the body is (3, 5), (3, 6), (3, 7), and the remembered (3, 4) adjoins
    // the head. With the head at (4, 5) it no longer does, so keeping that history would let the
    // body jump.
    snake.PullHeadForward({4, 5});
    EXPECT_TRUE(snake.headHistory.empty());
    EXPECT_FALSE(snake.PushTailForward()) << "the tail cannot step back into the head's cells";
    EXPECT_EQ(snake.segments, (Cells{{4, 5}, {3, 5}, {3, 6}}));
}

// Head and tail are the same cell here, so the move must both add and remove without leaving the
// body empty or two long.
TEST_F(TangleSnakeTest, AOneSegmentSnakeMovesAndStepsBack) {
    Init({{1, 1}});
    snake.PullHeadForward({1, 0});
    EXPECT_EQ(snake.segments, (Cells{{1, 0}}));
    EXPECT_EQ(snake.tailHistory, (Cells{{1, 1}}));
    ASSERT_TRUE(snake.PushHeadBackward());
    EXPECT_EQ(snake.segments, (Cells{{1, 1}}));
    EXPECT_EQ(snake.headHistory, (Cells{{1, 0}}));
    EXPECT_EQ(snake.realWorldPositions.size(), 1u);
}

TEST_F(TangleSnakeTest, DrawnPointsShiftOnlyWhileTheSnakeIsNotHeld) {
    Init({{2, 2}, {2, 3}, {2, 4}});
    const auto before = snake.realWorldPositions;
    snake.isDragging = true;
    snake.PullHeadForward({2, 1});
    EXPECT_EQ(snake.realWorldPositions, before) << "while held, the drawing moves them itself";

    snake.isDragging = false;
    // The points trail one step behind the body. The old list b0, b1, b2 becomes b0, b0, b1,
    // although the head is by now two cells further on.
    snake.PullHeadForward({2, 0});
    ASSERT_EQ(snake.realWorldPositions.size(), 3u);
    EXPECT_EQ(snake.realWorldPositions[0], before[0]) << "the old head point is repeated";
    EXPECT_EQ(snake.realWorldPositions[1], before[0]);
    EXPECT_EQ(snake.realWorldPositions[2], before[1]);

    // Now the first point is dropped and the last one repeated: b0, b0, b1 becomes b0, b1, b1.
    snake.PullTailBackward({2, 3});
    EXPECT_EQ(snake.realWorldPositions[2], before[1]) << "the old tail point is repeated";
    EXPECT_EQ(snake.realWorldPositions[1], before[1]);

    Init({{5, 5}});
    const Vec3 only = snake.realWorldPositions[0];
    snake.PullHeadForward({5, 4});
    EXPECT_EQ(snake.realWorldPositions, std::vector<Vec3>{only});
}

TEST_F(TangleSnakeTest, StepsBackRebuildDrawnPointsWhenThereAreNone) {
    Init({{2, 2}, {2, 3}});
    snake.PullHeadForward({2, 1});
    snake.realWorldPositions.clear();
    ASSERT_TRUE(snake.PushHeadBackward());
    // One point is added, at the cell the tail has returned to. The list is not filled up to the
    // two segments of the body.
    EXPECT_EQ(snake.realWorldPositions, std::vector<Vec3>{World({2, 3})});
}

// After any sequence of moves, the head history (bottom to top), the body (head to tail) and
// the tail history (top to bottom) form one chain of neighbouring cells.
TEST_F(TangleSnakeTest, MovesKeepOnePathOfNeighbouringCells) {
    // A fixed seed makes the moves repeatable, so the move number in a failure message can be
    // reached again.
    Engine::Random random(11);
    Init({{10, 10}, {10, 11}, {10, 12}, {11, 12}});
    const Cell steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int move = 0; move < 2000; ++move) {
        // The result is used as an index into four steps, so the upper bound of Range has to be
        // exclusive.
        const Cell step = steps[random.Range(0, 4)];
        switch (random.Range(0, 4)) {
            case 0:
                snake.PullHeadForward(snake.segments.front() + step);
                break;
            case 1:
                snake.PullTailBackward(snake.segments.back() + step);
                break;
            case 2:
                // The result is ignored, here and for the other step back, because an empty
                // history is an ordinary outcome that leaves the snake as it was.
                snake.PushHeadBackward();
                break;
            default:
                snake.PushTailForward();
                break;
        }
        Cells chain(snake.headHistory.begin(), snake.headHistory.end());
        chain.insert(chain.end(), snake.segments.begin(), snake.segments.end());
        // Inserted in reverse, because the newest entry of the tail history is the one next to the
        // tail.
        chain.insert(chain.end(), snake.tailHistory.rbegin(), snake.tailHistory.rend());
        for (size_t i = 1; i < chain.size(); ++i) {
            const Cell d = chain[i] - chain[i - 1];
            // The distances in x and y must add up to exactly 1, which rules out diagonal links,
            // gaps and a cell repeated in a row. The chain may still cross itself, since the
            // random moves do not avoid the body.
            ASSERT_EQ(std::abs(d.x) + std::abs(d.y), 1) << "move " << move << ", link " << i;
        }
        ASSERT_EQ(snake.segments.size(), 4u);
        ASSERT_EQ(snake.realWorldPositions.size(), 4u);
    }
}

struct HoleDropCase {
    const char* from;
    // The body left after a single drop from the three cells (1, 1), (1, 2), (1, 3).
    Cells after;
};

void PrintTo(const HoleDropCase& c, std::ostream* os) {
    *os << "from " << c.from;
}

class HoleDropTest : public TangleSnakeTest, public ::testing::WithParamInterface<HoleDropCase> {};

// A snake entering by its head loses (1, 3) at the tail, and one entering by its tail loses (1, 1)
// at the head. The end at the hole stays in place while the body shortens towards it.
TEST_P(HoleDropTest, DropsTheSegmentFarthestFromTheHole) {
    Init({{1, 1}, {1, 2}, {1, 3}});
    snake.enteringHoleFrom = GetParam().from;
    snake.RemoveSegmentForHole();
    EXPECT_EQ(snake.segments, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Ends, HoleDropTest,
                         ::testing::Values(HoleDropCase{"head", {{1, 1}, {1, 2}}},
                                           HoleDropCase{"tail", {{1, 2}, {1, 3}}}));

TEST_F(TangleSnakeTest, DroppingFromAnEmptyBodyDoesNothing) {
    Init({{1, 1}});
    snake.enteringHoleFrom = "head";
    snake.RemoveSegmentForHole();
    // The first call has removed the one segment, so this one meets an empty body and must return
    // without touching it.
    snake.RemoveSegmentForHole();
    EXPECT_TRUE(snake.segments.empty());
}

}  // namespace
