// Exhaustive solver for level files. It plays the board with the game's own occupancy rules
// (game/BoardRules.h): a move is one forward step of a snake's head, or of its tail end where
// the snake allows it, onto a free orthogonal neighbour; a step that lands on a hole of the
// snake's colour sends the snake into that hole. Steps back along the body are left out, so
// every solution found is one the board plays. Nothing is lost for a snake that may be dragged
// by both ends: its step back leaves the body where a forward step of the other end would.
// A snake locked to its head can also retreat along the cells its tail has left; the search
// does not try that, so on levels with such snakes "unsolvable" and "shortest" hold for play
// without retreats (which a player may still find).
//
// A snake that enters a hole leaves the board at once in this model. The real board drains it
// cell by cell, so a replay must wait until the snake is in before the next move; every
// solution is then playable exactly as found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/LevelData.h"

namespace Brisklane::LevelTools {

enum class SnakeEnd { Head, Tail };

struct SolverMove {
    size_t snake = 0;  // index into the level's snakes
    SnakeEnd end = SnakeEnd::Head;
    Cell from{0, 0};  // the end's cell before the step
    Cell to{0, 0};    // the neighbour it steps onto
    bool entersHole = false;
};

struct SnakeState {
    std::vector<Cell> segments;  // head first, as on the board
    bool inHole = false;
};

// One position of a level's snakes; walls and holes stay those of the level.
class BoardModel {
public:
    explicit BoardModel(const LevelData& level);

    const std::vector<SnakeState>& snakes() const { return snakes_; }
    // Every forward step the board would allow now, in snake order, head before tail.
    void LegalMoves(std::vector<SolverMove>& out) const;
    // Applies a move returned by LegalMoves.
    void Apply(const SolverMove& move);
    // Puts one snake back as it was (the search undoes a move this way).
    void SetSnake(size_t index, const SnakeState& state) { snakes_[index] = state; }
    // Every snake is in a hole (a board without snakes counts as won, as in the game).
    bool Won() const;
    // A lower bound on the moves left: per snake, the grid distance from its nearer movable
    // end to the nearest hole of its colour. One move shifts each end of one snake by at most
    // one cell, so this never overestimates and never drops by more than one per move.
    int DistanceBound() const;

    // Compact encoding of the snakes' cells; equal keys mean equal positions.
    void Encode(std::vector<uint8_t>& out) const;
    void Decode(const uint8_t* key);
    size_t KeySize() const { return keySize_; }

private:
    bool BlocksStep(size_t moving, bool headMoves, Cell target) const;
    bool EntersHole(size_t snake, Cell target) const;
    int EndDistance(size_t snake) const;

    const LevelData* level_;
    std::vector<SnakeState> snakes_;
    std::vector<std::vector<Cell>> holesByColour_;  // per snake, the holes it can enter
    size_t cellBytes_ = 1;
    size_t keySize_ = 0;
};

enum class SolveStatus {
    Solved,
    Unsolvable,   // every reachable position was searched
    GaveUp,       // the state cap was reached first
    NotSearched,  // cells off the grid, or a grid or snake count too large for the solver
};

struct SolverOptions {
    size_t maxStates = 2'000'000;  // distinct positions kept before giving up
    bool useDistanceBound = true;  // false: plain breadth-first search
};

struct SolveResult {
    SolveStatus status = SolveStatus::Unsolvable;
    std::vector<SolverMove> moves;  // a shortest solution when solved
    size_t statesExplored = 0;      // distinct positions reached
};

// Searches for a shortest solution (fewest moves). A* over positions with DistanceBound as
// the estimate, which keeps the first solution found a shortest one.
SolveResult SolveLevel(const LevelData& level, const SolverOptions& options = {});

// "orange head (1,5) -> (1,4)", with " into the hole" when the step enters it.
std::string DescribeMove(const LevelData& level, const SolverMove& move);

}  // namespace Brisklane::LevelTools
