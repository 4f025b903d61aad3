// Board visuals: effects triggered by the rules and animated once per frame. They draw
// nothing yet; the rules call them at the moments the effects belong to.
#include "game/TangleHopGame.h"

namespace Brisklane {

void TangleHopGame::FlashTile(Cell) {}

void TangleHopGame::UpdateHoleBounce() {}

void TangleHopGame::UpdateTileFlashes() {}

}  // namespace Brisklane
