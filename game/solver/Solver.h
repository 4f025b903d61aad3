// Shortest solutions of a position under the board's movement and hole rules.
//
// A move is one step of one snake end, as a drag makes it: the head, or the tail end of a snake
// that may be dragged by its tail, steps onto an orthogonal neighbour. A forward step needs the
// cell to be inside the grid, not a wall and free of every snake still on the board except the
// moving snake's own far end; a step onto the cell right behind the end is a step back, which
// retraces the body along its history. A forward step onto a hole of the snake's colour sends
// the snake into it; here it leaves the board at once (the board drains it over a few tenths
// of a second, so a player waits for that before the next move).
//
// The answer is exact: "solved" comes with a shortest move list, "none" is a proof that no
// sequence of moves wins, and a search stopped by its cap answers "unknown". Boosters are not
// used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/solver/SolverPosition.h"

namespace Brisklane {

enum class SnakeEnd : uint8_t { Head, Tail };

struct SolverMove {
    size_t snake = 0;  // index into the position's snakes
    SnakeEnd end = SnakeEnd::Head;
    Cell from{0, 0};          // the end's cell before the step
    Cell to{0, 0};            // the neighbour it steps onto
    bool stepBack = false;    // onto the body: the snake retraces its path
    bool entersHole = false;  // the step captures the snake
};

enum class SolveStatus {
    Solved,
    None,     // proved: no sequence of moves wins
    Unknown,  // the state or time cap was reached first
    Longer,   // proved: every solution is longer than the limits' maxMoves
    Invalid,  // cells off the grid, overlapping or broken bodies, or a grid too large
};

constexpr size_t NO_MOVE_LIMIT = static_cast<size_t>(-1);

struct SolverLimits {
    size_t maxStates = 2'000'000;  // distinct positions kept before giving up
    double maxSeconds = 0.0;       // wall-clock cap; 0 for none
    bool guided = true;  // false: plain breadth-first order, to check the guided search against
    size_t maxMoves = NO_MOVE_LIMIT;  // only solutions of at most this many moves are sought
};

struct SolverResult {
    SolveStatus status = SolveStatus::Unknown;
    std::vector<SolverMove> moves;  // a shortest solution when solved
    size_t statesSearched = 0;      // distinct positions reached
    size_t startEstimate = 0;       // the search's lower bound from the start: every snake's own
                                    // way round the walls to its hole, as if alone on the board
    double seconds = 0.0;
};

class SearchSpace;

// Keeps its buffers between searches, so that asking again (a hint after every move) does not
// allocate once they have grown to the size of the position.
class PositionSolver {
public:
    PositionSolver();
    ~PositionSolver();
    PositionSolver(const PositionSolver&) = delete;
    PositionSolver& operator=(const PositionSolver&) = delete;

    SolverResult Solve(const SolverPosition& position, const SolverLimits& limits = {});

private:
    std::unique_ptr<SearchSpace> space_;
};

// One search with buffers of its own.
SolverResult SolvePosition(const SolverPosition& position, const SolverLimits& limits = {});

// Plays moves on a position with the board's rules, histories included: what the solver's
// answers are checked against.
class SolverBoard {
public:
    explicit SolverBoard(SolverPosition position);

    const SolverPosition& position() const { return position_; }
    // Every step the board allows now, in snake order, head before tail, each end's neighbours
    // right, left, up, down.
    void LegalMoves(std::vector<SolverMove>& out) const;
    // Plays a move that LegalMoves offers.
    void Apply(const SolverMove& move);
    // Every snake has gone (a board without snakes counts as won).
    bool Won() const;

private:
    bool Occupied(Cell c, size_t forSnake, SnakeEnd end) const;
    bool EntersHole(size_t snake, Cell c) const;
    void AddEndMoves(size_t s, SnakeEnd end, std::vector<SolverMove>& out) const;

    SolverPosition position_;
};

// "orange head (1,5) -> (1,4)", with " back" for a step back and " into the hole" for a capture.
std::string DescribeMove(const SolverPosition& position, const SolverMove& move);

}  // namespace Brisklane
