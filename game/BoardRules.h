// The occupancy rules of the board as plain functions, shared by the board component and the
// level tools (linter, solver), so that both decide every move the same way.
#pragma once

#include <cstddef>
#include <vector>

#include "game/LevelData.h"

namespace Brisklane::BoardRules {

inline bool IsOutside(int c, int r, int cols, int rows) {
    return c < 0 || r < 0 || c >= cols || r >= rows;
}

inline bool IsWallCell(const std::vector<GridPos>& walls, int c, int r) {
    for (const GridPos& wall : walls) {
        if (wall.x == c && wall.y == r) return true;
    }
    return false;
}

// Whether segment `index` of a body of `count` segments closes its cell to a step of the
// moving end. On the moving snake itself the far end does not count: it leaves that cell in
// the same step, so a head may close a loop onto its own tail end and vice versa.
inline bool SegmentBlocksStep(size_t index, size_t count, bool isMovingSnake, bool headMoves) {
    if (!isMovingSnake) return true;
    if (headMoves && index + 1 == count) return false;
    if (!headMoves && index == 0) return false;
    return true;
}

// Whether a body has a segment at (c, r) that blocks the step (see SegmentBlocksStep).
inline bool BodyBlocksStep(const std::vector<Engine::Cell>& segments, int c, int r,
                           bool isMovingSnake, bool headMoves) {
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].x == c && segments[i].y == r &&
            SegmentBlocksStep(i, segments.size(), isMovingSnake, headMoves)) {
            return true;
        }
    }
    return false;
}

}  // namespace Brisklane::BoardRules
