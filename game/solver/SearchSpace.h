// The solver's search (internal to game/solver). Positions are packed into bit strings: per
// snake its head cell and the direction of each following segment, or a marker once it has
// gone. Every position seen is kept once, in one byte buffer found through an open-addressing
// table; a search node is a fixed record in one array. Nothing is allocated per node: the
// buffers grow by doubling and are kept for the next search.
//
// Which histories matter. For a snake that may be dragged by both ends, a step back of one end
// leaves the body exactly where a forward step of the other end onto the same cell does, under
// the same test of that cell (the board's bodies never fold straight back on themselves, so
// that cell is never the one right behind the other end), and its history never matters: the
// search only makes forward steps for it. A capture where the step back would not capture
// only frees cells. A snake locked to its head can retreat along the cells its tail end has
// left, so for it the search carries that trail as part of the position, shared between
// positions as a chain of interned cells.
//
// With trails the positions are unbounded (a snake can wander for ever), so a search that
// finds nothing cannot prove anything by itself. The proof then comes from a relaxed search in
// which every snake may also be dragged by its tail: each retreat of the real board leaves the
// body where such a tail step does, so when the relaxed board cannot be won, neither can the
// real one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/solver/Solver.h"

namespace Brisklane {

class SearchSpace {
public:
    SolverResult Solve(const SolverPosition& position, const SolverLimits& limits);

private:
    enum class Mode { Plain, Trails, Relaxed };
    enum class Outcome { Won, Exhausted, Capped };

    struct Node {
        uint32_t parent = 0;
        uint32_t move = 0;   // packed: snake, end, direction, step back, capture
        uint32_t cost = 0;   // moves from the start
        uint32_t bound = 0;  // estimate of the moves left
        bool closed = false;
    };

    struct TrailNode {
        uint32_t below = 0;  // the rest of the trail; 0 is the empty trail
        uint16_t cell = 0;
    };

    // Set-up; false with the status when the position cannot be searched or won.
    bool Prepare(const SolverPosition& position, SolveStatus& status);
    Outcome Search(Mode mode, const SolverPosition& position, uint32_t& goal);
    // The estimate of the start under the board's own rules (not the relaxed ones).
    size_t StartEstimate(const SolverPosition& position, Mode mode);
    std::vector<SolverMove> MovesTo(uint32_t goal, Mode mode);

    // Keys.
    void EncodeStart(const SolverPosition& position, Mode mode);
    void Decode(const uint8_t* key, Mode mode);
    void WriteSnake(uint8_t* key, size_t s, const uint16_t* cells, bool gone) const;
    uint32_t InternTrail(uint16_t cell, uint32_t below);
    uint32_t Insert(const uint8_t* key, bool& added);
    const uint8_t* Key(uint32_t index) const { return keys_.data() + index * keyBytes_; }
    void GrowTable();
    size_t Hash(const uint8_t* key) const;

    // Rules on the decoded position.
    int Neighbour(int cell, int direction) const;
    bool BlocksStep(int target, size_t s, bool headMoves) const;
    bool IsOwnHole(size_t s, int cell) const;
    // Per snake, the number of steps from each cell to its nearest hole round the walls.
    void FillHoleDistances(size_t s);
    // The moves a snake needs at least: its nearer counted end's distance to a hole.
    int Term(size_t s, const uint16_t* cells, bool withTail) const;
    int EndBound(size_t s, bool withTail) const;
    int Bound(Mode mode) const;
    void Expand(uint32_t index, Mode mode);
    void AddChild(uint32_t parent, uint32_t move, size_t s, bool gone, uint32_t trail, Mode mode);
    bool OverLimits();
    void Open(uint32_t index);
    bool PopOpen(size_t total, uint32_t& index);

    // The position's fixed parts.
    int cols_ = 0;
    int cellCount_ = 0;
    unsigned cellBits_ = 0;
    std::vector<uint8_t> wall_;
    std::vector<std::vector<int>> holes_;  // per snake, the cells of the holes it can enter
    std::vector<std::vector<uint16_t>> holeDistance_;
    std::vector<int> scratchQueue_;
    std::vector<size_t> length_;
    std::vector<size_t> cellStart_;  // per snake, its first cell in cells_
    std::vector<size_t> bitStart_;   // per snake, its first bit in a key
    std::vector<bool> tailMovable_;
    std::vector<bool> retreats_;     // locked to its head and long enough to step back
    std::vector<size_t> trailSlot_;  // per retreating snake, its trail's place in a key
    size_t bodyBytes_ = 0;
    size_t keyBytes_ = 0;

    // The decoded position being expanded.
    std::vector<uint16_t> cells_;
    std::vector<uint8_t> gone_;
    std::vector<uint32_t> trail_;
    std::vector<uint32_t> occupant_;  // per cell, snake index + 1, or 0
    std::vector<uint16_t> scratchCells_;
    std::vector<uint8_t> childKey_;
    int bound_ = 0;

    // Positions and nodes.
    std::vector<uint8_t> keys_;
    std::vector<uint32_t> slots_;
    std::vector<Node> nodes_;
    // Open nodes by estimated total, then by estimate (nearest the goal first), each bucket
    // taken last-in first-out.
    std::vector<std::vector<std::vector<uint32_t>>> open_;
    std::vector<TrailNode> trails_;
    std::vector<uint32_t> trailSlots_;

    // Limits of the current call.
    size_t maxStates_ = 0;
    size_t statesSearched_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    bool timed_ = false;
    bool guided_ = true;
    size_t maxMoves_ = NO_MOVE_LIMIT;
    bool cutByLength_ = false;  // positions were left out for a too long way
    size_t expansions_ = 0;
};

}  // namespace Brisklane
