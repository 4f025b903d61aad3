// The position of a board in play, for asking the solver from wherever the player is.
#pragma once

#include "game/solver/SolverPosition.h"

namespace Brisklane {

class TangleHopGame;

// The board's grid, its walls as they stand now (broken ones are gone), its holes and every
// snake with its histories. A snake that is in its hole, sliding into it or flying there under
// the auto-solve booster counts as gone: it can no longer be moved and leaves by itself.
SolverPosition PositionFromBoard(const TangleHopGame& board);

}  // namespace Brisklane
