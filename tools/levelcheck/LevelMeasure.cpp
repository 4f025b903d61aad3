#include "tools/levelcheck/LevelMeasure.h"

#include <algorithm>
#include <cmath>

namespace Brisklane::LevelTools {

int GradeOf(const LevelMeasure& m) {
    // Detours are the moves beyond the snakes' own ways: what comes from snakes being in each
    // other's way. Traps are the moves that look right and are not. The search effort grows
    // with the number of ways that look as short as the real one.
    const double detours =
        static_cast<double>(m.shortest) - static_cast<double>(std::min(m.ownWays, m.shortest));
    const double score = 0.5 * std::log2(1.0 + static_cast<double>(m.states)) +
                         0.35 * static_cast<double>(m.traps) + 0.3 * detours +
                         0.04 * static_cast<double>(m.shortest) +
                         3.0 * static_cast<double>(m.deadEnds);
    const int grade = static_cast<int>(std::floor((score - GRADE_BASE) / GRADE_STEP)) + 1;
    return std::clamp(grade, MIN_GRADE, MAX_GRADE);
}

namespace {

// The break-wall booster takes one wall cell away, the auto-solve booster one snake: each
// saving is the shortest solution's length less the best the level has after that booster.
void MeasureBoosters(const LevelData& level, LevelMeasure& m, PositionSolver& solver,
                     const SolverLimits& limits) {
    const SolverPosition start = PositionFromLevel(level);
    auto saving = [&](const SolverPosition& p) -> size_t {
        const SolverResult r = solver.Solve(p, limits);
        if (r.status != SolveStatus::Solved || r.moves.size() >= m.shortest) return 0;
        return m.shortest - r.moves.size();
    };
    for (size_t w = 0; w < start.walls.size(); ++w) {
        SolverPosition p = start;
        p.walls.erase(p.walls.begin() + static_cast<std::ptrdiff_t>(w));
        m.wallSaves = std::max(m.wallSaves, saving(p));
    }
    for (size_t s = 0; s < start.snakes.size(); ++s) {
        SolverPosition p = start;
        p.snakes[s].gone = true;
        m.flightSaves = std::max(m.flightSaves, saving(p));
    }
}

}  // namespace

LevelMeasure MeasureLevel(const LevelData& level, const SolverResult& solved,
                          size_t statesPerMove) {
    LevelMeasure m;
    m.shortest = solved.moves.size();
    m.states = solved.statesSearched;
    m.ownWays = solved.startEstimate;
    PositionSolver solver;
    SolverLimits limits;
    limits.maxStates = statesPerMove;
    SolverBoard board(PositionFromLevel(level));
    std::vector<SolverMove> legal;
    size_t estimate = solved.startEstimate;
    for (size_t i = 0; i < solved.moves.size(); ++i) {
        const size_t left = solved.moves.size() - i;
        board.LegalMoves(legal);
        m.choices += legal.size();
        // A move is right when the rest can be done in one move less than from here.
        limits.maxMoves = left - 1;
        for (const SolverMove& move : legal) {
            SolverBoard next = board;
            next.Apply(move);
            const SolverResult after = move.entersHole && next.Won()
                                           ? SolverResult{SolveStatus::Solved, {}, 0, 0, 0.0}
                                           : solver.Solve(next.position(), limits);
            switch (after.status) {
                case SolveStatus::Solved:
                    break;
                case SolveStatus::None:
                    ++m.deadEnds;
                    ++m.wrongMoves;
                    break;
                case SolveStatus::Longer:
                    ++m.wrongMoves;
                    if (after.startEstimate < estimate || move.entersHole) ++m.traps;
                    break;
                default:
                    ++m.unsure;
                    break;
            }
        }
        board.Apply(solved.moves[i]);
        SolverLimits peek;
        peek.maxStates = 1;
        estimate = solver.Solve(board.position(), peek).startEstimate;
    }
    limits.maxMoves = NO_MOVE_LIMIT;
    MeasureBoosters(level, m, solver, limits);
    m.grade = GradeOf(m);
    return m;
}

std::string GradeName(int grade) {
    static const char* const NAMES[] = {"first steps", "easy", "gentle", "steady",   "tricky",
                                        "knotty",      "hard", "tough",  "fiendish", "expert"};
    const int at = std::clamp(grade, MIN_GRADE, MAX_GRADE) - MIN_GRADE;
    return std::to_string(grade) + " (" + NAMES[at] + ")";
}

}  // namespace Brisklane::LevelTools
