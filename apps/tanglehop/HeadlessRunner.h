// Runs the game without a window on a fixed time step, driven by a script, writing a JSON
// Lines trace of every frame.
#pragma once

#include <ostream>

#include "apps/tanglehop/AppOptions.h"

namespace TangleHop {

// Exit status: 0 when the run completed, 1 when the game could not start, 2 for bad input.
int RunHeadless(const AppOptions& options, std::ostream& errors);

}  // namespace TangleHop
