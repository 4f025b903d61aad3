// How hard a level is, measured on its shortest solution, and the grade derived from it.
#pragma once

#include <cstddef>
#include <string>

#include "game/LevelData.h"
#include "game/solver/Solver.h"

namespace Brisklane::LevelTools {

struct LevelMeasure {
    size_t shortest = 0;     // moves of the shortest solution
    size_t states = 0;       // positions the proof searched
    size_t ownWays = 0;      // the snakes' own ways round the walls, summed, as if each were alone
    size_t choices = 0;      // moves the board allows, summed over the solution's positions
    size_t wrongMoves = 0;   // of those, moves after which the shortest way on is not shorter
    size_t traps = 0;        // wrong moves that bring a snake nearer its hole: they look right
    size_t deadEnds = 0;     // of those, moves after which the level cannot be won at all
    size_t unsure = 0;       // moves whose search reached its cap (counted as neither)
    size_t wallSaves = 0;    // moves the best wall to break saves (boosters, not graded)
    size_t flightSaves = 0;  // moves the best snake to fly into its hole saves
    int grade = 0;           // 1 (a first lesson) to 10 (the hardest)
};

constexpr int MIN_GRADE = 1;
constexpr int MAX_GRADE = 10;
// Grade 1 holds scores below GRADE_BASE + GRADE_STEP, each grade above one step more.
constexpr double GRADE_BASE = 2.5;
constexpr double GRADE_STEP = 2.0;

// The grade of a level from its measures (see docs/level-tools.md).
int GradeOf(const LevelMeasure& m);

// Walks the solution and asks the solver from the end of every other move it could make
// there, each search capped at `statesPerMove`.
LevelMeasure MeasureLevel(const LevelData& level, const SolverResult& solved,
                          size_t statesPerMove = 100'000);

// "3 (steady)": the grade and its band name.
std::string GradeName(int grade);

}  // namespace Brisklane::LevelTools
