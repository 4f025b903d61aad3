// Registers the game's component types for scene files.
#pragma once

namespace Brisklane {
void RegisterGameComponents();
}
