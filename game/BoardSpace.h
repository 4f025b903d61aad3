// Where the board lies in the world, shared by the board, its snakes and the headless runner:
// the height of the board plane and the centre of a cell.
#pragma once

#include "engine/core/Math.h"

namespace Brisklane {

// Snakes, holes and pointer hits lie in the horizontal plane at this height.
inline constexpr float BOARD_HEIGHT = 0.045f;

// The centre of `cell` at board height, for a grid of cells `cellSize` across whose cell (0, 0)
// is centred at `origin`: columns grow towards +x, rows towards -z.
inline Engine::Vec3 CellCentre(Engine::Vec3 origin, float cellSize, Engine::Cell cell) {
    return {origin.x + static_cast<float>(cell.x) * cellSize, BOARD_HEIGHT,
            origin.z - static_cast<float>(cell.y) * cellSize};
}

}  // namespace Brisklane
