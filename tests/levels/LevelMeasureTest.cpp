// Difficulty measures and grades: counted by hand on a tiny level, the grade's response to each
// measure, and what holds for every rule fixture.
#include <gtest/gtest.h>

#include "game/LevelData.h"
#include "tests/levels/RuleFixtures.h"
#include "tools/levelcheck/LevelMeasure.h"

namespace {

using namespace Brisklane;
using namespace Brisklane::LevelTools;

LevelData Level(const std::string& json) {
    std::string error;
    auto level = ParseLevel(json, &error);
    EXPECT_TRUE(level) << error;
    return level ? *level : LevelData{};
}

LevelMeasure Measure(const LevelData& level) {
    const SolverResult solved = SolvePosition(PositionFromLevel(level));
    EXPECT_EQ(solved.status, SolveStatus::Solved);
    return MeasureLevel(level, solved);
}

TEST(LevelMeasure, CountsTheChoicesOfAOneMoveLevel) {
    // One cell from its hole: stepping in is right, stepping away is wrong but looks wrong too.
    const LevelMeasure m = Measure(Level(R"({"cols":3,"rows":1,
        "holes":[{"colorKey":"red","position":{"x":2,"y":0}}],
        "snakes":[{"colorKey":"red","segments":[{"x":1,"y":0}]}]})"));
    EXPECT_EQ(m.shortest, 1u);
    EXPECT_EQ(m.ownWays, 1u);
    EXPECT_EQ(m.choices, 2u);
    EXPECT_EQ(m.wrongMoves, 1u);
    EXPECT_EQ(m.traps, 0u);
    EXPECT_EQ(m.deadEnds, 0u);
    EXPECT_EQ(m.grade, MIN_GRADE);
}

TEST(LevelMeasure, PassingInACorridorNeedsADetourAndSetsATrap) {
    // Two one-cell snakes pass each other in a corridor with one bay: one of them must step
    // into the bay, off its own way, and some step towards a hole is a wrong one.
    const LevelMeasure m = Measure(Level(R"({"cols":5,"rows":2,
        "obstacles":[{"x":0,"y":1},{"x":1,"y":1},{"x":3,"y":1},{"x":4,"y":1}],
        "holes":[{"colorKey":"red","position":{"x":4,"y":0}},
                 {"colorKey":"blue","position":{"x":0,"y":0}}],
        "snakes":[{"colorKey":"red","segments":[{"x":1,"y":0}]},
                  {"colorKey":"blue","segments":[{"x":3,"y":0}]}]})"));
    EXPECT_EQ(m.shortest, 8u);
    EXPECT_EQ(m.ownWays, 6u);  // the bay and back
    EXPECT_GE(m.traps, 1u);
    EXPECT_LE(m.traps, m.wrongMoves);
}

// Every move can be undone (a forward step by the step back, a step back by a forward step)
// and a capture only frees cells, so a level that can be won never has a dead end.
TEST(LevelMeasure, SolvableFixturesHaveNoDeadEnds) {
    for (const LevelTests::SolverCase& c : LevelTests::SOLVER_CASES) {
        if (c.status != SolveStatus::Solved) continue;
        const LevelMeasure m = Measure(Level(c.level));
        EXPECT_EQ(m.deadEnds, 0u) << c.why;
        EXPECT_EQ(m.unsure, 0u) << c.why;
        EXPECT_LE(m.wrongMoves, m.choices) << c.why;
        EXPECT_LE(m.traps, m.wrongMoves) << c.why;
        EXPECT_EQ(m.shortest, c.moves) << c.why;
    }
}

TEST(LevelGrade, RisesWithEveryMeasureAndStaysInItsRange) {
    LevelMeasure base;
    base.shortest = 20;
    base.ownWays = 18;
    base.states = 500;
    const int grade = GradeOf(base);
    EXPECT_GE(grade, MIN_GRADE);
    struct Harder {
        const char* what;
        void (*change)(LevelMeasure&);
    };
    const Harder HARDER[] = {
        {"more states", [](LevelMeasure& m) { m.states *= 64; }},
        {"more traps", [](LevelMeasure& m) { m.traps += 12; }},
        {"more detours", [](LevelMeasure& m) { m.shortest += 10; }},
        {"a dead end", [](LevelMeasure& m) { m.deadEnds = 1; }},
    };
    for (const Harder& h : HARDER) {
        LevelMeasure m = base;
        h.change(m);
        EXPECT_GT(GradeOf(m), grade) << h.what;
    }
    LevelMeasure extreme = base;
    extreme.states = 1'000'000'000;
    extreme.traps = 500;
    EXPECT_EQ(GradeOf(extreme), MAX_GRADE);
    EXPECT_EQ(GradeName(3), "3 (gentle)");
}

}  // namespace
