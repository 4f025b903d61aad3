// The level generator: the same seed gives the same file, every level it writes is one the
// checks pass at the grade asked for, and its time limits follow the solution's length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/levels/ShippedLevels.h"
#include "tools/levelcheck/LevelCheck.h"
#include "tools/levelcheck/LevelGenerate.h"

namespace {

using namespace Brisklane;
using namespace Brisklane::LevelTools;

// The command test below spells out the same seed, size, snakes and grade as options, so changing
// a value here means changing them there too.
GenerateOptions Small(uint64_t seed, int grade) {
    GenerateOptions o;
    o.seed = seed;
    o.cols = 6;
    o.rows = 7;
    o.snakes = 3;
    o.grade = grade;
    o.tries = 400;
    return o;
}

TEST(LevelGenerate, TheSameSeedGivesTheSameLevel) {
    const auto a = GenerateLevel(Small(11, 2));
    const auto b = GenerateLevel(Small(11, 2));
    // Generation can come back empty, so the results are tested before they are dereferenced.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(LevelToJson(a->level), LevelToJson(b->level));
    const auto other = GenerateLevel(Small(12, 2));
    ASSERT_TRUE(other);
    EXPECT_NE(LevelToJson(a->level), LevelToJson(other->level));
}

TEST(LevelGenerate, WritesCleanLevelsOfTheGradeAskedFor) {
    for (int grade : {2, 3}) {
        const auto made = GenerateLevel(Small(5, grade));
        ASSERT_TRUE(made) << grade;
        const LevelData& level = made->level;
        EXPECT_EQ(level.cols, 6);
        EXPECT_EQ(level.rows, 7);
        EXPECT_EQ(level.snakes.size(), 3u);
        // An empty list rules out warnings as well as errors.
        EXPECT_TRUE(LintLevel(level).empty()) << grade;
        // Read back from its file form, it solves to the same length and grade.
        std::string error;
        const auto reread = ParseLevel(LevelToJson(level), &error);
        ASSERT_TRUE(reread) << error;
        // Solving the reread level afresh checks the generator's stored measure against the file's
        // content, not against the record it was taken from.
        const SolverResult solved = SolvePosition(PositionFromLevel(*reread));
        ASSERT_EQ(solved.status, SolveStatus::Solved);
        EXPECT_EQ(solved.moves.size(), made->measure.shortest);
        EXPECT_EQ(MeasureLevel(*reread, solved).grade, grade);
        // Not trivial: some snake has to wait, step aside or avoid a trap.
        EXPECT_TRUE(made->measure.traps > 0 || made->measure.shortest > made->measure.ownWays);
        EXPECT_EQ(reread->timeLimit, TimeLimitFor(solved.moves.size()));
    }
}

TEST(LevelGenerate, TimeLimitsLeaveThreeSecondsAMove) {
    // The expected values fit 30 s plus 3 s a move, rounded up to a multiple of 10 and at least
    // 60. No moves gives 30, raised to 60; 10 moves give exactly 60; 40 moves give 150.
    EXPECT_EQ(TimeLimitFor(0), 60.0f);
    EXPECT_EQ(TimeLimitFor(10), 60.0f);
    EXPECT_EQ(TimeLimitFor(11), 70.0f);  // 63 s rounded up
    EXPECT_EQ(TimeLimitFor(40), 150.0f);
}

TEST(LevelGenerate, TheCommandWritesTheFileOrSaysWhyNot) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("levelgen-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "Level_1.json").string();
    // The three runs share these streams, so their text accumulates; each check searches for
    // wording specific to its run.
    std::stringstream out;
    std::stringstream err;
    EXPECT_EQ(RunLevelCheck({"generate", "--seed", "5", "--size", "6x7", "--snakes", "3", "--grade",
                             "2", file},
                            out, err),
              0)
        << err.str();
    EXPECT_NE(out.str().find(file + ": grade 2 (easy)"), std::string::npos) << out.str();
    // The options repeat Small(5, 2) except for tries, which the command line leaves at its
    // default, so both must settle on the same candidate.
    EXPECT_EQ(LevelTests::ReadFileText(file), LevelToJson(GenerateLevel(Small(5, 2))->level));
    // Exit code 2 marks an option that cannot be read, while the run below returns 1 because its
    // options are valid but yield no level.
    EXPECT_EQ(RunLevelCheck({"generate", "--size", "6by7", file}, out, err), 2);
    EXPECT_NE(err.str().find("bad value for --size"), std::string::npos) << err.str();
    EXPECT_EQ(RunLevelCheck({"generate", "--grade", "10", "--size", "3x3", "--tries", "5", file},
                            out, err),
              1);
    EXPECT_NE(err.str().find("no level of grade 10 in 5 candidates"), std::string::npos)
        << err.str();
    // No ASSERT leaves this test early, so a failed expectation still reaches the removal.
    std::filesystem::remove_all(folder);
}

}  // namespace
