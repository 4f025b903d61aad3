// Every shipped level is proven winnable twice: the solver finds a shortest solution, and the
// real game scene, driven by pointer presses and drags on cell centres, plays that solution to
// a win. The rule fixtures are replayed the same way on a one-level copy of the assets, so the
// solver and the game are seen to agree on each movement rule they share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/LevelData.h"
#include "game/solver/Solver.h"
#include "tests/levels/GameReplay.h"
#include "tests/levels/RuleFixtures.h"
#include "tests/levels/ShippedLevels.h"
#include "tools/levelcheck/LevelLint.h"

namespace {

using namespace Brisklane::LevelTools;
using Brisklane::LevelData;
using Brisklane::PositionFromLevel;
using Brisklane::SolverResult;
using Brisklane::SolveStatus;

std::string AssetsFolder() {
    return std::string(TANGLEHOP_SOURCE_DIR) + "/assets";
}

class ShippedLevelReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedLevelReplay, SolverSolutionWinsTheRealGame) {
    const auto names = LevelTests::ShippedLevelNames();
    const int index =
        static_cast<int>(std::find(names.begin(), names.end(), GetParam()) - names.begin());
    const auto file = LevelTests::ShippedLevelsFolder() / (GetParam() + ".json");
    std::string error;
    const auto level = Brisklane::ParseLevel(LevelTests::ReadFileText(file), &error);
    ASSERT_TRUE(level) << file << ": " << error;
    for (const Finding& f : LintLevel(*level)) {
        EXPECT_NE(f.severity, Severity::Error) << file << ": " << f.message;
    }
    const SolverResult solved = Brisklane::SolvePosition(PositionFromLevel(*level));
    ASSERT_EQ(solved.status, SolveStatus::Solved) << file;

    const LevelTests::ReplayResult replay =
        LevelTests::ReplayInGame(AssetsFolder(), index, *level, solved.moves);
    EXPECT_TRUE(replay.won) << file << ": " << replay.problem;
    // The countdown must leave room: the replay moves far faster than any player.
    const float replaySeconds = static_cast<float>(replay.frames) / 60.0f;
    EXPECT_LT(replaySeconds * 4.0f, level->timeLimit) << file;
}

INSTANTIATE_TEST_SUITE_P(AllLevels, ShippedLevelReplay,
                         ::testing::ValuesIn(LevelTests::ShippedLevelNames()),
                         [](const auto& info) { return info.param; });

// A copy of the assets whose only level is the fixture; scenes and sounds are the real ones.
class RuleFixtureReplay : public ::testing::TestWithParam<LevelTests::SolverCase> {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("rulefixture-" + std::to_string(getpid()) + "-" + GetParam().name);
        std::filesystem::create_directories(folder_ / "Levels");
        for (const char* shared : {"Scenes", "Sounds"}) {
            std::filesystem::create_directory_symlink(
                std::filesystem::path(AssetsFolder()) / shared, folder_ / shared);
        }
        std::ofstream(folder_ / "Levels" / "Level_1.json") << GetParam().level;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_P(RuleFixtureReplay, GamePlaysTheSolverSolution) {
    const LevelTests::SolverCase& c = GetParam();
    std::string error;
    const auto level = Brisklane::ParseLevel(c.level, &error);
    ASSERT_TRUE(level) << error;
    const SolverResult solved = Brisklane::SolvePosition(PositionFromLevel(*level));
    ASSERT_EQ(solved.status, SolveStatus::Solved) << c.why;
    const LevelTests::ReplayResult replay =
        LevelTests::ReplayInGame(folder_.string(), 0, *level, solved.moves);
    EXPECT_TRUE(replay.won) << c.why << ": " << replay.problem;
}

std::vector<LevelTests::SolverCase> SolvableFixtures() {
    std::vector<LevelTests::SolverCase> solvable;
    for (const auto& c : LevelTests::SOLVER_CASES) {
        if (c.status == SolveStatus::Solved) solvable.push_back(c);
    }
    return solvable;
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleFixtureReplay, ::testing::ValuesIn(SolvableFixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
