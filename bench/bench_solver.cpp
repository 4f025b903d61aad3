// The solver: the proof of every shipped level, a hint from every position on the way of each
// shipped level's solution (median and slowest), and a 12 x 16 stress level with ten snakes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/LevelData.h"
#include "game/LevelManager.h"
#include "game/solver/Solver.h"

namespace {

namespace fs = std::filesystem;
using namespace Brisklane;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

LevelData ReadLevel(const fs::path& file) {
    std::string error;
    const auto level = ParseLevel(ReadText(file), &error);
    return level ? *level : LevelData{};
}

std::vector<fs::path> ShippedLevels() {
    std::vector<fs::path> files;
    for (const auto& entry :
         fs::directory_iterator(fs::path(TANGLEHOP_SOURCE_DIR) / "assets" / "Levels")) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return LevelManager::ExtractLevelNumber(a.stem().string()) <
               LevelManager::ExtractLevelNumber(b.stem().string());
    });
    return files;
}

void ProveLevel(benchmark::State& state, const fs::path& file) {
    const SolverPosition start = PositionFromLevel(ReadLevel(file));
    PositionSolver solver;
    SolverResult result;
    for (auto _ : state) {
        result = solver.Solve(start);
        benchmark::DoNotOptimize(result.moves.data());
    }
    state.counters["moves"] = static_cast<double>(result.moves.size());
    state.counters["states"] = static_cast<double>(result.statesSearched);
    if (result.status != SolveStatus::Solved) state.SkipWithError("not solved");
}

// Every position a player passes on the shortest solutions of all shipped levels.
std::vector<SolverPosition> SolutionPositions() {
    std::vector<SolverPosition> positions;
    for (const fs::path& file : ShippedLevels()) {
        const SolverPosition start = PositionFromLevel(ReadLevel(file));
        const SolverResult solved = SolvePosition(start);
        SolverBoard board(start);
        for (const SolverMove& move : solved.moves) {
            positions.push_back(board.position());
            board.Apply(move);
        }
    }
    return positions;
}

void BM_HintFromSolutionPositions(benchmark::State& state) {
    const std::vector<SolverPosition> positions = SolutionPositions();
    PositionSolver solver;
    std::vector<double> seconds(positions.size());
    for (auto _ : state) {
        for (size_t i = 0; i < positions.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const SolverResult hint = solver.Solve(positions[i]);
            seconds[i] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(hint.moves.data());
        }
    }
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    state.counters["positions"] = static_cast<double>(sorted.size());
    state.counters["median_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2] * 1e3;
    state.counters["p90_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() * 9 / 10] * 1e3;
    state.counters["max_ms"] = sorted.empty() ? 0.0 : sorted.back() * 1e3;
}
BENCHMARK(BM_HintFromSolutionPositions)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 12 x 16 board with ten snakes, proved with the default cap of 2000000 states. In the
// free-flowing one every snake can take its own way in some order; in the tangled one a
// snake lies across the others' columns, so some must make way, and the search meets the
// cap: with ten snakes the positions of their independent moves multiply.
void Stress(benchmark::State& state, const char* file) {
    const SolverPosition start =
        PositionFromLevel(ReadLevel(fs::path(TANGLEHOP_SOURCE_DIR) / "bench" / file));
    PositionSolver solver;
    SolverResult result;
    for (auto _ : state) {
        result = solver.Solve(start);
        benchmark::DoNotOptimize(result.moves.data());
    }
    state.counters["solved"] = result.status == SolveStatus::Solved ? 1.0 : 0.0;
    state.counters["moves"] = static_cast<double>(result.moves.size());
    state.counters["states"] = static_cast<double>(result.statesSearched);
}
BENCHMARK_CAPTURE(Stress, Stress12x16TenSnakesFree, "stress-12x16.json")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Stress, Stress12x16TenSnakesTangled, "stress-12x16-tangled.json")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One proof benchmark per shipped level, named after its file.
const bool REGISTERED = [] {
    for (const fs::path& file : ShippedLevels()) {
        benchmark::RegisterBenchmark(("BM_ProveShippedLevel/" + file.stem().string()).c_str(),
                                     ProveLevel, file)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
