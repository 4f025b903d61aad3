// The solver: shortest lengths on small boards that each pin one movement rule, the state
// cap, soundness of the move lists it returns, and its position keys.
#include <gtest/gtest.h>

#include "game/LevelData.h"
#include "tests/levels/RuleFixtures.h"
#include "tests/levels/ShippedLevels.h"
#include "tools/levelcheck/LevelSolver.h"

namespace {

using namespace Brisklane::LevelTools;
using Brisklane::LevelData;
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
        SolverOptions options;
        options.useDistanceBound = bound;
        const SolveResult result = SolveLevel(level, options);
        EXPECT_EQ(result.status, c.status) << c.why;
        if (c.status == SolveStatus::Solved) {
            EXPECT_EQ(result.moves.size(), c.moves) << c.why;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, SolverCases, ::testing::ValuesIn(SOLVER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Each returned move must be one the position allows, and the last must win.
void ExpectSoundSolution(const LevelData& level, const std::vector<SolverMove>& moves) {
    BoardModel model(level);
    std::vector<SolverMove> legal;
    for (const SolverMove& move : moves) {
        model.LegalMoves(legal);
        const bool allowed = std::any_of(legal.begin(), legal.end(), [&](const SolverMove& m) {
            return m.snake == move.snake && m.end == move.end && m.from == move.from &&
                   m.to == move.to && m.entersHole == move.entersHole;
        });
        ASSERT_TRUE(allowed) << DescribeMove(level, move);
        model.Apply(move);
    }
    EXPECT_TRUE(model.Won());
}

TEST(LevelSolver, ShippedLevelsHaveSoundSolutionsOfTheBreadthFirstLength) {
    for (const std::string& name : LevelTests::ShippedLevelNames()) {
        const auto text =
            LevelTests::ReadFileText(LevelTests::ShippedLevelsFolder() / (name + ".json"));
        const LevelData level = Level(text);
        const SolveResult guided = SolveLevel(level);
        ASSERT_EQ(guided.status, SolveStatus::Solved) << name;
        ExpectSoundSolution(level, guided.moves);
        SolverOptions plain;
        plain.useDistanceBound = false;
        plain.maxStates = 300'000;  // enough for the smaller levels; larger ones are skipped
        const SolveResult breadthFirst = SolveLevel(level, plain);
        if (breadthFirst.status == SolveStatus::GaveUp) continue;  // too big for plain search
        EXPECT_EQ(guided.moves.size(), breadthFirst.moves.size()) << name;
        EXPECT_LE(guided.statesExplored, breadthFirst.statesExplored) << name;
    }
}

TEST(LevelSolver, GivesUpAtTheStateCap) {
    const LevelData level = Level(
        R"({"cols":6,"rows":6,"holes":[{"colorKey":"red","position":{"x":5,"y":5}}],
            "snakes":[{"colorKey":"red","segments":[{"x":0,"y":0},{"x":0,"y":1},{"x":0,"y":2}]},
                      {"colorKey":"pink","segments":[{"x":3,"y":3}]}]})");
    SolverOptions options;
    options.maxStates = 50;
    const SolveResult result = SolveLevel(level, options);
    EXPECT_EQ(result.status, SolveStatus::GaveUp);
    EXPECT_EQ(result.statesExplored, 50u);
}

TEST(BoardModel, KeysRoundTripOnSmallAndLargeGrids) {
    for (int size : {4, 20}) {  // 16 cells fit one byte per cell, 400 need two
        const std::string n = std::to_string(size - 1);
        const LevelData level =
            Level(R"({"cols":)" + std::to_string(size) + R"(,"rows":)" + std::to_string(size) +
                  R"(,"holes":[{"colorKey":"red","position":{"x":0,"y":0}}],
               "snakes":[{"colorKey":"red","segments":[{"x":1,"y":0},{"x":1,"y":1}]},
                         {"colorKey":"red","segments":[{"x":)" +
                  n + R"(,"y":)" + n + R"(}]}]})");
        BoardModel model(level);
        std::vector<SolverMove> legal;
        model.LegalMoves(legal);
        const auto entry = std::find_if(legal.begin(), legal.end(),
                                        [](const SolverMove& m) { return m.entersHole; });
        ASSERT_NE(entry, legal.end());
        model.Apply(*entry);
        std::vector<uint8_t> key;
        model.Encode(key);
        BoardModel decoded(level);
        decoded.Decode(key.data());
        ASSERT_EQ(decoded.snakes().size(), 2u);
        EXPECT_TRUE(decoded.snakes()[0].inHole);
        EXPECT_FALSE(decoded.snakes()[1].inHole);
        EXPECT_EQ(decoded.snakes()[1].segments, model.snakes()[1].segments) << size;
    }
}

}  // namespace
