// The documented level-1 script against its committed trace: the members that pin the timing
// and order of play, frame by frame, so that any change to either shows up in review.
// Regenerate after an intended change with TANGLEHOP_UPDATE_GOLDEN=1 (docs/headless-runner.md).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/RunTangleHop.h"
#include "tests/core/TestSupport.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path SOURCE = TANGLEHOP_SOURCE_DIR;
const fs::path SCRIPT = SOURCE / "docs/examples/play-level-1.json";
const fs::path GOLDEN = SOURCE / "tests/app/golden/play-level-1.trace.jsonl";

// What is kept of a frame: the level and scene, the countdown, the panels and labels, what was
// heard and logged, the drag and each snake's cells and hole state. Drawing details are left
// out, as are members that later features add.
const char* const FRAME_MEMBERS[] = {"frame",    "scene",         "levelIndex",
                                     "cols",     "rows",          "timeLeft",
                                     "gameOver", "levelComplete", "drag",
                                     "sounds",   "log",           "completedHoleColors",
                                     "panels",   "levelLabel",    "levelClearedLabel"};
const char* const SNAKE_MEMBERS[] = {"colorKey", "segments",   "enteringHole", "enteringHoleFrom",
                                     "inHole",   "isDragging", "active"};

json Pick(const json& from, const auto& members) {
    json kept = json::object();
    for (const char* member : members) {
        if (from.contains(member)) kept[member] = from[member];
    }
    return kept;
}

json GoldenPart(const json& frame) {
    json kept = Pick(frame, FRAME_MEMBERS);
    if (frame.contains("snakes")) {
        kept["snakes"] = json::array();
        for (const json& snake : frame["snakes"])
            kept["snakes"].push_back(Pick(snake, SNAKE_MEMBERS));
    }
    return kept;
}

std::vector<json> ReadLines(const fs::path& file) {
    std::vector<json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(json::parse(line));
    return lines;
}

// "frame 12 differs:" and one line per member that differs, with both values.
std::string DescribeDifference(const json& expected, const json& actual) {
    std::ostringstream out;
    out << "frame " << expected.value("frame", 0) << " differs from " << GOLDEN.string() << ":\n";
    json members = expected;
    members.update(actual);
    for (const auto& [member, unused] : members.items()) {
        const json want = expected.contains(member) ? expected[member] : json("(absent)");
        const json got = actual.contains(member) ? actual[member] : json("(absent)");
        if (want != got) out << "  " << member << ": golden " << want << ", now " << got << "\n";
    }
    out << "If the change is intended, rerun with TANGLEHOP_UPDATE_GOLDEN=1.";
    return out.str();
}

TEST(GoldenTrace, TheLevelOneScriptPlaysAsCommitted) {
    const TestSupport::TempDir dir;
    const fs::path trace = dir / "trace.jsonl";
    const AppTests::RunResult run = AppTests::RunTangleHop(
        {"--headless", "--data", (SOURCE / "assets").string(), "--prefs",
         (dir / "prefs.json").string(), "--script", SCRIPT.string(), "--trace", trace.string()},
        dir.path());
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.errorLines);
    std::vector<json> now;
    for (const json& frame : ReadLines(trace))
        now.push_back(GoldenPart(frame));
    ASSERT_FALSE(now.empty());

    if (const char* update = std::getenv("TANGLEHOP_UPDATE_GOLDEN"); update && *update == '1') {
        fs::create_directories(GOLDEN.parent_path());
        std::ofstream out(GOLDEN, std::ios::trunc);
        for (const json& frame : now)
            out << frame.dump() << "\n";
        ASSERT_TRUE(out.flush()) << GOLDEN;
        GTEST_SKIP() << "rewrote " << GOLDEN << " with " << now.size() << " frames";
    }

    const std::vector<json> golden = ReadLines(GOLDEN);
    ASSERT_FALSE(golden.empty()) << GOLDEN << " is missing; run with TANGLEHOP_UPDATE_GOLDEN=1";
    for (size_t i = 0; i < std::min(golden.size(), now.size()); ++i) {
        if (golden[i] != now[i]) FAIL() << DescribeDifference(golden[i], now[i]);
    }
    EXPECT_EQ(now.size(), golden.size()) << "frames in the run and in " << GOLDEN;
}

}  // namespace
