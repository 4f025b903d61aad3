// The game's hot functions: transform queries on a board-shaped hierarchy, level parsing and
// the level catalogue's start-up with one and with 1,000 level files.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "engine/core/World.h"
#include "game/LevelData.h"
#include "game/LevelManager.h"

namespace {

using Engine::GameObject;
using Engine::Vec3;

// Board, snake, eye: the depth of a snake's face parts below the board.
struct SnakeChain {
    Engine::World world;
    GameObject* board = world.CreateObject("Board");
    GameObject* snake = world.CreateObject("Snake_red", board);
    GameObject* eye = world.CreateObject("Eye", snake);

    SnakeChain() {
        board->transform.localPosition = Vec3(0.1f, 0.0f, -0.2f);
        board->transform.SetLocalEulerAngles(Vec3(0.0f, 15.0f, 0.0f));
        snake->transform.localScale = Vec3(1.5f);
        eye->transform.localPosition = Vec3(0.03f, 0.0f, 0.05f);
    }
};

void BM_LocalToWorldMatrix(benchmark::State& state) {
    SnakeChain chain;
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.eye->transform.LocalToWorldMatrix());
}
BENCHMARK(BM_LocalToWorldMatrix);

// The eye and tail-marker update: a world position set below a parent that did not move.
void BM_SetPosition(benchmark::State& state) {
    SnakeChain chain;
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.001f;
        chain.eye->transform.SetPosition(Vec3(x, 0.045f, 0.2f));
        benchmark::DoNotOptimize(chain.eye->transform.position());
    }
}
BENCHMARK(BM_SetPosition);

void BM_ActiveInHierarchy(benchmark::State& state) {
    SnakeChain chain;
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.eye->activeInHierarchy());
}
BENCHMARK(BM_ActiveInHierarchy);

void BM_ParseLevel(benchmark::State& state) {
    const std::string text = Bench::SourceFile(state.range(0) ? "bench/levels/Stress_1.json"
                                                              : "assets/Levels/Level_21.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(Brisklane::ParseLevel(text, nullptr));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLevel)->Arg(0)->Arg(1)->ArgName("stress")->Unit(benchmark::kMicrosecond);

// The catalogue read from a folder of N copies of Level 21 (the files stay in the page cache).
void BM_LoadCatalogue(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string text = Bench::SourceFile("assets/Levels/Level_21.json");
    Bench::ScratchFolder folder("bench-catalogue");
    std::vector<Bench::LevelFile> files;
    for (int i = 1; i <= count; ++i)
        files.push_back({"Level_" + std::to_string(i) + ".json", text});
    Bench::WriteDataFolder(folder.path(), files);
    Engine::World world;
    world.assets.SetRoot(folder.path());
    for (auto _ : state) {
        Brisklane::LevelManager::ForceReload();
        if (Brisklane::LevelManager::LevelCount() != count) state.SkipWithError("levels lost");
    }
}
BENCHMARK(BM_LoadCatalogue)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
