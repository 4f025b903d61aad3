/*
 * Finds a shortest solution by a best-first search over board states packed into byte keys. Solve
 * calls Prepare to check the position and lay out the key, then runs Search once or twice: first
 * on a relaxed board if some snake can only back up along its history, then on the real rules.
 * Search pops a state, decodes it into the shared cells_, gone_ and trail_, and Expand feeds its
 * successors through AddChild into the table and the open buckets. MovesTo reads the last search's
 * nodes, so it must run before another one starts.
 */
#include "game/solver/SearchSpace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>

namespace Brisklane {
namespace {

// Right, left, up (row - 1), down, as the board's neighbours are tried.
constexpr int STEP_X[4] = {1, -1, 0, 0};
constexpr int STEP_Y[4] = {0, 0, -1, 1};

constexpr uint32_t EMPTY = std::numeric_limits<uint32_t>::max();
constexpr size_t MAX_CELLS = 0xFFFF;  // the cell count itself marks a snake that has gone
// Keeps a snake's index within the 16 bits that PackMove gives it.
constexpr size_t MAX_SNAKES = 0xFFFF;
constexpr size_t TRAIL_BYTES = 4;
// Fits the 16-bit distance tables and cannot be a real distance, since a path is shorter than the
// cell count, which stays below this value.
constexpr int UNREACHABLE = 0xFFFF;

// Bits 0 to 15 hold the snake, 16 the tail flag, 17 and 18 the direction, 19 the step back and 20
// the capture. Snake 2 moving its tail down into a hole packs to 0x170002; MovesTo unpacks the
// same layout.
uint32_t PackMove(size_t snake, bool tail, int direction, bool stepBack, bool entersHole) {
    return static_cast<uint32_t>(snake) | (tail ? 1u << 16 : 0u) |
           (static_cast<uint32_t>(direction) << 17) | (stepBack ? 1u << 19 : 0u) |
           (entersHole ? 1u << 20 : 0u);
}

// Lowest bit first, and a field may cross bytes: value 5 in 3 bits at position 6 sets bit 6,
// clears bit 7 and sets bit 0 of the next byte. Zero bits are cleared explicitly because AddChild
// writes over a copy of the parent's key.
void WriteBits(uint8_t* key, size_t at, unsigned width, uint32_t value) {
    for (unsigned b = 0; b < width; ++b, ++at) {
        const auto mask = static_cast<uint8_t>(1u << (at & 7));
        if ((value >> b) & 1u) {
            key[at >> 3] |= mask;
        } else {
            key[at >> 3] &= static_cast<uint8_t>(~mask);
        }
    }
}

uint32_t ReadBits(const uint8_t* key, size_t at, unsigned width) {
    uint32_t value = 0;
    for (unsigned b = 0; b < width; ++b, ++at) {
        if ((key[at >> 3] >> (at & 7)) & 1u) value |= 1u << b;
    }
    return value;
}

// The width must hold the value itself, not just the numbers below it, because the cell count is
// stored as the mark of a gone snake: 49 needs 6 bits, 64 needs 7.
unsigned BitsFor(size_t value) {
    unsigned bits = 1;
    while ((size_t{1} << bits) <= value)
        ++bits;
    return bits;
}

int Distance(int a, int b, int cols) {
    return std::abs(a % cols - b % cols) + std::abs(a / cols - b / cols);
}

}  // namespace

bool SearchSpace::Prepare(const SolverPosition& position, SolveStatus& status) {
    // Stands for every early return below. Solve replaces it after a successful Prepare, and an
    // unwinnable but well-formed position changes it to None at the end.
    status = SolveStatus::Invalid;
    if (position.cols <= 0 || position.rows <= 0) return false;
    const size_t cells = static_cast<size_t>(position.cols) * static_cast<size_t>(position.rows);
    if (cells >= MAX_CELLS || position.snakes.size() > MAX_SNAKES) return false;
    cols_ = position.cols;
    cellCount_ = static_cast<int>(cells);
    cellBits_ = BitsFor(cells);
    auto index = [&](Cell c) {
        const bool inside = c.x >= 0 && c.y >= 0 && c.x < position.cols && c.y < position.rows;
        return inside ? c.y * cols_ + c.x : -1;
    };
    wall_.assign(cells, 0);
    for (Cell w : position.walls) {
        if (index(w) >= 0) wall_[static_cast<size_t>(index(w))] = 1;
    }
    const size_t count = position.snakes.size();
    holes_.assign(count, {});
    holeDistance_.resize(count);
    length_.assign(count, 0);
    cellStart_.assign(count, 0);
    bitStart_.assign(count, 0);
    tailMovable_.assign(count, false);
    retreats_.assign(count, false);
    trailSlot_.assign(count, 0);
    occupant_.assign(cells, 0);
    // Only noted here, so that the remaining snakes are still checked and a malformed position is
    // reported as Invalid rather than None.
    bool winnable = true;
    size_t cellAt = 0;
    size_t bitAt = 0;
    for (size_t s = 0; s < count; ++s) {
        const SolverSnake& snake = position.snakes[s];
        const size_t length = snake.gone ? 1 : snake.segments.size();
        if (!snake.gone) {
            if (length == 0) winnable = false;  // never captured, so never in a hole
            for (size_t i = 0; i < length; ++i) {
                const int at = index(snake.segments[i]);
                // Here occupant_ serves to find overlaps, within one snake as well as between two.
                if (at < 0 || wall_[static_cast<size_t>(at)] || occupant_[static_cast<size_t>(at)])
                    return false;
                occupant_[static_cast<size_t>(at)] = static_cast<uint32_t>(s + 1);
                // Each cell must touch the one before it, since the key stores the body as steps
                // of one cell.
                if (i > 0 && Distance(at, index(snake.segments[i - 1]), cols_) != 1) return false;
            }
            for (const SolverHole& hole : position.holes) {
                if (hole.colorKey == snake.colorKey && index(hole.position) >= 0)
                    holes_[s].push_back(index(hole.position));
            }
            if (holes_[s].empty()) winnable = false;
            // Needs the walls and this snake's holes in place. A gone snake gets no fresh table,
            // and EndBound returns 0 for it without looking.
            FillHoleDistances(s);
            for (Cell c : snake.tailHistory) {
                if (index(c) < 0) return false;
            }
        }
        // A gone snake still takes one cell, which gives it a head field in the key for the gone
        // mark.
        length_[s] = std::max<size_t>(length, 1);
        cellStart_[s] = cellAt;
        bitStart_[s] = bitAt;
        cellAt += length_[s];
        // The head's cell in full, then 2 bits per further cell: on a 7 x 7 board a snake of 5
        // takes 6 + 8 = 14 bits.
        bitAt += cellBits_ + 2 * (length_[s] - 1);
        tailMovable_[s] = !snake.gone && snake.canMoveByTail && length >= 2;
        // Such a snake can only back up over cells its tail has left, so its history is part of
        // the state. The two flags exclude each other.
        retreats_[s] = !snake.gone && !snake.canMoveByTail && length >= 2;
    }
    // Expand expects an all-zero map on entry and leaves it so.
    std::fill(occupant_.begin(), occupant_.end(), 0);
    cells_.assign(cellAt, 0);
    gone_.assign(count, 0);
    trail_.assign(count, 0);
    // Rounded up to whole bytes so that the trail ids after the body can be copied with memcpy.
    bodyBytes_ = (bitAt + 7) / 8;
    size_t slot = bodyBytes_;
    for (size_t s = 0; s < count; ++s) {
        if (!retreats_[s]) continue;
        trailSlot_[s] = slot;
        slot += TRAIL_BYTES;
    }
    if (!winnable) {
        status = SolveStatus::None;
        return false;
    }
    return true;
}

int SearchSpace::Neighbour(int cell, int direction) const {
    const int x = cell % cols_ + STEP_X[direction];
    const int y = cell / cols_ + STEP_Y[direction];
    // The x test stops a step from wrapping into the next row: on 7 columns, right of cell 6 would
    // otherwise be cell 7.
    if (x < 0 || x >= cols_ || y < 0 || y * cols_ + x >= cellCount_) return -1;
    return y * cols_ + x;
}

void SearchSpace::WriteSnake(uint8_t* key, size_t s, const uint16_t* cells, bool gone) const {
    size_t at = bitStart_[s];
    WriteBits(key, at, cellBits_, gone ? static_cast<uint32_t>(cellCount_) : cells[0]);
    at += cellBits_;
    for (size_t i = 1; i < length_[s]; ++i, at += 2) {
        // A gone snake's steps are written as 0, so that states differing only in where it lay
        // before it left share one key.
        uint32_t direction = 0;
        if (!gone) {
            const int dx = cells[i] % cols_ - cells[i - 1] % cols_;
            const int dy = cells[i] / cols_ - cells[i - 1] / cols_;
            direction = dx == 1 ? 0 : dx == -1 ? 1 : dy == -1 ? 2 : 3;
        }
        WriteBits(key, at, 2, direction);
    }
}

void SearchSpace::Decode(const uint8_t* key, Mode mode) {
    for (size_t s = 0; s < length_.size(); ++s) {
        size_t at = bitStart_[s];
        uint16_t* cells = &cells_[cellStart_[s]];
        const uint32_t head = ReadBits(key, at, cellBits_);
        at += cellBits_;
        gone_[s] = head == static_cast<uint32_t>(cellCount_);
        // Its cells_ and trail_ entries keep old values, so readers must test gone_ first.
        if (gone_[s]) continue;
        cells[0] = static_cast<uint16_t>(head);
        for (size_t i = 1; i < length_[s]; ++i, at += 2) {
            const auto direction = static_cast<int>(ReadBits(key, at, 2));
            // Rebuilt from the head outwards, each cell from the one before it.
            cells[i] = static_cast<uint16_t>(Neighbour(cells[i - 1], direction));
        }
        if (mode == Mode::Trails && retreats_[s])
            std::memcpy(&trail_[s], key + trailSlot_[s], TRAIL_BYTES);
    }
}

void SearchSpace::EncodeStart(const SolverPosition& position, Mode mode) {
    childKey_.assign(keyBytes_, 0);
    // Node 0 stands for the empty history, so trail id 0 means there is nothing to back up over.
    trails_.assign(1, TrailNode{});
    trailSlots_.assign(1024, EMPTY);
    for (size_t s = 0; s < position.snakes.size(); ++s) {
        const SolverSnake& snake = position.snakes[s];
        scratchCells_.clear();
        if (!snake.gone) {
            for (Cell c : snake.segments)
                scratchCells_.push_back(static_cast<uint16_t>(c.y * cols_ + c.x));
        }
        if (scratchCells_.empty()) scratchCells_.push_back(0);
        WriteSnake(childKey_.data(), s, scratchCells_.data(), snake.gone);
        if (mode != Mode::Trails || !retreats_[s]) continue;
        uint32_t trail = 0;
        for (Cell c : snake.tailHistory)
            trail = InternTrail(static_cast<uint16_t>(c.y * cols_ + c.x), trail);
        std::memcpy(childKey_.data() + trailSlot_[s], &trail, TRAIL_BYTES);
    }
}

// Gives equal histories the same id by storing each distinct pair of cell and node below it once.
// Two keys can then be compared by 4 bytes instead of whole histories, and backing up is just
// following below.
uint32_t SearchSpace::InternTrail(uint16_t cell, uint32_t below) {
    // Growing at half full keeps an empty slot for the probe loops to end on; doubling keeps the
    // size a power of two, which the mask needs.
    if (trails_.size() * 2 >= trailSlots_.size()) {
        std::vector<uint32_t> old(trailSlots_.size() * 2, EMPTY);
        old.swap(trailSlots_);
        const size_t mask = trailSlots_.size() - 1;
        for (uint32_t id : old) {
            if (id == EMPTY) continue;
            size_t slot = (trails_[id].below * 0x9E3779B1u ^ trails_[id].cell) & mask;
            while (trailSlots_[slot] != EMPTY)
                slot = (slot + 1) & mask;
            trailSlots_[slot] = id;
        }
    }
    const size_t mask = trailSlots_.size() - 1;
    for (size_t slot = (below * 0x9E3779B1u ^ cell) & mask;; slot = (slot + 1) & mask) {
        const uint32_t id = trailSlots_[slot];
        if (id == EMPTY) {
            trailSlots_[slot] = static_cast<uint32_t>(trails_.size());
            trails_.push_back({below, cell});
            return trailSlots_[slot];
        }
        if (trails_[id].below == below && trails_[id].cell == cell) return id;
    }
}

size_t SearchSpace::Hash(const uint8_t* key) const {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(key), keyBytes_));
}

void SearchSpace::GrowTable() {
    std::vector<uint32_t> old(slots_.size() * 2, EMPTY);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (uint32_t index : old) {
        if (index == EMPTY) continue;
        size_t slot = Hash(Key(index)) & mask;
        while (slots_[slot] != EMPTY)
            slot = (slot + 1) & mask;
        slots_[slot] = index;
    }
}

uint32_t SearchSpace::Insert(const uint8_t* key, bool& added) {
    // Counts the coming entry, so the table stays at most half full and the probe below always
    // ends.
    if ((nodes_.size() + 1) * 2 > slots_.size()) GrowTable();
    const size_t mask = slots_.size() - 1;
    for (size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
        const uint32_t index = slots_[slot];
        if (index == EMPTY) {
            added = true;
            // The new index is nodes_.size(), so the caller must push the matching node before the
            // next Insert, or keys_ and nodes_ fall out of step.
            slots_[slot] = static_cast<uint32_t>(nodes_.size());
            // The key must not point into keys_ itself, as this insert may move that storage;
            // callers pass childKey_.
            keys_.insert(keys_.end(), key, key + keyBytes_);
            return slots_[slot];
        }
        if (std::memcmp(Key(index), key, keyBytes_) == 0) {
            added = false;
            return index;
        }
    }
}

bool SearchSpace::BlocksStep(int target, size_t s, bool headMoves) const {
    if (target < 0 || wall_[static_cast<size_t>(target)]) return true;
    const uint32_t occupant = occupant_[static_cast<size_t>(target)];
    if (occupant == 0) return false;
    if (occupant != s + 1) return true;
    const uint16_t* cells = &cells_[cellStart_[s]];
    const int farEnd = headMoves ? cells[length_[s] - 1] : cells[0];
    // The far end leaves its cell in the same move, so it may be stepped onto: a snake of 4
    // filling a 2 x 2 square can go round in place.
    return target != farEnd;
}

bool SearchSpace::IsOwnHole(size_t s, int cell) const {
    return std::find(holes_[s].begin(), holes_[s].end(), cell) != holes_[s].end();
}

// Breadth-first from all of the snake's holes at once, so a cell 3 steps from one hole and 5 from
// another gets 3. Snakes in the way are ignored, which keeps the distance from exceeding the moves
// needed.
void SearchSpace::FillHoleDistances(size_t s) {
    std::vector<uint16_t>& distance = holeDistance_[s];
    distance.assign(static_cast<size_t>(cellCount_), UNREACHABLE);
    std::vector<int>& queue = scratchQueue_;
    queue.clear();
    for (int hole : holes_[s]) {
        // A distance of 0 means the hole is already queued, so a hole listed twice counts once.
        if (wall_[static_cast<size_t>(hole)] || distance[static_cast<size_t>(hole)] == 0) continue;
        distance[static_cast<size_t>(hole)] = 0;
        queue.push_back(hole);
    }
    for (size_t next = 0; next < queue.size(); ++next) {
        const int at = queue[next];
        for (int d = 0; d < 4; ++d) {
            const int to = Neighbour(at, d);
            if (to < 0 || wall_[static_cast<size_t>(to)] ||
                distance[static_cast<size_t>(to)] != UNREACHABLE)
                continue;
            distance[static_cast<size_t>(to)] =
                static_cast<uint16_t>(distance[static_cast<size_t>(at)] + 1);
            queue.push_back(to);
        }
    }
}

int SearchSpace::Term(size_t s, const uint16_t* cells, bool withTail) const {
    const std::vector<uint16_t>& distance = holeDistance_[s];
    int best = distance[cells[0]];
    if (withTail) best = std::min<int>(best, distance[cells[length_[s] - 1]]);
    // Unguided, a reachable snake adds 0 and states come out by cost alone, but a dead end is
    // still reported. With the head 4 away and a movable tail 2 away, the guided term is 2.
    return guided_ || best == UNREACHABLE ? best : 0;
}

int SearchSpace::EndBound(size_t s, bool withTail) const {
    return gone_[s] ? 0 : Term(s, &cells_[cellStart_[s]], withTail);
}

// A move shifts one snake by one cell, so it lowers the sum by at most 1. The sum therefore never
// exceeds the moves left, and a state has its lowest cost when it is first closed.
int SearchSpace::Bound(Mode mode) const {
    int total = 0;
    for (size_t s = 0; s < length_.size(); ++s) {
        const int term = EndBound(s, tailMovable_[s] || (mode == Mode::Relaxed && retreats_[s]));
        if (term == UNREACHABLE) return UNREACHABLE;
        total += term;
    }
    return total;
}

bool SearchSpace::OverLimits() {
    // States of an earlier relaxed search count towards the same limit.
    if (statesSearched_ + nodes_.size() >= maxStates_) return true;
    // The clock is read only on every 256th call, so a search can run slightly past its deadline.
    if (!timed_ || (++expansions_ & 255) != 0) return false;
    return std::chrono::steady_clock::now() >= deadline_;
}

// Expects the parent decoded in cells_, its estimate in bound_ and, unless the snake has gone, the
// new body in scratchCells_. Only the moved snake's fields of the parent's key are rewritten.
void SearchSpace::AddChild(uint32_t parent, uint32_t move, size_t s, bool gone, uint32_t trail,
                           Mode mode) {
    std::memcpy(childKey_.data(), Key(parent), keyBytes_);
    WriteSnake(childKey_.data(), s, scratchCells_.data(), gone);
    // A captured snake arrives with trail 0, so its old history does not split otherwise equal
    // states.
    if (mode == Mode::Trails && retreats_[s])
        std::memcpy(childKey_.data() + trailSlot_[s], &trail, TRAIL_BYTES);
    // The estimate changes only in the moved snake's term.
    const bool withTail = tailMovable_[s] || (mode == Mode::Relaxed && retreats_[s]);
    const int term = gone ? 0 : Term(s, scratchCells_.data(), withTail);
    // Walls never move: an end that no path leads from to a hole never gets there.
    if (term == UNREACHABLE) return;
    // With a parent estimate of 7 and this snake going from 3 to 2, the child gets 6.
    const auto bound = static_cast<uint32_t>(bound_ - EndBound(s, withTail) + term);
    const uint32_t cost = nodes_[parent].cost + 1;
    bool added = false;
    const uint32_t at = Insert(childKey_.data(), added);
    if (added) {
        nodes_.push_back({parent, move, cost, bound, false});
    } else if (!nodes_[at].closed && cost < nodes_[at].cost) {
        // A cheaper way to a state still open: the estimate stays, as it depends on the state
        // alone, and the entry already in the buckets goes stale for Search to skip.
        nodes_[at].parent = parent;
        nodes_[at].move = move;
        nodes_[at].cost = cost;
    } else {
        return;
    }
    if (cost + bound > maxMoves_) {
        cutByLength_ = true;  // a solution through here would be too long
        return;
    }
    Open(at);
}

// Buckets are indexed by cost plus estimate, then by estimate, so adding and taking need no
// sorting.
void SearchSpace::Open(uint32_t index) {
    const size_t total = nodes_[index].cost + nodes_[index].bound;
    if (open_.size() <= total) open_.resize(total + 1);
    auto& byBound = open_[total];
    if (byBound.size() <= nodes_[index].bound) byBound.resize(nodes_[index].bound + 1);
    byBound[nodes_[index].bound].push_back(index);
}

bool SearchSpace::PopOpen(size_t total, uint32_t& index) {
    auto& byBound = open_[total];
    // Among equal totals the smallest estimate goes first: at total 12, cost 10 with 2 to go comes
    // before cost 7 with 5 to go. This heads for a finish rather than widening the search.
    for (size_t bound = 0; bound < byBound.size(); ++bound) {
        if (byBound[bound].empty()) continue;
        index = byBound[bound].back();
        byBound[bound].pop_back();
        return true;
    }
    return false;
}

// The state must have been decoded just before. Its snakes are marked in occupant_ for the length
// of the call, and cells_ stays untouched so that the same marks can be removed at the end.
void SearchSpace::Expand(uint32_t index, Mode mode) {
    for (size_t s = 0; s < length_.size(); ++s) {
        if (gone_[s]) continue;
        for (size_t i = 0; i < length_[s]; ++i)
            occupant_[cells_[cellStart_[s] + i]] = static_cast<uint32_t>(s + 1);
    }
    bound_ = static_cast<int>(nodes_[index].bound);
    for (size_t s = 0; s < length_.size(); ++s) {
        if (gone_[s]) continue;
        const size_t length = length_[s];
        const uint16_t* seg = &cells_[cellStart_[s]];
        const int behindHead = length >= 2 ? seg[1] : -1;
        scratchCells_.resize(length);
        for (int d = 0; d < 4; ++d) {
            const int to = Neighbour(seg[0], d);
            if (to < 0) continue;
            if (to == behindHead) {
                // The cell behind the head is open only to a snake that backs up, with a history
                // left, in the search that tracks histories.
                if (mode != Mode::Trails || !retreats_[s] || trail_[s] == 0) continue;
                const TrailNode top = trails_[trail_[s]];
                const uint32_t occupant = occupant_[top.cell];
                // The tail returns to the top cell of the history, which must be free or be the
                // head's own cell, since the head is leaving it.
                if (occupant != 0 && !(occupant == s + 1 && top.cell == seg[0])) continue;
                // With body h, a, b and t on top of the history, the new body is a, b, t and the
                // trail drops to what lay below t.
                std::copy(seg + 1, seg + length, scratchCells_.begin());
                scratchCells_[length - 1] = top.cell;
                AddChild(index, PackMove(s, false, d, true, false), s, false, top.below, mode);
                continue;
            }
            if (BlocksStep(to, s, true)) continue;
            // One step of an end into an own hole takes the whole snake off the board, so no new
            // body is built.
            const bool captured = IsOwnHole(s, to);
            uint32_t trail = 0;
            if (!captured) {
                scratchCells_[0] = static_cast<uint16_t>(to);
                // With body h, a, b stepping to n, the new body is n, h, a, and the cell b goes on
                // top of the history.
                std::copy(seg, seg + length - 1, scratchCells_.begin() + 1);
                if (mode == Mode::Trails && retreats_[s])
                    trail = InternTrail(seg[length - 1], trail_[s]);
            }
            AddChild(index, PackMove(s, false, d, false, captured), s, captured, trail, mode);
        }
        // The relaxed search has no histories and instead lets a backing snake's tail step to any
        // free neighbour, as if it could be dragged.
        if (!tailMovable_[s] && !(mode == Mode::Relaxed && retreats_[s])) continue;
        for (int d = 0; d < 4; ++d) {
            const int to = Neighbour(seg[length - 1], d);
            // The tail's step back leaves the body where a forward step of the head does.
            if (to < 0 || to == seg[length - 2] || BlocksStep(to, s, false)) continue;
            const bool captured = IsOwnHole(s, to);
            if (!captured) {
                std::copy(seg + 1, seg + length, scratchCells_.begin());
                scratchCells_[length - 1] = static_cast<uint16_t>(to);
            }
            // The trail argument is unused here: no snake that moves by its tail in this mode has
            // a trail slot in the key.
            AddChild(index, PackMove(s, true, d, false, captured), s, captured, 0, mode);
        }
    }
    for (size_t s = 0; s < length_.size(); ++s) {
        if (gone_[s]) continue;
        for (size_t i = 0; i < length_[s]; ++i)
            occupant_[cells_[cellStart_[s] + i]] = 0;
    }
}

SearchSpace::Outcome SearchSpace::Search(Mode mode, const SolverPosition& position,
                                         uint32_t& goal) {
    keyBytes_ = bodyBytes_;
    if (mode == Mode::Trails) {
        keyBytes_ +=
            TRAIL_BYTES * static_cast<size_t>(std::count(retreats_.begin(), retreats_.end(), true));
    }
    // With no snakes the key would be empty; one zero byte keeps it addressable, and the search
    // wins at once with no moves.
    keyBytes_ = std::max<size_t>(keyBytes_, 1);
    keys_.clear();
    nodes_.clear();
    cutByLength_ = false;
    slots_.assign(1024, EMPTY);
    // Emptied but not freed, so the second search reuses the buckets' memory.
    for (auto& byBound : open_) {
        for (auto& bucket : byBound)
            bucket.clear();
    }
    // Runs after keyBytes_ is set, because the start key is sized by it.
    EncodeStart(position, mode);
    bool added = false;
    Insert(childKey_.data(), added);
    Decode(childKey_.data(), mode);
    const int bound = Bound(mode);
    if (bound == UNREACHABLE) return Outcome::Exhausted;
    nodes_.push_back({0, 0, 0, static_cast<uint32_t>(bound), false});
    Open(0);
    // Totals never fall from parent to child, so one upward pass is enough. The size is read again
    // each time because Expand can add buckets.
    for (size_t total = 0; total < open_.size(); ++total) {
        uint32_t index = 0;
        while (PopOpen(total, index)) {
            // This reference must not be used after Expand, which may move nodes_ as it grows.
            Node& node = nodes_[index];
            // Skips entries left behind when a cheaper way to the same state was found.
            if (node.closed || node.cost + node.bound != total) continue;
            node.closed = true;
            Decode(Key(index), mode);
            // Tested when a state is taken out, not when it is made, so the first win has the
            // fewest moves. It also precedes the limits, so a win already in hand is not reported
            // as capped.
            if (std::all_of(gone_.begin(), gone_.end(), [](uint8_t g) { return g != 0; })) {
                goal = index;
                return Outcome::Won;
            }
            if (OverLimits()) return Outcome::Capped;
            Expand(index, mode);
        }
    }
    return Outcome::Exhausted;
}

std::vector<SolverMove> SearchSpace::MovesTo(uint32_t goal, Mode mode) {
    std::vector<uint32_t> path;
    // Node 0 is the start and has no move; when the goal is the start itself, the list stays
    // empty.
    for (uint32_t at = goal; at != 0; at = nodes_[at].parent)
        path.push_back(at);
    std::reverse(path.begin(), path.end());
    std::vector<SolverMove> moves;
    for (uint32_t at : path) {
        // A packed move holds only a direction, so the parent is decoded to find the cell it began
        // from. The mode must be that of the last search, as it decides how the key is read.
        Decode(Key(nodes_[at].parent), mode);
        const uint32_t packed = nodes_[at].move;
        SolverMove move;
        move.snake = packed & 0xFFFFu;
        move.end = (packed >> 16) & 1u ? SnakeEnd::Tail : SnakeEnd::Head;
        const uint16_t* seg = &cells_[cellStart_[move.snake]];
        const int from = move.end == SnakeEnd::Head ? seg[0] : seg[length_[move.snake] - 1];
        const int to = Neighbour(from, static_cast<int>((packed >> 17) & 3u));
        move.from = Cell{from % cols_, from / cols_};
        move.to = Cell{to % cols_, to / cols_};
        move.stepBack = (packed >> 19) & 1u;
        move.entersHole = (packed >> 20) & 1u;
        moves.push_back(move);
    }
    return moves;
}

size_t SearchSpace::StartEstimate(const SolverPosition& position, Mode mode) {
    keyBytes_ = bodyBytes_;
    childKey_.assign(keyBytes_ + TRAIL_BYTES * length_.size(), 0);
    EncodeStart(position, Mode::Plain);
    Decode(childKey_.data(), Mode::Plain);
    const bool guided = guided_;
    // Switched on for this one sum, so the reported estimate is the guided one even if the search
    // runs unguided; a snake with no way to a hole makes it 65535.
    guided_ = true;
    const int bound = Bound(mode);
    guided_ = guided;
    return static_cast<size_t>(bound);
}

SolverResult SearchSpace::Solve(const SolverPosition& position, const SolverLimits& limits) {
    SolverResult result;
    if (!Prepare(position, result.status)) return result;
    maxStates_ = limits.maxStates;
    statesSearched_ = 0;
    timed_ = limits.maxSeconds > 0.0;
    guided_ = limits.guided;
    maxMoves_ = limits.maxMoves;
    expansions_ = 0;
    // Worked out in any case but read only when timed_ is set, so a limit of 0 seconds means no
    // time limit.
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(limits.maxSeconds));
    const bool anyRetreat = std::find(retreats_.begin(), retreats_.end(), true) != retreats_.end();
    result.startEstimate = StartEstimate(position, anyRetreat ? Mode::Trails : Mode::Plain);
    uint32_t goal = 0;
    // Starting as Won lets a board without backing snakes go straight to its single search.
    Outcome outcome = Outcome::Won;
    if (anyRetreat) {
        // The relaxed board proves "none"; only when it can be won is the real one searched.
        outcome = Search(Mode::Relaxed, position, goal);
        statesSearched_ += nodes_.size();
    }
    Mode mode = anyRetreat ? Mode::Trails : Mode::Plain;
    // If the relaxed search ends without a win, its outcome stands and the real search is skipped.
    if (outcome == Outcome::Won) {
        outcome = Search(mode, position, goal);
        statesSearched_ += nodes_.size();
    }
    result.statesSearched = statesSearched_;
    switch (outcome) {
        case Outcome::Won:
            result.status = SolveStatus::Solved;
            result.moves = MovesTo(goal, mode);
            break;
        case Outcome::Exhausted:
            // Running out of states proves there is no solution only if none was dropped for
            // exceeding maxMoves_; otherwise a longer one may exist.
            result.status = cutByLength_ ? SolveStatus::Longer : SolveStatus::None;
            break;
        case Outcome::Capped:
            result.status = SolveStatus::Unknown;
            break;
    }
    return result;
}

}  // namespace Brisklane
