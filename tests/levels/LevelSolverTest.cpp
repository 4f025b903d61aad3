// The solver: shortest lengths on small boards that each pin one movement rule, the state
// cap, soundness of the move lists it returns, and its position keys.
#include <gtest/gtest.h>

#include "game/LevelData.h"
#include "game/solver/Solver.h"
#include "tests/levels/RuleFixtures.h"
#include "tests/levels/ShippedLevels.h"

namespace {

using namespace Brisklane;
using LevelTests::SOLVER_CASES;
using LevelTests::SolverCase;

LevelData Level(const std::string& json) {
    std::string error;
    auto level = Brisklane::ParseLevel(json, &error);
    EXPECT_TRUE(level) << error;
    return level ? *level : LevelData{};
}

class SolverCases : public ::testing::TestWithParam<SolverCase> {};

TEST_P(SolverCases, FindsTheShortestSolutionOrNone) {
    const SolverCase& c = GetParam();
    const LevelData level = Level(c.level);
    for (bool bound : {true, false}) {
        SolverLimits limits;
        limits.guided = bound;
        const SolverResult result = SolvePosition(PositionFromLevel(level), limits);
        EXPECT_EQ(result.status, c.status) << c.why;
        if (c.status == SolveStatus::Solved) {
            EXPECT_EQ(result.moves.size(), c.moves) << c.why;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, SolverCases, ::testing::ValuesIn(SOLVER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Each returned move must be one the position allows, and the last must win.
void ExpectSoundSolution(const SolverPosition& start, const std::vector<SolverMove>& moves) {
    SolverBoard board(start);
    std::vector<SolverMove> legal;
    for (const SolverMove& move : moves) {
        board.LegalMoves(legal);
        const bool allowed = std::any_of(legal.begin(), legal.end(), [&](const SolverMove& m) {
            return m.snake == move.snake && m.end == move.end && m.from == move.from &&
                   m.to == move.to && m.stepBack == move.stepBack &&
                   m.entersHole == move.entersHole;
        });
        ASSERT_TRUE(allowed) << DescribeMove(board.position(), move);
        board.Apply(move);
    }
    EXPECT_TRUE(board.Won());
}

TEST(LevelSolver, ShippedLevelsHaveSoundSolutionsOfTheBreadthFirstLength) {
    for (const std::string& name : LevelTests::ShippedLevelNames()) {
        const auto text =
            LevelTests::ReadFileText(LevelTests::ShippedLevelsFolder() / (name + ".json"));
        const SolverPosition start = PositionFromLevel(Level(text));
        const SolverResult guided = SolvePosition(start);
        ASSERT_EQ(guided.status, SolveStatus::Solved) << name;
        ExpectSoundSolution(start, guided.moves);
        SolverLimits plain;
        plain.guided = false;
        plain.maxStates = 30'000;  // enough for the smaller levels; larger ones are skipped
        const SolverResult breadthFirst = SolvePosition(start, plain);
        if (breadthFirst.status == SolveStatus::Unknown) continue;  // too big for plain search
        EXPECT_EQ(guided.moves.size(), breadthFirst.moves.size()) << name;
        EXPECT_LE(guided.statesSearched, breadthFirst.statesSearched) << name;
    }
}

TEST(LevelSolver, AnswersUnknownAtTheStateCap) {
    const LevelData level = Level(
        R"({"cols":6,"rows":6,
            "snakes":[{"colorKey":"red","segments":[{"x":0,"y":0},{"x":0,"y":1},{"x":0,"y":2}]},
                      {"colorKey":"pink","segments":[{"x":3,"y":3}]}],
            "holes":[{"colorKey":"red","position":{"x":5,"y":5}},
                     {"colorKey":"pink","position":{"x":0,"y":5}}]})");
    SolverLimits limits;
    limits.maxStates = 5;  // the shortest solution alone passes 10 positions
    const SolverResult result = SolvePosition(PositionFromLevel(level), limits);
    EXPECT_EQ(result.status, SolveStatus::Unknown);
    EXPECT_TRUE(result.moves.empty());
    // The cap is checked before each expansion, which adds at most 8 positions per snake.
    EXPECT_GE(result.statesSearched, 5u);
    EXPECT_LT(result.statesSearched, 5u + 16u);
}

// Cells are packed in as few bits as the grid needs: 16 cells take 5 bits, 400 take 9.
TEST(LevelSolver, SolvesOnSmallAndLargeGrids) {
    for (int size : {4, 20}) {
        const std::string n = std::to_string(size - 1);
        const LevelData level =
            Level(R"({"cols":)" + std::to_string(size) + R"(,"rows":)" + std::to_string(size) +
                  R"(,"holes":[{"colorKey":"red","position":{"x":0,"y":0}}],
               "snakes":[{"colorKey":"red","segments":[{"x":1,"y":0},{"x":1,"y":1}]},
                         {"colorKey":"red","segments":[{"x":)" +
                  n + R"(,"y":)" + n + R"(}]}]})");
        const SolverResult result = SolvePosition(PositionFromLevel(level));
        ASSERT_EQ(result.status, SolveStatus::Solved) << size;
        EXPECT_EQ(result.moves.size(), static_cast<size_t>(1 + 2 * (size - 1))) << size;
        ExpectSoundSolution(PositionFromLevel(level), result.moves);
    }
}

// The corridor and bay of LockedSnakeBacksOutOfTheBay, the blue snake gone and the red one
// driven into the bay: only its trail lets it out again.
SolverPosition RedInTheBay(std::vector<Cell> tailHistory) {
    SolverPosition p;
    p.cols = 5;
    p.rows = 3;
    p.walls = {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}, {3, 1}, {4, 1}};
    p.holes = {{"red", {4, 2}}, {"blue", {0, 2}}};
    SolverSnake red;
    red.colorKey = "red";
    red.canMoveByTail = false;
    red.segments = {{2, 0}, {2, 1}};
    red.tailHistory = std::move(tailHistory);
    SolverSnake blue;
    blue.colorKey = "blue";
    blue.gone = true;
    p.snakes = {red, blue};
    return p;
}

TEST(LevelSolver, ALockedSnakesTrailDecidesWhetherItCanLeave) {
    const SolverResult withTrail = SolvePosition(RedInTheBay({{0, 2}, {1, 2}, {2, 2}}));
    ASSERT_EQ(withTrail.status, SolveStatus::Solved);
    EXPECT_EQ(withTrail.moves.size(), 4u);  // two steps back, two forward into the hole
    EXPECT_TRUE(withTrail.moves[0].stepBack);
    ExpectSoundSolution(RedInTheBay({{0, 2}, {1, 2}, {2, 2}}), withTrail.moves);
    // One cell of trail gets the body back to the corridor, facing the wall below.
    EXPECT_EQ(SolvePosition(RedInTheBay({{2, 2}})).status, SolveStatus::None);
    EXPECT_EQ(SolvePosition(RedInTheBay({})).status, SolveStatus::None);
}

TEST(SolverBoard, AStepBackNeedsTheCellTheOtherEndLeftToBeFree) {
    SolverPosition p = RedInTheBay({{0, 2}, {1, 2}, {2, 2}});
    std::vector<SolverMove> legal;
    SolverBoard free(p);
    free.LegalMoves(legal);
    ASSERT_EQ(legal.size(), 1u);
    EXPECT_TRUE(legal[0].stepBack);
    EXPECT_EQ(legal[0].to, Cell(2, 1));
    free.Apply(legal[0]);
    EXPECT_EQ(free.position().snakes[0].segments, (std::vector<Cell>{{2, 1}, {2, 2}}));
    EXPECT_EQ(free.position().snakes[0].tailHistory, (std::vector<Cell>{{0, 2}, {1, 2}}));
    EXPECT_EQ(free.position().snakes[0].headHistory, (std::vector<Cell>{{2, 0}}));

    p.snakes[1].gone = false;  // blue waits on the cell the red tail end would retake
    p.snakes[1].segments = {{2, 2}};
    SolverBoard blocked(p);
    blocked.LegalMoves(legal);
    EXPECT_TRUE(
        std::none_of(legal.begin(), legal.end(), [](const SolverMove& m) { return m.snake == 0; }));
}

TEST(LevelSolver, AMoveLimitProvesEveryWayLonger) {
    for (const LevelTests::SolverCase& c : SOLVER_CASES) {
        if (c.status != SolveStatus::Solved || c.moves == 0) continue;
        const SolverPosition start = PositionFromLevel(Level(c.level));
        SolverLimits limits;
        limits.maxMoves = c.moves;
        const SolverResult enough = SolvePosition(start, limits);
        EXPECT_EQ(enough.status, SolveStatus::Solved) << c.why;
        EXPECT_EQ(enough.moves.size(), c.moves) << c.why;
        limits.maxMoves = c.moves - 1;
        EXPECT_EQ(SolvePosition(start, limits).status, SolveStatus::Longer) << c.why;
    }
    // A level that cannot be won at all stays a proof of none under a limit too.
    SolverLimits limits;
    limits.maxMoves = 3;
    EXPECT_EQ(SolvePosition(RedInTheBay({}), limits).status, SolveStatus::None);
}

}  // namespace
