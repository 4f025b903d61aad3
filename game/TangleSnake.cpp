/*
 * Moves a snake's list of cells, carries its drawn points along, and slides those points into a
 * hole. When one end leads, the cell given up by the other end goes on a history stack; stepping
 * back takes it off again, so moves can be undone until the opposite end leads. During hole entry
 * cells are removed at once while their points stay, and the slide merges the surplus frame by
 * frame. Init must come first, as it sets the cell size and origin that place the points.
 */
#include "game/TangleSnake.h"

#include <glm/geometric.hpp>

#include "game/BoardSpace.h"

namespace Brisklane {
namespace {

constexpr float SLIDE_CELLS_PER_SECOND = 12.0f;
constexpr float MERGE_DISTANCE = 0.02f;

// Moves p at most `step` along the straight line to q.
Vec3 MoveTowards(Vec3 p, Vec3 q, float step) {
    const Vec3 d = q - p;
    const float distance = glm::length(d);
    // Lands on q exactly instead of overshooting: with step 0.2, a gap of 0.1 closes and one of
    // 1.0 shrinks to 0.8. A zero distance must not reach the division.
    if (distance <= step || distance == 0.0f) return q;
    return p + d / distance * step;
}

// Room for the moves of a level's play, so that the histories do not grow step by step.
constexpr size_t HISTORY_RESERVE = 256;

}  // namespace

Vec3 TangleSnake::GridToWorld(Cell cell) const {
    return CellCentre(gridOrigin_, cellSize_, cell);
}

void TangleSnake::Init(const std::string& key, Color color, const std::vector<Cell>& segs,
                       float cellSize, Vec3 gridOrigin, bool moveByTail) {
    colorKey = key;
    snakeColor = color;
    canMoveByTail = moveByTail;
    cellSize_ = cellSize;
    gridOrigin_ = gridOrigin;
    segments = segs;
    realWorldPositions.clear();
    for (Cell c : segments)
        realWorldPositions.push_back(GridToWorld(c));
    tailHistory.reserve(HISTORY_RESERVE);
    headHistory.reserve(HISTORY_RESERVE);
}

// Needs at least one segment. Cells A, B, C led into N become N, A, B, and C goes on the tail
// history.
void TangleSnake::PullHeadForward(Cell newPos) {
    tailHistory.push_back(segments.back());
    segments.pop_back();
    segments.insert(segments.begin(), newPos);
    // Each remaining cell keeps its drawn point under its new index, and the new head starts at
    // the old head's point, so nothing jumps.
    if (!isDragging && !realWorldPositions.empty()) {
        const Vec3 head = realWorldPositions.front();
        realWorldPositions.pop_back();
        realWorldPositions.insert(realWorldPositions.begin(), head);
    }
    // These cells led on from the old head position and no longer join the body.
    headHistory.clear();
}

// Undoes the latest PullHeadForward: N, A, B becomes A, B, C again. N goes on the head history,
// which lets PushTailForward reverse this step.
bool TangleSnake::PushHeadBackward() {
    if (tailHistory.empty()) return false;
    headHistory.push_back(segments.front());
    segments.erase(segments.begin());
    if (!realWorldPositions.empty()) realWorldPositions.erase(realWorldPositions.begin());
    const Cell restored = tailHistory.back();
    tailHistory.pop_back();
    segments.push_back(restored);
    realWorldPositions.push_back(realWorldPositions.empty() ? GridToWorld(restored)
                                                            : realWorldPositions.back());
    return true;
}

// Mirror of PullHeadForward: A, B, C led into N become B, C, N, and A goes on the head history.
void TangleSnake::PullTailBackward(Cell newPos) {
    headHistory.push_back(segments.front());
    segments.erase(segments.begin());
    segments.push_back(newPos);
    if (!isDragging && !realWorldPositions.empty()) {
        const Vec3 tail = realWorldPositions.back();
        realWorldPositions.erase(realWorldPositions.begin());
        realWorldPositions.push_back(tail);
    }
    tailHistory.clear();
}

bool TangleSnake::PushTailForward() {
    if (headHistory.empty()) return false;
    tailHistory.push_back(segments.back());
    segments.pop_back();
    if (!realWorldPositions.empty()) realWorldPositions.pop_back();
    const Cell restored = headHistory.back();
    headHistory.pop_back();
    segments.insert(segments.begin(), restored);
    realWorldPositions.insert(realWorldPositions.begin(), realWorldPositions.empty()
                                                              ? GridToWorld(restored)
                                                              : realWorldPositions.front());
    return true;
}

// Leaves realWorldPositions alone: the surplus point is what UpdateHoleSlide then draws in.
void TangleSnake::RemoveSegmentForHole() {
    if (segments.empty()) return;
    if (enteringHoleFrom == TAIL) {
        segments.erase(segments.begin());
    } else {
        segments.pop_back();
    }
    SpawnHoleBurst();
}

void TangleSnake::UpdateHoleSlide(float deltaTime) {
    auto& P = realWorldPositions;
    const auto& S = segments;
    const float step = cellSize_ * SLIDE_CELLS_PER_SECOND * deltaTime;
    if (enteringHoleFrom == HEAD) {
        for (size_t i = 0; i < P.size(); ++i) {
            Vec3 target = holeWorldPos_;
            if (i < S.size()) {
                target = GridToWorld(S[i]);
            } else if (i > 0) {
                // With 5 points and 3 cells, point 3 chases point 2 and point 4 chases point 3.
                target = P[i - 1];
            }
            P[i] = MoveTowards(P[i], target, step);
        }
        while (P.size() > 1 && P.size() > S.size() &&
               glm::distance(P.back(), P[P.size() - 2]) < MERGE_DISTANCE) {
            P.pop_back();
        }
    } else {
        const auto N = static_cast<long>(P.size());
        const auto n = static_cast<long>(S.size());
        for (long idx = 0; idx < N; ++idx) {
            // Lines both lists up at the tail end. With 5 points and 3 cells, point 2 gets cell 0,
            // while points 0 and 1 give -2 and -1 and chase the next point; hence the signed type.
            const long j = n + idx - N;
            Vec3 target = holeWorldPos_;
            if (j >= 0 && j < n) {
                target = GridToWorld(S[static_cast<size_t>(j)]);
            } else if (idx != N - 1) {
                target = P[static_cast<size_t>(idx + 1)];
            }
            P[static_cast<size_t>(idx)] = MoveTowards(P[static_cast<size_t>(idx)], target, step);
        }
        while (P.size() > 1 && P.size() > S.size() && glm::distance(P[0], P[1]) < MERGE_DISTANCE) {
            P.erase(P.begin());
        }
    }
    // The merging above keeps at least one point, so the list can empty only here, once each point
    // is within MERGE_DISTANCE of the hole.
    if (S.empty()) {
        bool allArrived = true;
        for (Vec3& p : P) {
            p = MoveTowards(p, holeWorldPos_, step);
            if (glm::distance(p, holeWorldPos_) > MERGE_DISTANCE) allArrived = false;
        }
        if (allArrived) P.clear();
    }
}

void TangleSnake::SetInHole() {
    autoSolveLookTarget.reset();
    inHole = true;
    autoSolving = false;
    autoSolveHighlighted = false;
    HideVisuals();
}

}  // namespace Brisklane
