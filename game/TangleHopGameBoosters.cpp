// Booster actions of the board. The input step hands them the pressed cell while a booster
// waits for its target.
#include "game/TangleHopGame.h"

namespace Brisklane {

void TangleHopGame::BreakWallAtCell(Cell) { _breakingWall = false; }

void TangleHopGame::PickAutoSolveSnake(Cell) { _pickingAutoSolve = false; }

}  // namespace Brisklane
