// A position for the solver: the grid, its walls and holes, and every snake with the history
// stacks that let its ends step back along the way it came. Built from a level file's record
// or from a board in play (game/solver/BoardPosition.h).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/LevelData.h"

namespace Brisklane {

struct SolverSnake {
    std::string colorKey;
    bool canMoveByTail = true;
    std::vector<Cell> segments;     // head first; the last cell is the tail end
    std::vector<Cell> tailHistory;  // cells the tail end has left, most recent last
    std::vector<Cell> headHistory;  // cells the head has left, most recent last
    bool gone = false;              // in its hole or on its way there: takes no part any more
};

struct SolverHole {
    std::string colorKey;
    Cell position{0, 0};
};

struct SolverPosition {
    int cols = 0;
    int rows = 0;
    std::vector<Cell> walls;
    std::vector<SolverHole> holes;
    std::vector<SolverSnake> snakes;  // in the board's order
};

// The level's starting position: its snakes without any history.
SolverPosition PositionFromLevel(const LevelData& level);

}  // namespace Brisklane
