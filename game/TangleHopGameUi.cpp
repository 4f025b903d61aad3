// Interface glue of the board: authored labels and the pointer-over-interface test.
#include "engine/core/GameObject.h"
#include "game/TangleHopGame.h"

namespace Brisklane {

bool TangleHopGame::IsPointerOverInterface() const { return false; }

bool TangleHopGame::SetLabelText(GameObject*, const std::string&) { return false; }

}  // namespace Brisklane
