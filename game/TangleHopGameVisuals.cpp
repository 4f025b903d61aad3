// Board visuals: effects triggered by the rules.
#include "game/TangleHopGame.h"

namespace Brisklane {

void TangleHopGame::FlashTile(Cell) {}

}  // namespace Brisklane
