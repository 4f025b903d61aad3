/*
 * Times and forwards searches to the search space, turns level data into a position, and plays
 * moves on a position by the board's rules. The search itself is not done here. On the replay
 * side, moves are first listed with their step-back and hole flags already decided, and applying
 * one trusts those flags without testing the cells again. A list of moves therefore belongs to the
 * position it was made from and goes stale once a move is applied.
 */
#include "game/solver/Solver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <string_view>

#include "game/solver/SearchSpace.h"

namespace Brisklane {

PositionSolver::PositionSolver() : space_(std::make_unique<SearchSpace>()) {}
// Defaulted here rather than in the header, because unique_ptr can only delete SearchSpace where
// its full definition is known.
PositionSolver::~PositionSolver() = default;

SolverResult PositionSolver::Solve(const SolverPosition& position, const SolverLimits& limits) {
    const auto start = std::chrono::steady_clock::now();
    SolverResult result = space_->Solve(position, limits);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

SolverResult SolvePosition(const SolverPosition& position, const SolverLimits& limits) {
    PositionSolver solver;
    return solver.Solve(position, limits);
}

// Snakes keep the level's order, so a move's snake index also fits level.snakes. Histories are not
// filled in, so they stay at their defaults.
SolverPosition PositionFromLevel(const LevelData& level) {
    SolverPosition position;
    position.cols = level.cols;
    position.rows = level.rows;
    for (const GridPos& wall : level.obstacles)
        position.walls.push_back(wall.ToCell());
    for (const LevelHole& hole : level.holes)
        position.holes.push_back({hole.colorKey, hole.position.ToCell()});
    for (const LevelSnake& snake : level.snakes) {
        SolverSnake s;
        s.colorKey = snake.colorKey;
        s.canMoveByTail = snake.canMoveByTail;
        for (const GridPos& p : snake.segments)
            s.segments.push_back(p.ToCell());
        position.snakes.push_back(std::move(s));
    }
    return position;
}

namespace {

// Right, left, up (row - 1), down: the order in which neighbours are tried.
constexpr Cell STEPS[4] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};

}  // namespace

SolverBoard::SolverBoard(SolverPosition position) : position_(std::move(position)) {}

// Off-grid cells count as occupied. Holes are not looked at, so an end may step onto a hole of
// another colour without being captured.
bool SolverBoard::Occupied(Cell c, size_t forSnake, SnakeEnd end) const {
    if (c.x < 0 || c.y < 0 || c.x >= position_.cols || c.y >= position_.rows) return true;
    if (std::find(position_.walls.begin(), position_.walls.end(), c) != position_.walls.end()) {
        return true;
    }
    for (size_t s = 0; s < position_.snakes.size(); ++s) {
        const SolverSnake& snake = position_.snakes[s];
        if (snake.gone) continue;
        for (size_t i = 0; i < snake.segments.size(); ++i) {
            if (snake.segments[i] != c) continue;
            // The moving snake's far end leaves its cell in the same step.
            const bool farEnd =
                s == forSnake && (end == SnakeEnd::Head ? i + 1 == snake.segments.size() : i == 0);
            if (!farEnd) return true;
        }
    }
    return false;
}

bool SolverBoard::EntersHole(size_t snake, Cell c) const {
    const std::string& colour = position_.snakes[snake].colorKey;
    return std::any_of(position_.holes.begin(), position_.holes.end(), [&](const SolverHole& h) {
        return h.position == c && h.colorKey == colour;
    });
}

void SolverBoard::AddEndMoves(size_t s, SnakeEnd end, std::vector<SolverMove>& out) const {
    const SolverSnake& snake = position_.snakes[s];
    const auto& segs = snake.segments;
    const bool head = end == SnakeEnd::Head;
    const Cell from = head ? segs.front() : segs.back();
    for (Cell step : STEPS) {
        const Cell to = from + step;
        SolverMove move{s, end, from, to, false, false};
        // Must be tested before the forward case: in a two-cell snake the cell behind the head is
        // also the far end, which Occupied would report as free.
        if (segs.size() >= 2 && to == (head ? segs[1] : segs[segs.size() - 2])) {
            // A step back: the opposite end retakes the cell it left last.
            const auto& history = head ? snake.tailHistory : snake.headHistory;
            if (history.empty()) continue;
            // The opposite end is the one advancing here, so it is passed as the moving end; the
            // cell that the dragged end gives up then counts as free.
            if (Occupied(history.back(), s, head ? SnakeEnd::Tail : SnakeEnd::Head)) continue;
            move.stepBack = true;
        } else {
            if (Occupied(to, s, end)) continue;
            move.entersHole = EntersHole(s, to);
        }
        out.push_back(move);
    }
}

void SolverBoard::LegalMoves(std::vector<SolverMove>& out) const {
    out.clear();
    for (size_t s = 0; s < position_.snakes.size(); ++s) {
        const SolverSnake& snake = position_.snakes[s];
        // A snake without segments must be skipped, since AddEndMoves reads its front and back
        // cells.
        if (snake.gone || snake.segments.empty()) continue;
        AddEndMoves(s, SnakeEnd::Head, out);
        // A one-cell snake's only cell is its head.
        if (snake.canMoveByTail && snake.segments.size() >= 2) AddEndMoves(s, SnakeEnd::Tail, out);
    }
}

// Head forward to (1,4) turns (1,5),(1,6),(2,6) into (1,4),(1,5),(1,6) and stores (2,6) in
// tailHistory. A head step back then retakes (2,6) at the tail and stores (1,4) in headHistory, so
// a tail step back can undo it.
void SolverBoard::Apply(const SolverMove& move) {
    SolverSnake& snake = position_.snakes[move.snake];
    auto& segs = snake.segments;
    const bool head = move.end == SnakeEnd::Head;
    if (move.stepBack) {
        auto& from = head ? snake.tailHistory : snake.headHistory;
        auto& to = head ? snake.headHistory : snake.tailHistory;
        // Needs a non-empty history, which AddEndMoves checks before it offers a step back.
        const Cell retaken = from.back();
        from.pop_back();
        if (head) {
            to.push_back(segs.front());
            segs.erase(segs.begin());
            segs.push_back(retaken);
        } else {
            to.push_back(segs.back());
            segs.pop_back();
            segs.insert(segs.begin(), retaken);
        }
        return;
    }
    if (head) {
        snake.tailHistory.push_back(segs.back());
        segs.pop_back();
        segs.insert(segs.begin(), move.to);
        // The head has taken a new way, so the cells it left while stepping back no longer join
        // onto the body.
        snake.headHistory.clear();
    } else {
        snake.headHistory.push_back(segs.front());
        segs.erase(segs.begin());
        segs.push_back(move.to);
        snake.tailHistory.clear();
    }
    // The snake stays in the list with its segments, which keeps the indices of the others valid;
    // the gone flag alone frees its cells.
    if (move.entersHole) snake.gone = true;
}

bool SolverBoard::Won() const {
    return std::all_of(position_.snakes.begin(), position_.snakes.end(),
                       [](const SolverSnake& s) { return s.gone; });
}

// Cells come from the move, not the snake, so the text is the same before and after the move is
// applied. An index out of range gives "?" as the colour.
std::string DescribeMove(const SolverPosition& position, const SolverMove& move) {
    // Appended piece by piece: GCC 12 at -O2 reports a false -Wrestrict on "literal" + std::string.
    auto appendCell = [](std::string& text, Cell c) {
        text += '(';
        text += std::to_string(c.x);
        text += ',';
        text += std::to_string(c.y);
        text += ')';
    };
    std::string text =
        move.snake < position.snakes.size() ? position.snakes[move.snake].colorKey : "?";
    text += move.end == SnakeEnd::Head ? " head " : " tail ";
    appendCell(text, move.from);
    text += " -> ";
    appendCell(text, move.to);
    if (move.stepBack) text += " back";
    if (move.entersHole) text += " into the hole";
    return text;
}

}  // namespace Brisklane
