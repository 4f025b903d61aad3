// The solver: shortest lengths on small boards that each pin one movement rule, the state
// cap, soundness of the move lists it returns, and its position keys.
#include <gtest/gtest.h>

#include "game/LevelData.h"
#include "tests/levels/ShippedLevels.h"
#include "tools/levelcheck/LevelSolver.h"

namespace {

using namespace Brisklane::LevelTools;
using Brisklane::LevelData;

LevelData Level(const std::string& json) {
    std::string error;
    auto level = Brisklane::ParseLevel(json, &error);
    EXPECT_TRUE(level) << error;
    return level ? *level : LevelData{};
}

struct SolverCase {
    const char* name;
    const char* why;
    const char* level;
    SolveStatus status;
    size_t moves;  // shortest length when solved
};

const SolverCase SOLVER_CASES[] = {
    {"OneCellSnakeWalksIn", "a one-cell snake walks two cells into its hole",
     R"({"cols":1,"rows":3,"holes":[{"colorKey":"red","position":{"x":0,"y":0}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":2}]}]})",
     SolveStatus::Solved, 2},
    {"TailLeadsWhenHeadIsStuck",
     "the head is stuck against the edge, so the tail end leads into the hole",
     R"({"cols":1,"rows":5,"holes":[{"colorKey":"red","position":{"x":0,"y":4}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":1},{"x":0,"y":2}]}]})",
     SolveStatus::Solved, 2},
    {"LockedTailCannotTurn",
     "the same corridor with the tail locked: a head cannot pass its own body",
     R"({"cols":1,"rows":5,"holes":[{"colorKey":"red","position":{"x":0,"y":4}}],
         "snakes":[{"colorKey":"red","canMoveByTail":false,
                    "segments":[{"x":0,"y":1},{"x":0,"y":2}]}]})",
     SolveStatus::Unsolvable, 0},
    {"HeadClosesOntoOwnTailEnd",
     "a snake filling a 2x2 board closes onto its own tail end, which is its hole",
     R"({"cols":2,"rows":2,"holes":[{"colorKey":"red","position":{"x":0,"y":1}}],
         "snakes":[{"colorKey":"red","canMoveByTail":false,
                    "segments":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1}]}]})",
     SolveStatus::Solved, 1},
    {"StepBackIsNoEntry",
     "a head moving onto the cell behind it steps back, it does not enter the hole there",
     R"({"cols":1,"rows":2,"holes":[{"colorKey":"red","position":{"x":0,"y":1}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":0},{"x":0,"y":1}]}]})",
     SolveStatus::Unsolvable, 0},
    {"CorridorFreedInOrder",
     "the lower snake gets through the corridor only after the upper one has left it",
     R"({"cols":3,"rows":4,"obstacles":[{"x":0,"y":1},{"x":2,"y":1},{"x":0,"y":2},{"x":2,"y":2}],
         "holes":[{"colorKey":"red","position":{"x":1,"y":0}},
                  {"colorKey":"blue","position":{"x":0,"y":0}}],
         "snakes":[{"colorKey":"red","canMoveByTail":false,"segments":[{"x":1,"y":1},{"x":1,"y":2}]},
                   {"colorKey":"blue","canMoveByTail":false,"segments":[{"x":1,"y":3}]}]})",
     SolveStatus::Solved, 5},
    {"OtherColoursHoleDoesNotCapture",
     "a snake passes over another colour's hole without being captured",
     R"({"cols":1,"rows":4,"holes":[{"colorKey":"blue","position":{"x":0,"y":1}},
                                   {"colorKey":"red","position":{"x":0,"y":0}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":2},{"x":0,"y":3}]}]})",
     SolveStatus::Solved, 2},
    {"TwoSnakesShareAHole", "two snakes of one colour both go into the one hole",
     R"({"cols":3,"rows":1,"holes":[{"colorKey":"red","position":{"x":1,"y":0}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":0}]},
                   {"colorKey":"red","segments":[{"x":2,"y":0}]}]})",
     SolveStatus::Solved, 2},
    {"ColourWithoutHole", "a snake whose colour has no hole can never leave",
     R"({"cols":2,"rows":2,"holes":[],"snakes":[{"colorKey":"red","segments":[{"x":0,"y":0}]}]})",
     SolveStatus::Unsolvable, 0},
    {"NoSnakesIsWon", "a board without snakes is won before any move", R"({"cols":2,"rows":2})",
     SolveStatus::Solved, 0},
    {"CellsOffTheGrid", "cells off the grid are not searched",
     R"({"cols":2,"rows":2,"holes":[{"colorKey":"red","position":{"x":0,"y":0}}],
         "snakes":[{"colorKey":"red","segments":[{"x":5,"y":0}]}]})",
     SolveStatus::NotSearched, 0},
};

void PrintTo(const SolverCase& c, std::ostream* os) {
    *os << c.why;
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
