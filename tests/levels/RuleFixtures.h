// Small boards that each pin one movement rule, with the solver's verdict on them. The solver
// tests check the verdicts; the replay tests play the solvable ones in the real game.
#pragma once

#include <cstddef>
#include <ostream>

#include "game/solver/Solver.h"

namespace LevelTests {

using Brisklane::SolveStatus;

// One board and its expected verdict. The strings are literals, so copies of a case, such as those
// the parameterised suites hold, stay valid for the whole run.
struct SolverCase {
    // Becomes the test name's suffix and part of the replay's folder name, so it must be unique
    // and hold only characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    const char* why;
    // JSON that goes through ParseLevel and, for solvable cases, is also written unchanged as the
    // replay's level file. It has to parse even when the verdict is None or Invalid:
    // CellsOffTheGrid is turned down by the solver, not by the parser.
    const char* level;
    // Also picks the tests a case takes part in: the solver suite runs them all, while the replay,
    // measure and move limit tests take only Solved ones.
    SolveStatus status;
    // The step into the hole counts: from row 2 to a hole in row 0 is 2 moves. Unsolved cases hold
    // 0, which is not compared. The move limit test skips a solved 0, because it subtracts one and
    // the unsigned value would wrap.
    size_t moves;  // shortest length when solved
};

// The lengths are exact minimums, and the solver must reach them with and without its guided
// search, so changing a wall, hole or segment means counting again. In WallsStopTheTailToo the
// tail end goes from (0,1) by (1,1), (1,2) and (1,3) to (0,3), 4 moves. In CorridorFreedInOrder
// red needs 1 move and blue then 5, by (1,3), (1,2), (1,1) and red's hole (1,0) to (0,0). In
// LockedSnakeBacksOutOfTheBay red takes 3 moves into the bay, blue 3 to its hole, and red 2 back
// and 2 forward, 10 in all.
inline const SolverCase SOLVER_CASES[] = {
    {"OneCellSnakeWalksIn", "a one-cell snake walks two cells into its hole",
     R"({"cols":1,"rows":3,"holes":[{"colorKey":"red","position":{"x":0,"y":0}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":2}]}]})",
     SolveStatus::Solved, 2},
    {"TailLeadsWhenHeadIsStuck",
     "the head is stuck against the edge, so the tail end leads into the hole",
     R"({"cols":1,"rows":5,"holes":[{"colorKey":"red","position":{"x":0,"y":4}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":1},{"x":0,"y":2}]}]})",
     SolveStatus::Solved, 2},
    {"WallsStopTheTailToo", "the tail end leads round the wall in its way, not through it",
     R"({"cols":2,"rows":4,"obstacles":[{"x":0,"y":2}],
         "holes":[{"colorKey":"red","position":{"x":0,"y":3}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":0},{"x":0,"y":1}]}]})",
     SolveStatus::Solved, 4},
    {"LockedTailCannotTurn",
     "the same corridor with the tail locked: a head cannot pass its own body",
     R"({"cols":1,"rows":5,"holes":[{"colorKey":"red","position":{"x":0,"y":4}}],
         "snakes":[{"colorKey":"red","canMoveByTail":false,
                    "segments":[{"x":0,"y":1},{"x":0,"y":2}]}]})",
     SolveStatus::None, 0},
    {"HeadClosesOntoOwnTailEnd",
     "a snake filling a 2x2 board closes onto its own tail end, which is its hole",
     R"({"cols":2,"rows":2,"holes":[{"colorKey":"red","position":{"x":0,"y":1}}],
         "snakes":[{"colorKey":"red","canMoveByTail":false,
                    "segments":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1}]}]})",
     SolveStatus::Solved, 1},
    {"TailClosesOntoOwnHead",
     "the tail end closes the square onto the head's cell, which is the hole",
     R"({"cols":2,"rows":2,"holes":[{"colorKey":"red","position":{"x":0,"y":0}}],
         "snakes":[{"colorKey":"red",
                    "segments":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1}]}]})",
     SolveStatus::Solved, 1},
    {"StepBackIsNoEntry",
     "a head moving onto the cell behind it steps back, it does not enter the hole there",
     R"({"cols":1,"rows":2,"holes":[{"colorKey":"red","position":{"x":0,"y":1}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":0},{"x":0,"y":1}]}]})",
     SolveStatus::None, 0},
    {"CorridorFreedInOrder",
     "the lower snake gets round the walls through the corridor only after the upper one has "
     "left it (without the walls it would go straight up)",
     R"({"cols":3,"rows":4,"obstacles":[{"x":0,"y":1},{"x":2,"y":1},{"x":0,"y":2},{"x":2,"y":2}],
         "holes":[{"colorKey":"red","position":{"x":1,"y":0}},
                  {"colorKey":"blue","position":{"x":0,"y":0}}],
         "snakes":[{"colorKey":"red","canMoveByTail":false,"segments":[{"x":1,"y":1},{"x":1,"y":2}]},
                   {"colorKey":"blue","canMoveByTail":false,"segments":[{"x":0,"y":3}]}]})",
     SolveStatus::Solved, 6},
    {"LockedSnakeBacksOutOfTheBay",
     "two snakes locked to their heads pass in a corridor: one drives into the bay, lets the "
     "other by and backs out along its trail (without retreats there is no way)",
     R"({"cols":5,"rows":3,
         "obstacles":[{"x":0,"y":0},{"x":1,"y":0},{"x":3,"y":0},{"x":4,"y":0},
                      {"x":0,"y":1},{"x":1,"y":1},{"x":3,"y":1},{"x":4,"y":1}],
         "holes":[{"colorKey":"red","position":{"x":4,"y":2}},
                  {"colorKey":"blue","position":{"x":0,"y":2}}],
         "snakes":[{"colorKey":"red","canMoveByTail":false,"segments":[{"x":1,"y":2},{"x":0,"y":2}]},
                   {"colorKey":"blue","canMoveByTail":false,"segments":[{"x":3,"y":2},{"x":4,"y":2}]}]})",
     SolveStatus::Solved, 10},
    {"NoneWhileALockedSnakeWanders",
     "two one-cell snakes cannot pass each other in a walled corridor; a locked snake that can "
     "circle its open room for ever does not keep the search from proving it",
     R"({"cols":4,"rows":4,
         "obstacles":[{"x":3,"y":0},{"x":0,"y":1},{"x":1,"y":1},{"x":2,"y":1},{"x":3,"y":1}],
         "holes":[{"colorKey":"red","position":{"x":2,"y":0}},
                  {"colorKey":"blue","position":{"x":0,"y":0}},
                  {"colorKey":"green","position":{"x":3,"y":3}}],
         "snakes":[{"colorKey":"red","segments":[{"x":0,"y":0}]},
                   {"colorKey":"blue","segments":[{"x":2,"y":0}]},
                   {"colorKey":"green","canMoveByTail":false,"segments":[{"x":0,"y":2},{"x":0,"y":3}]}]})",
     SolveStatus::None, 0},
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
     SolveStatus::None, 0},
    {"NoSnakesIsWon", "a board without snakes is won before any move", R"({"cols":2,"rows":2})",
     SolveStatus::Solved, 0},
    {"CellsOffTheGrid", "cells off the grid are not searched",
     R"({"cols":2,"rows":2,"holes":[{"colorKey":"red","position":{"x":0,"y":0}}],
         "snakes":[{"colorKey":"red","segments":[{"x":5,"y":0}]}]})",
     SolveStatus::Invalid, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SolverCase. Without it a failing parameter would be printed as raw bytes instead of its reason.
inline void PrintTo(const SolverCase& c, std::ostream* os) {
    *os << c.why;
}

}  // namespace LevelTests
