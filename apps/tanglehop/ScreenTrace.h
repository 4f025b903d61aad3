// What the headless runner's trace and the browser page's state hook both describe: the level
// index, the board, the title card, the end-of-level panels, the ads overlay, the example
// screen, the developer panel and the shell; and where a board cell is on screen.
#pragma once

#include "engine/core/JsonWriter.h"

#include "engine/core/Math.h"

namespace Engine {
class World;
}

namespace TangleHop {

// Writes `levelIndex`, the board's members (when a board plays), `title` (on the title card),
// `panels`, `levelClearedLabel`, `overlay`, `example`, `devPanel` and the shell's `settings`,
// `paused`, `home` and `ending` into the trace line open in `out`.
void DescribeScreen(const Engine::World& world, Engine::JsonWriter& out);

// The screen point (pixels from the bottom-left) of a cell's centre on the board on screen;
// the origin, with a warning, when there is no camera or no level.
Engine::Vec2 CellToScreen(const Engine::World& world, Engine::Cell cell);

}  // namespace TangleHop
