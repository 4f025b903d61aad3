// The game in a window: SDL window and GL renderer, SDL sound, real time.
#pragma once

#include <ostream>

#include "apps/tanglehop/AppOptions.h"

namespace TangleHop {

// Opens the window (--window WxH) and runs the game from the first scene until the window is
// closed; with --frames N it stops after N frames, and with --screenshot FILE it writes the
// last frame shown. Returns 0; 1 with the reason in `errors` when the window, GL or the first
// scene cannot start; 2 when --scene names a scene that does not exist.
int RunWindowed(const AppOptions& options, std::ostream& errors);

}  // namespace TangleHop
