/*
 * Finds a shortest solution by A* search over whole board positions. BoardModel holds one
 * position, lists and applies its moves, and packs it into a fixed-length byte key; PositionStore
 * keeps each distinct key once and gives it an index, which also selects its SearchNode.
 * SolveLevel takes positions in order of moves made plus estimated moves left, unpacking each key
 * into a single reused model. Nodes remember a parent and a move number instead of the move
 * itself, so Replay has to list the moves again in the same order to recover the path.
 */
#include "tools/levelcheck/LevelSolver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>

#include "game/BoardRules.h"

namespace Brisklane::LevelTools {
namespace {

// Right, left, up (row - 1), down: the order in which neighbours are tried.
constexpr Cell STEPS[4] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};

// Cell indices above this do not fit the two-byte key cells; the last value marks "in hole".
constexpr size_t MAX_SOLVER_CELLS = 0xFFFE;

// Each position has at most eight moves per snake, numbered in 16 bits.
constexpr size_t MAX_SOLVER_SNAKES = 4096;

// Steps between two cells when nothing is in the way, so it cannot exceed the real number of
// steps.
int GridDistance(Cell a, Cell b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

bool IsInsideGrid(const LevelData& level, Cell c) {
    return !BoardRules::IsOutside(c.x, c.y, level.cols, level.rows);
}

}  // namespace

// Keeps a pointer to the level, which must outlive the model and keep its snakes and their
// lengths: Encode and Decode take the layout of the key from it.
BoardModel::BoardModel(const LevelData& level) : level_(&level) {
    const size_t cells =
        static_cast<size_t>(std::max(level.cols, 0)) * static_cast<size_t>(std::max(level.rows, 0));
    // One byte is enough while cell indices stay below the marker 0xFF. A 10 x 12 board has
    // indices 0 to 119 and uses one byte; a 16 x 16 board has 256 cells and uses two.
    cellBytes_ = cells < 0xFF ? 1 : 2;
    for (const LevelSnake& snake : level.snakes) {
        SnakeState state;
        for (const GridPos& p : snake.segments)
            state.segments.push_back(p.ToCell());
        snakes_.push_back(std::move(state));
        std::vector<Cell> holes;
        for (const LevelHole& hole : level.holes) {
            if (hole.colorKey == snake.colorKey) holes.push_back(hole.position.ToCell());
        }
        // Despite the name, there is one list per snake, at the snake's own index, so snakes of
        // the same colour each have a copy.
        holesByColour_.push_back(std::move(holes));
        // A snake keeps its length throughout, so the key has the same size for every position of
        // the level.
        keySize_ += snake.segments.size() * cellBytes_;
    }
}

bool BoardModel::BlocksStep(size_t moving, bool headMoves, Cell target) const {
    if (BoardRules::IsOutside(target.x, target.y, level_->cols, level_->rows)) return true;
    if (BoardRules::IsWallCell(level_->obstacles, target.x, target.y)) return true;
    for (size_t s = 0; s < snakes_.size(); ++s) {
        // A snake in its hole no longer takes up cells, so the others may pass where it lay.
        if (snakes_[s].inHole) continue;
        // The rule is told whether this body belongs to the moving snake and which end leads,
        // because a snake's own cells shift during the step.
        if (BoardRules::BodyBlocksStep(snakes_[s].segments, target.x, target.y, s == moving,
                                       headMoves)) {
            return true;
        }
    }
    return false;
}

bool BoardModel::EntersHole(size_t snake, Cell target) const {
    const auto& holes = holesByColour_[snake];
    return std::find(holes.begin(), holes.end(), target) != holes.end();
}

// Lists the moves by snake, then head before tail, then in the order of STEPS. This order must
// depend on the position alone: SearchNode stores a move as its place in this list and Replay
// looks it up again.
void BoardModel::LegalMoves(std::vector<SolverMove>& out) const {
    out.clear();
    for (size_t s = 0; s < snakes_.size(); ++s) {
        const SnakeState& snake = snakes_[s];
        const auto& segs = snake.segments;
        if (snake.inHole || segs.empty()) continue;
        // A one-cell snake's only cell is its head; its tail cannot be taken separately.
        const bool tailMovable = level_->snakes[s].canMoveByTail && segs.size() >= 2;
        for (SnakeEnd end : {SnakeEnd::Head, SnakeEnd::Tail}) {
            const bool head = end == SnakeEnd::Head;
            if (!head && !tailMovable) continue;
            const Cell from = head ? segs.front() : segs.back();
            for (Cell step : STEPS) {
                const Cell to = from + step;
                // The cell right behind the end is a step back, not a forward move.
                if (segs.size() >= 2 && to == (head ? segs[1] : segs[segs.size() - 2])) continue;
                // Blocking is tested before the hole, so a hole cell that is a wall or blocked by
                // a body cannot be entered.
                if (BlocksStep(s, head, to)) continue;
                out.push_back({s, end, from, to, EntersHole(s, to)});
            }
        }
    }
}

// Expects a move that LegalMoves listed for this very position; nothing is checked again here.
void BoardModel::Apply(const SolverMove& move) {
    SnakeState& snake = snakes_[move.snake];
    // The whole snake disappears in one move as soon as either end reaches the hole, whatever its
    // length.
    if (move.entersHole) {
        snake.segments.clear();
        snake.inHole = true;
        return;
    }
    auto& segs = snake.segments;
    if (move.end == SnakeEnd::Head) {
        // Rotating by one brings the last cell to the front, where it is overwritten: A B C
        // becomes C A B, then new A B. The body follows the head and the tail's cell is freed.
        std::rotate(segs.rbegin(), segs.rbegin() + 1, segs.rend());
        segs.front() = move.to;
    } else {
        // The mirror image for a tail move: A B C becomes B C A, then B C new.
        std::rotate(segs.begin(), segs.begin() + 1, segs.end());
        segs.back() = move.to;
    }
}

// A level without snakes counts as won, so its solution has no moves.
bool BoardModel::Won() const {
    return std::all_of(snakes_.begin(), snakes_.end(),
                       [](const SnakeState& s) { return s.inHole; });
}

// Distance from the nearer usable end to the nearest hole of the snake's colour, ignoring walls
// and bodies. The snake must have at least one cell, as front and back are read unchecked.
int BoardModel::EndDistance(size_t s) const {
    const auto& segs = snakes_[s].segments;
    const auto& holes = holesByColour_[s];
    // No hole means no distance to measure. Zero keeps the estimate from being too high and leaves
    // it to the search to show that the level cannot be won.
    if (holes.empty()) return 0;
    int best = std::numeric_limits<int>::max();
    for (Cell hole : holes) {
        best = std::min(best, GridDistance(segs.front(), hole));
        if (level_->snakes[s].canMoveByTail) best = std::min(best, GridDistance(segs.back(), hole));
    }
    return best;
}

// Never more than the moves really left: a move shifts one snake, and each of its ends by one
// cell, so the sum falls by at most 1. SolveLevel depends on this for shortest solutions and for
// going through its buckets in one direction.
int BoardModel::DistanceBound() const {
    int total = 0;
    for (size_t s = 0; s < snakes_.size(); ++s) {
        if (!snakes_[s].inHole && !snakes_[s].segments.empty()) total += EndDistance(s);
    }
    return total;
}

void BoardModel::Encode(std::vector<uint8_t>& out) const {
    out.resize(keySize_);
    // Must match the marker in Decode. It lies above the cell indices of a board of this size, so
    // it cannot be mistaken for a cell.
    const unsigned marker = cellBytes_ == 1 ? 0xFF : 0xFFFF;
    size_t at = 0;
    for (size_t s = 0; s < snakes_.size(); ++s) {
        const size_t length = level_->snakes[s].segments.size();
        for (size_t i = 0; i < length; ++i) {
            // A snake in its hole has no segments left to read, so its places in the key are
            // filled with the marker, keeping the later snakes at fixed offsets. Otherwise a cell
            // is its row times the columns plus its column: with 10 columns, (3,2) is stored as
            // 23.
            const Cell c = snakes_[s].inHole ? Cell{0, 0} : snakes_[s].segments[i];
            const unsigned value =
                snakes_[s].inHole ? marker : static_cast<unsigned>(c.y * level_->cols + c.x);
            out[at++] = static_cast<uint8_t>(value & 0xFF);
            if (cellBytes_ == 2) out[at++] = static_cast<uint8_t>(value >> 8);
        }
    }
}

void BoardModel::Decode(const uint8_t* key) {
    const unsigned marker = cellBytes_ == 1 ? 0xFF : 0xFFFF;
    size_t at = 0;
    for (size_t s = 0; s < snakes_.size(); ++s) {
        const size_t length = level_->snakes[s].segments.size();
        SnakeState& snake = snakes_[s];
        // Restores the length first, because the model may last have held a position in which this
        // snake was already in its hole and its segments were cleared.
        snake.segments.resize(length);
        snake.inHole = false;
        for (size_t i = 0; i < length; ++i) {
            unsigned value = key[at++];
            if (cellBytes_ == 2) value |= static_cast<unsigned>(key[at++]) << 8;
            if (value == marker) {
                snake.inHole = true;
                // The loop still runs through the snake's remaining bytes, so that `at` stands at
                // the next snake's first cell afterwards.
                continue;
            }
            const int index = static_cast<int>(value);
            snake.segments[i] = Cell{index % level_->cols, index / level_->cols};
        }
        if (snake.inHole) snake.segments.clear();
    }
}

namespace {

// Positions seen so far: their keys side by side in one buffer, found through an
// open-addressing table of indices.
class PositionStore {
public:
    // The table starts at 1024 slots and doubles, so its size stays a power of two, as the masks
    // in Find and Grow require.
    explicit PositionStore(size_t keySize) : keySize_(keySize), slots_(1024, EMPTY) {}

    size_t size() const { return count_; }
    // The pointer is good until the next new key is inserted, which may move the buffer.
    const uint8_t* Key(uint32_t index) const { return keys_.data() + index * keySize_; }

    // The index of `key`, adding it when new; `added` tells which.
    uint32_t Insert(const std::vector<uint8_t>& key, bool& added) {
        // Keeps at least half of the slots empty, which bounds the probing and guarantees that
        // Find meets an empty slot. The first growth comes when 512 keys are stored: 513 * 2 is
        // more than 1024.
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        size_t slot = Find(key.data());
        added = slots_[slot] == EMPTY;
        if (!added) return slots_[slot];
        keys_.insert(keys_.end(), key.begin(), key.end());
        slots_[slot] = static_cast<uint32_t>(count_);
        // Indices are handed out as 0, 1, 2 and so on. SolveLevel appends a node for each added
        // key, so the same index serves both.
        return static_cast<uint32_t>(count_++);
    }

private:
    static constexpr uint32_t EMPTY = std::numeric_limits<uint32_t>::max();

    size_t Hash(const uint8_t* key) const {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(key), keySize_));
    }

    size_t Find(const uint8_t* key) const {
        const size_t mask = slots_.size() - 1;
        for (size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
            const uint32_t index = slots_[slot];
            // Comparing the full keys makes the result exact: two positions with the same hash
            // just take different slots.
            if (index == EMPTY || std::memcmp(Key(index), key, keySize_) == 0) return slot;
        }
    }

    void Grow() {
        std::vector<uint32_t> old(slots_.size() * 2, EMPTY);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        // Only the indices are placed anew; the keys stay where they are. The stored keys are
        // known to differ, so an empty slot is sought without comparing.
        for (uint32_t index : old) {
            if (index == EMPTY) continue;
            size_t slot = Hash(Key(index)) & mask;
            while (slots_[slot] != EMPTY)
                slot = (slot + 1) & mask;
            slots_[slot] = index;
        }
    }

    size_t keySize_;
    size_t count_ = 0;
    std::vector<uint8_t> keys_;
    std::vector<uint32_t> slots_;
};

// Belongs to the key with the same index in PositionStore. Node 0 is the start and its own parent,
// which ends the walk back in Replay.
struct SearchNode {
    uint32_t parent = 0;
    uint32_t cost = 0;       // moves from the start
    uint32_t bound = 0;      // estimate of the moves left
    uint16_t moveIndex = 0;  // which of the parent's legal moves leads here
    bool closed = false;
};

bool FitsSolver(const LevelData& level) {
    // Decode divides by the number of columns, so an empty grid must not get through.
    if (level.cols <= 0 || level.rows <= 0) return false;
    if (static_cast<size_t>(level.cols) * static_cast<size_t>(level.rows) > MAX_SOLVER_CELLS) {
        return false;
    }
    if (level.snakes.size() > MAX_SOLVER_SNAKES) return false;
    for (const LevelSnake& snake : level.snakes) {
        for (const GridPos& p : snake.segments) {
            // A cell outside the grid would get an index that belongs to another cell or to the
            // marker, and the key would no longer describe the position.
            if (!IsInsideGrid(level, p.ToCell())) return false;
        }
    }
    return true;
}

// Walks back from the goal to the start, then forward again. For each step the parent's position
// is unpacked and its moves listed anew, since the stored number means something just within that
// list.
std::vector<SolverMove> Replay(const LevelData& level, const PositionStore& store,
                               const std::vector<SearchNode>& nodes, uint32_t goal) {
    std::vector<uint32_t> path;
    for (uint32_t at = goal; at != 0; at = nodes[at].parent)
        path.push_back(at);
    std::reverse(path.begin(), path.end());
    BoardModel model(level);
    std::vector<SolverMove> legal;
    std::vector<SolverMove> moves;
    uint32_t previous = 0;
    for (uint32_t at : path) {
        model.Decode(store.Key(previous));
        model.LegalMoves(legal);
        moves.push_back(legal[nodes[at].moveIndex]);
        previous = at;
    }
    return moves;
}

}  // namespace

SolveResult SolveLevel(const LevelData& level, const SolverOptions& options) {
    SolveResult result;
    if (!FitsSolver(level)) {
        result.status = SolveStatus::NotSearched;
        return result;
    }
    BoardModel model(level);
    PositionStore store(model.KeySize());
    std::vector<SearchNode> nodes;
    // Open positions by estimated total length; each bucket is taken last-in first-out.
    std::vector<std::vector<uint32_t>> open;
    auto push = [&](uint32_t index) {
        // A child's total is never below its parent's: the cost rises by 1 and the estimate falls
        // by at most 1. New entries therefore land in the current bucket or a later one.
        const size_t total = nodes[index].cost + nodes[index].bound;
        if (open.size() <= total) open.resize(total + 1);
        open[total].push_back(index);
    };
    auto estimate = [&](const BoardModel& m) {
        // With an estimate of 0 the total is the number of moves made, and the search becomes
        // breadth-first.
        return options.useDistanceBound ? static_cast<uint32_t>(m.DistanceBound()) : 0u;
    };

    std::vector<uint8_t> key;
    model.Encode(key);
    bool added = false;
    store.Insert(key, added);
    nodes.push_back({0, 0, estimate(model), 0, false});
    push(0);

    std::vector<SolverMove> legal;
    SnakeState saved;
    // A snake 3 cells from its hole starts in bucket 3. A step nearer gives 1 + 2 and stays there;
    // a step away gives 1 + 4 and waits in bucket 5. The size is read afresh each round because
    // push can add buckets.
    for (size_t total = 0; total < open.size(); ++total) {
        while (!open[total].empty()) {
            const uint32_t index = open[total].back();
            open[total].pop_back();
            SearchNode& node = nodes[index];
            // A position reached again by a shorter way is pushed a second time and its older
            // entry stays behind. Such leftovers are recognised by the closed flag or by a total
            // that no longer fits.
            if (node.closed || node.cost + node.bound != total) continue;
            node.closed = true;
            model.Decode(store.Key(index));
            // Tested when a position is taken out, not when it is first found: by then no open
            // position has a smaller total, so the way to it is a shortest one.
            if (model.Won()) {
                result.status = SolveStatus::Solved;
                result.moves = Replay(level, store, nodes, index);
                result.statesExplored = store.size();
                return result;
            }
            model.LegalMoves(legal);
            // Copied before the loop, because adding nodes below may move the vector and leave the
            // reference `node` dangling.
            const uint32_t cost = nodes[index].cost + 1;
            for (size_t k = 0; k < legal.size(); ++k) {
                const size_t moved = legal[k].snake;
                // A move changes one snake, so putting that snake back restores the parent's
                // position without unpacking the key again for each move.
                saved = model.snakes()[moved];
                model.Apply(legal[k]);
                const uint32_t bound = estimate(model);
                model.Encode(key);
                model.SetSnake(moved, saved);
                // Checked before the lookup, so a full store ends the search even if this child is
                // already known. The result then says nothing about whether the level can be won.
                if (store.size() >= options.maxStates) {
                    result.status = SolveStatus::GaveUp;
                    result.statesExplored = store.size();
                    return result;
                }
                const uint32_t at = store.Insert(key, added);
                const auto moveIndex = static_cast<uint16_t>(k);
                if (added) {
                    nodes.push_back({index, cost, bound, moveIndex, false});
                } else if (!nodes[at].closed && cost < nodes[at].cost) {
                    nodes[at].parent = index;
                    nodes[at].cost = cost;
                    nodes[at].moveIndex = moveIndex;
                } else {
                    continue;
                }
                push(at);
            }
        }
    }
    // The buckets have run empty below the cap, so each position reachable from the start was
    // expanded without a win: this is a proof, unlike GaveUp.
    result.status = SolveStatus::Unsolvable;
    result.statesExplored = store.size();
    return result;
}

// Gives, for a colour key "red", text such as "red head (2,3) -> (3,3) into the hole", with the
// column before the row. The move's snake index must belong to this level.
std::string DescribeMove(const LevelData& level, const SolverMove& move) {
    // Appended piece by piece: GCC 12 at -O2 reports a false -Wrestrict on "literal" + std::string.
    auto appendCell = [](std::string& text, Cell c) {
        text += '(';
        text += std::to_string(c.x);
        text += ',';
        text += std::to_string(c.y);
        text += ')';
    };
    std::string text = level.snakes[move.snake].colorKey;
    text += move.end == SnakeEnd::Head ? " head " : " tail ";
    appendCell(text, move.from);
    text += " -> ";
    appendCell(text, move.to);
    if (move.entersHole) text += " into the hole";
    return text;
}

}  // namespace Brisklane::LevelTools
