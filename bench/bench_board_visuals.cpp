// Board visuals: a full wall rebuild on a large board, and one frame of snake drawing for a
// crowded board.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/tanglehop/HeadlessSession.h"
#include "bench/BenchData.h"
#include "engine/core/World.h"
#include "game/TangleHopGame.h"
#include "game/TangleSnake.h"

namespace {

namespace fs = std::filesystem;
using Brisklane::TangleHopGame;
using Brisklane::TangleSnake;
using Engine::Cell;
using nlohmann::json;

constexpr int COLS = 30;
constexpr int ROWS = 40;

// 400 wall cells in broken runs and blocks, so the groups have corners, gaps and edges.
json WallyLevel() {
    json walls = json::array();
    for (int y = 0; y < ROWS && walls.size() < 400; ++y) {
        for (int x = 0; x < COLS && walls.size() < 400; ++x) {
            if ((x * 7 + y * 3) % 9 < 4 && !(x == 0 && y == 0))
                walls.push_back({{"x", x}, {"y", y}});
        }
    }
    return {{"cols", COLS},
            {"rows", ROWS},
            {"timeLimit", 600},
            {"holes", json::array()},
            {"snakes", json::array({{{"colorKey", "red"}, {"segments", {{{"x", 0}, {"y", 0}}}}}})},
            {"obstacles", walls}};
}

void BM_BuildMergedWallVisuals(benchmark::State& state) {
    // A folder of this run's own, with the shipped scenes, sounds and settings and the level.
    Bench::ScratchFolder folder("bench-board-visuals");
    const fs::path& dir = folder.path();
    Bench::WriteDataFolder(dir, {{"Level_1.json", WallyLevel().dump()}});
    TangleHop::HeadlessSession session;
    TangleHop::SessionConfig config;
    config.dataDir = dir.string();
    config.prefsFile = (dir / "prefs.json").string();
    std::ostringstream errors;
    if (!session.Start(config, errors)) {
        state.SkipWithError(errors.str().c_str());
        return;
    }
    session.Step({});  // the board sets itself up in its first frame
    TangleHopGame* board = session.world().FindObjectOfType<TangleHopGame>();
    if (!board || board->wallPositions().size() != 400) {
        state.SkipWithError("the board did not load its 400 walls");
        return;
    }
    for (auto _ : state) {
        board->BuildMergedWallVisuals();
        state.PauseTiming();
        session.Step({});  // the replaced objects are freed at the end of a frame
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(board->mergedWallObjects().size());
}
BENCHMARK(BM_BuildMergedWallVisuals)->Unit(benchmark::kMicrosecond);

// 60 snakes of 12 segments, each a zigzag in its own band of the board; every other one held.
void BM_UpdateSnakeVisualsFrame(benchmark::State& state) {
    constexpr int SNAKES = 60;
    constexpr int SEGMENTS = 12;
    constexpr float DT = 1.0f / 60.0f;
    Engine::World world;
    Engine::GameObject* boardObject = world.CreateObject("Board");
    const auto disc = TangleHopGame::CreateDiscSprite();
    const Engine::Vec3 origin = TangleHopGame::GridOriginFor(COLS, 4 * SNAKES);
    std::vector<TangleSnake*> snakes;
    for (int s = 0; s < SNAKES; ++s) {
        std::vector<Cell> cells;
        for (int i = 0; i < SEGMENTS; ++i)
            cells.emplace_back(i / 2, 4 * s + (i + 1) / 2 % 2);
        auto* snake = world.CreateObject("Snake_red", boardObject)->AddComponent<TangleSnake>();
        snake->Init("red", {1, 0.3f, 0.3f, 1}, cells, TangleHopGame::CELL_SIZE, origin, disc,
                    {-0.0315f, 0, 0.0545f}, true);
        if (s % 2 == 0) {
            snake->isDragging = true;
            snake->dragFromHead = true;
            snake->dragWorldPos = snake->GridToWorld(cells[0]) + Engine::Vec3(-0.1f, 0, 0.05f);
        }
        snakes.push_back(snake);
    }
    for (auto _ : state) {
        for (TangleSnake* snake : snakes)
            snake->UpdateVisuals(DT);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SNAKES);
}
BENCHMARK(BM_UpdateSnakeVisualsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
