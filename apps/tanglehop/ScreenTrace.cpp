/*
 * Assembles the screen part of a trace line by looking up objects in the world and passing them to
 * describing functions that write to the same writer one after another. The board and the title
 * card add members only when their object exists, while the other parts are called for every line.
 * CellToScreen is independent of the trace: it takes a board cell through the level's grid and the
 * main camera to a screen point.
 */
#include "apps/tanglehop/ScreenTrace.h"

#include "apps/tanglehop/DevPanelTrace.h"
#include "apps/tanglehop/ExampleTrace.h"
#include "apps/tanglehop/OverlayTrace.h"
#include "apps/tanglehop/ShellTrace.h"
#include "engine/core/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/BoardCameraFit.h"
#include "game/BoardTrace.h"
#include "game/CameraSwitcher.h"
#include "game/LevelManager.h"
#include "game/LoseWinPanelManager.h"
#include "game/TangleHopGame.h"
#include "game/TitleCardSnake.h"

namespace TangleHop {
namespace {

// The title card: the camera mount shown (null without a camera switcher).
void DescribeTitle(const Engine::World& world, Engine::JsonWriter& out) {
    const auto* switcher = world.FindObjectOfType<Brisklane::CameraSwitcher>();
    out.Object("title", [&] {
        out.Member("cameraMount",
                   switcher ? std::optional(switcher->currentIndex()) : std::nullopt);
    });
}

}  // namespace

void DescribeScreen(const Engine::World& world, Engine::JsonWriter& out) {
    out.Member("levelIndex", Brisklane::LevelManager::CurrentLevelIndex());
    if (const auto* board = world.FindObjectOfType<Brisklane::TangleHopGame>()) {
        Brisklane::BoardTrace::Describe(*board, out);
    }
    // The snake decides whether `title` is written at all; the switcher looked up inside only
    // decides between an index and null.
    if (world.FindObjectOfType<Brisklane::TitleCardSnake>()) DescribeTitle(world, out);
    Brisklane::BoardTrace::DescribePanels(world.FindObjectOfType<Brisklane::LoseWinPanelManager>(),
                                          out);
    DescribeOverlay(world, out);
    DescribeExample(world, out);
    DescribeDevPanel(world, out);
    DescribeShell(world, out);
}

Engine::Vec2 CellToScreen(const Engine::World& world, Engine::Cell cell) {
    using Brisklane::TangleHopGame;
    const Engine::Camera* camera = Engine::Camera::main();
    const auto size = Brisklane::BoardCameraFit::BoardSize(world);
    if (!camera || !size) {
        Engine::Log::Warning("Script: no main camera or no level to place a cell on");
        return {0.0f, 0.0f};
    }
    // The grid's origin is computed from the level's size, so the size must be known before a cell
    // has a place in the world.
    const Engine::Vec3 point = Brisklane::CellCentre(TangleHopGame::GridOriginFor(size->x, size->y),
                                                     TangleHopGame::CELL_SIZE, cell);
    const Engine::Vec3 screen = camera->WorldToScreenPoint(point);
    return {screen.x, screen.y};
}

}  // namespace TangleHop
