// Every shipped level is proven winnable twice: the solver finds a shortest solution, and the
// real game scene, driven by pointer presses and drags on cell centres through a headless
// session, plays that solution to a win. After each move the board must hold exactly the
// position the solver expected, so the solver and the game agree on every rule they share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/tanglehop/HeadlessSession.h"
#include "game/LevelData.h"
#include "tests/levels/ShippedLevels.h"
#include "tools/levelcheck/LevelLint.h"
#include "tools/levelcheck/LevelSolver.h"

namespace {

using namespace Brisklane::LevelTools;
using Brisklane::LevelData;
using nlohmann::json;

// Hole entry drains one cell every 0.1 s and then slides the rest in: far below this.
constexpr int MAX_ENTRY_FRAMES = 600;

json CellsOf(const SnakeState& snake) {
    json cells = json::array();
    for (Brisklane::Cell c : snake.segments)
        cells.push_back({c.x, c.y});
    return cells;
}

TangleHop::ScriptEvent PointerAt(TangleHop::ScriptEvent::Pointer kind, Brisklane::Cell cell) {
    TangleHop::ScriptEvent event;
    event.kind = TangleHop::ScriptEvent::Kind::Pointer;
    event.pointer = kind;
    event.cell = cell;
    return event;
}

class ShippedLevelReplay : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const auto names = LevelTests::ShippedLevelNames();
        levelIndex_ =
            static_cast<int>(std::find(names.begin(), names.end(), GetParam()) - names.begin());
        prefsFile_ = std::filesystem::temp_directory_path() /
                     ("levelreplay-" + std::to_string(getpid()) + "-" + GetParam() + ".json");
        std::ofstream(prefsFile_) << json{{"TangleHop_CurrentLevel", levelIndex_}}.dump();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove(prefsFile_, ec);
        std::filesystem::remove(prefsFile_.string() + ".tmp", ec);
    }

    // Steps empty frames until `done` holds for the trace; the last trace line.
    template <class Done>
    json StepUntil(TangleHop::HeadlessSession& session, Done done) {
        json line;
        for (int i = 0; i < MAX_ENTRY_FRAMES; ++i) {
            line = session.Step({});
            if (done(line)) return line;
        }
        return line;
    }

    int levelIndex_ = 0;
    std::filesystem::path prefsFile_;
};

TEST_P(ShippedLevelReplay, SolverSolutionWinsTheRealGame) {
    const auto file = LevelTests::ShippedLevelsFolder() / (GetParam() + ".json");
    std::string error;
    const std::optional<LevelData> level =
        Brisklane::ParseLevel(LevelTests::ReadFileText(file), &error);
    ASSERT_TRUE(level) << file << ": " << error;
    for (const Finding& f : LintLevel(*level)) {
        EXPECT_NE(f.severity, Severity::Error) << file << ": " << f.message;
    }
    const SolveResult solved = SolveLevel(*level);
    ASSERT_EQ(solved.status, SolveStatus::Solved) << file;

    TangleHop::HeadlessSession session;
    TangleHop::SessionConfig config;
    config.dataDir = std::string(TANGLEHOP_SOURCE_DIR) + "/assets";
    config.prefsFile = prefsFile_.string();
    std::stringstream errors;
    ASSERT_TRUE(session.Start(config, errors)) << errors.str();
    json line = session.Step({});
    ASSERT_EQ(line.value("levelIndex", -1), levelIndex_);
    ASSERT_EQ(line["snakes"].size(), level->snakes.size());

    BoardModel expected(*level);
    using Pointer = TangleHop::ScriptEvent::Pointer;
    for (size_t m = 0; m < solved.moves.size(); ++m) {
        const SolverMove& move = solved.moves[m];
        const std::string what =
            "move " + std::to_string(m + 1) + ": " + DescribeMove(*level, move);
        session.Step({PointerAt(Pointer::Down, move.from)});
        line = session.Step({PointerAt(Pointer::Move, move.to)});
        session.Step({PointerAt(Pointer::Up, move.to)});
        expected.Apply(move);
        const size_t s = move.snake;
        if (move.entersHole) {
            ASSERT_TRUE(line["snakes"][s]["enteringHole"].get<bool>()) << what;
            line = StepUntil(session,
                             [&](const json& l) { return l["snakes"][s]["inHole"].get<bool>(); });
            ASSERT_TRUE(line["snakes"][s]["inHole"].get<bool>()) << what;
        }
        for (size_t i = 0; i < expected.snakes().size(); ++i) {
            if (expected.snakes()[i].inHole) continue;
            ASSERT_EQ(line["snakes"][i]["segments"], CellsOf(expected.snakes()[i]))
                << what << ", snake " << i + 1;
        }
        ASSERT_FALSE(line["gameOver"].get<bool>()) << what << ": the countdown ran out";
    }
    line = StepUntil(session, [](const json& l) { return l["levelComplete"].get<bool>(); });
    EXPECT_TRUE(line["levelComplete"].get<bool>()) << file;
    EXPECT_FALSE(line["gameOver"].get<bool>()) << file;
}

INSTANTIATE_TEST_SUITE_P(AllLevels, ShippedLevelReplay,
                         ::testing::ValuesIn(LevelTests::ShippedLevelNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
