// Boosters of the board: their buttons, the targets the input step hands them and their
// per-frame looks. Until the boosters exist no mode is ever entered, so a pending mode is
// simply dropped and the per-frame steps have nothing to do.
#include "game/TangleHopGame.h"

namespace Brisklane {

void TangleHopGame::CreateBoosterButtons() {}

void TangleHopGame::UpdateBoosterLockState() {}

void TangleHopGame::BreakWallAtCell(Cell) {
    _breakingWall = false;
}

void TangleHopGame::PickAutoSolveSnake(Cell) {
    _pickingAutoSolve = false;
}

void TangleHopGame::UpdateWallHighlight() {}

void TangleHopGame::UpdateBoosterActiveTint() {}

void TangleHopGame::UpdateWallDebris() {}

}  // namespace Brisklane
