// The game's shell in the runner's trace: the settings, the pause state and the home screen.
#pragma once

#include "engine/core/JsonWriter.h"

namespace Engine {
class World;
}

namespace TangleHop {

// Writes `settings` ({soundOn, colorSymbols, shown}: the stored settings and whether the scene's
// settings panel is shown, null without one), `paused` (null without a pause menu) and `home`
// (null unless the scene is the home screen) and `ending` (whether the win panel shows the
// ending after the last level; null without the panels).
void DescribeShell(const Engine::World& world, Engine::JsonWriter& out);

}  // namespace TangleHop
