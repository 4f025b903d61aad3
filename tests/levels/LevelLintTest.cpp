// The linter and the levelcheck command: one table row per designer mistake, the findings on
// unknown members, and the command's verdicts and exit codes on real files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "game/LevelData.h"
#include "tools/levelcheck/LevelCheck.h"
#include "tools/levelcheck/LevelLint.h"

namespace {

using namespace Brisklane::LevelTools;

// A valid 4x4 level with one red snake and its hole; cases replace one member of it.
std::string With(const std::string& members) {
    // The head at (0,2) is three columns and two rows from the hole at (3,0), which is where the
    // 5-move solution expected by the command tests comes from. Changing these cells changes those
    // expectations.
    const std::string base =
        R"("cols":4,"rows":4,"timeLimit":60,
           "holes":[{"colorKey":"red","position":{"x":3,"y":0}}],
           "snakes":[{"colorKey":"red","segments":[{"x":0,"y":2},{"x":0,"y":3}]}],
           "obstacles":[])";
    // Without members there must be no trailing comma, which would make the text invalid JSON.
    if (members.empty()) return "{" + base + "}";
    // Later members of a JSON object override earlier ones in the reader.
    return "{" + base + "," + members + "}";
}

// The members text is spliced into the base level by With, and severity and message must both
// match within a single finding.
struct LintCase {
    const char* why;
    std::string members;
    Severity severity;
    const char* message;  // a part of the expected finding's text
};

// A case may cause further findings; only the one named has to appear. Coordinates start at 0, so
// (0,4) is already outside a grid of 4 rows. In the cut-off case, walls at (0,1), (1,2) and (1,3)
// close every way out of the snake's cells (0,2) and (0,3). Keys are matched with their case:
// "Red" is not in the palette although "red" is.
const LintCase LINT_CASES[] = {
    {"snakes overlap", R"("snakes":[{"colorKey":"red","segments":[{"x":0,"y":2}]},
                                    {"colorKey":"red","segments":[{"x":0,"y":2}]}])",
     Severity::Error, "share cell (0,2)"},
    {"a snake lies on a wall", R"("obstacles":[{"x":0,"y":3}])", Severity::Error,
     "segment 1 (0,3) lies on a wall"},
    {"a snake leaves the grid", R"("snakes":[{"colorKey":"red","segments":[{"x":0,"y":4}]}])",
     Severity::Error, "outside the 4 x 4 grid"},
    {"a body has a gap",
     R"("snakes":[{"colorKey":"red","segments":[{"x":0,"y":0},{"x":0,"y":2}]}])", Severity::Error,
     "are not orthogonal neighbours"},
    {"a snake without cells", R"("snakes":[{"colorKey":"red"}])", Severity::Error,
     "has no segments"},
    {"a snake colour without a hole",
     R"("snakes":[{"colorKey":"blue","segments":[{"x":0,"y":0}]}])", Severity::Error,
     "has no hole of its colour"},
    {"the only hole of a colour under a wall", R"("obstacles":[{"x":3,"y":0}])", Severity::Error,
     "lies under a wall"},
    {"a spare hole under a wall is only a warning",
     R"("holes":[{"colorKey":"red","position":{"x":3,"y":0}},
                 {"colorKey":"red","position":{"x":2,"y":0}}],"obstacles":[{"x":2,"y":0}])",
     Severity::Warning, "lies under a wall"},
    {"walls cut the snake off from its hole",
     R"("obstacles":[{"x":0,"y":1},{"x":1,"y":1},{"x":1,"y":2},{"x":1,"y":3}])", Severity::Error,
     "can never reach a hole of its colour"},
    {"a time limit of zero loses at once", R"("timeLimit":0)", Severity::Error,
     "lost in its first frame"},
    {"grid without cells", R"("cols":0)", Severity::Error, "must both be at least 1"},
    {"a colour missing from the palette",
     R"("holes":[{"colorKey":"Red","position":{"x":3,"y":0}}],
        "snakes":[{"colorKey":"Red","segments":[{"x":0,"y":0}]}])",
     Severity::Warning, "is not in the palette"},
    {"a hole no snake needs",
     R"("holes":[{"colorKey":"red","position":{"x":3,"y":0}},
                 {"colorKey":"green","position":{"x":2,"y":0}}])",
     Severity::Warning, "never completes"},
    {"two holes of one colour",
     R"("holes":[{"colorKey":"red","position":{"x":3,"y":0}},
                 {"colorKey":"red","position":{"x":2,"y":0}}])",
     Severity::Warning, "only the one listed last is animated"},
    {"a snake starting on its own hole", R"("holes":[{"colorKey":"red","position":{"x":0,"y":2}}])",
     Severity::Warning, "starts on a hole of its colour"},
    {"no snakes at all", R"("snakes":[])", Severity::Warning, "won in its first frame"},
    {"a wall listed twice", R"("obstacles":[{"x":2,"y":2},{"x":2,"y":2}])", Severity::Warning,
     "listed more than once"},
};

// GoogleTest finds this overload through the argument's namespace and uses it when it prints a
// parameter; without it a failure would show the struct's raw bytes.
void PrintTo(const LintCase& c, std::ostream* os) {
    *os << c.why;
}

class LintCases : public ::testing::TestWithParam<LintCase> {};

TEST_P(LintCases, ReportsTheMistake) {
    const LintCase& c = GetParam();
    std::string error;
    const auto level = Brisklane::ParseLevel(With(c.members), &error);
    // Each mistake has to get past the reader, since the linter works on a parsed level. A case
    // the reader refuses stops here with its error.
    ASSERT_TRUE(level) << c.why << ": " << error;
    const auto findings = LintLevel(*level);
    const bool found = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.severity == c.severity && f.message.find(c.message) != std::string::npos;
    });
    // Collects the text of all findings so that a failure shows what was reported instead of the
    // expected message.
    std::string all;
    for (const Finding& f : findings)
        all += "\n  " + f.message;
    EXPECT_TRUE(found) << c.why << "; findings:" << all;
    // A warning case must cause no error at all, otherwise it would fail a level that is meant to
    // pass without --strict. Error cases are not checked for extra findings.
    if (c.severity == Severity::Warning) {
        EXPECT_FALSE(HasErrors(findings)) << c.why << all;
    }
}

// Case names for ctest: the reason with every character that is not a letter dropped.
std::string CaseName(const ::testing::TestParamInfo<LintCase>& info) {
    // Each letter after a dropped character is raised, so "a body has a gap" becomes ABodyHasAGap.
    // GoogleTest needs names that are unique and free of spaces, so two reasons must not differ
    // only in case, spacing or punctuation.
    std::string name;
    bool upper = true;
    for (const char* p = info.param.why; *p; ++p) {
        // The cast is needed because isalpha and toupper are undefined for negative char values.
        if (!std::isalpha(static_cast<unsigned char>(*p))) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Mistakes, LintCases, ::testing::ValuesIn(LINT_CASES), CaseName);

// No file can hold such a grid (the reader refuses sides over 200); a record built in code can.
TEST(LevelLint, ReportsAGridTooLargeToWalkInsteadOfWalkingIt) {
    Brisklane::LevelData huge;
    // 100000 x 100000 is 10,000,000,000 cells, more than a 32-bit count can hold and far too many
    // to visit one by one.
    huge.cols = 100000;
    huge.rows = 100000;
    const auto findings = LintLevel(huge);
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.severity == Severity::Error &&
               f.message.find("cannot be checked") != std::string::npos;
    }));
}

// Cells at the ends of the 32-bit range (built in code; files are limited) are compared
// without overflow: the sanitizer build fails on any.
TEST(LevelLint, ComparesCellsAtTheEndsOfTheIntegerRange) {
    constexpr int32_t LOW = std::numeric_limits<int32_t>::min();
    constexpr int32_t HIGH = std::numeric_limits<int32_t>::max();
    Brisklane::LevelData level;
    // HIGH - LOW is 4294967295, which does not fit in an int32_t, so a plain subtraction of
    // neighbouring segments would overflow. The pair must still be reported as not adjacent. The
    // wall at (HIGH, HIGH) does the same for a step of one to the right or down.
    level.snakes = {{"red", true, {{LOW, HIGH}, {HIGH, LOW}}}};
    level.obstacles = {{HIGH, HIGH}};
    const auto findings = LintLevel(level);
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.message.find("are not orthogonal neighbours") != std::string::npos;
    }));
}

TEST(LevelLint, CleanLevelHasNoFindings) {
    std::string error;
    const auto level = Brisklane::ParseLevel(With(""), &error);
    ASSERT_TRUE(level) << error;
    // This also supports the table above: the base level has no findings of its own, so what a
    // case reports comes from the members it replaces.
    EXPECT_TRUE(LintLevel(*level).empty());
    EXPECT_TRUE(LintMembers(With("")).empty());
}

// Works on the raw text, because unknown names are no longer visible in a parsed level. Findings
// are expected from the outer object inwards, each nested one with its path, and the known "cols"
// yields none.
TEST(LevelLint, NamesMembersTheGameIgnores) {
    const auto findings = LintMembers(
        R"({"cols":4,"obstacle":[],"snakes":[{"colour":"red","segments":[{"x":0,"y":0,"z":1}]}]})");
    // An ASSERT, since the lines below index the first three findings.
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_NE(findings[0].message.find("\"obstacle\""), std::string::npos);
    EXPECT_NE(findings[1].message.find("\"colour\" in snakes[0]"), std::string::npos);
    EXPECT_NE(findings[2].message.find("\"z\" in snakes[0].segments[0]"), std::string::npos);
}

// Level files in a temporary folder, removed afterwards.
class LevelCheckCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name give each test its own folder, so tests running in
        // parallel do not see or delete each other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("levelcheck-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before Run reads it. The full path is returned because the command prints files by the path
    // it was given.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name) << text;
        return (folder_ / name).string();
    }

    // Empties both streams first, so the expectations after a call see only that run's output.
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunLevelCheck(args, out_, err_);
    }

    std::filesystem::path folder_;
    std::stringstream out_;
    std::stringstream err_;
};

TEST_F(LevelCheckCommand, PassesASolvableLevelAndPrintsItsMoves) {
    const std::string file = Write("Level_1.json", With(""));
    EXPECT_EQ(Run({"--solution", file}), 0) << out_.str();
    EXPECT_NE(out_.str().find(file + ": OK, shortest solution 5 moves"), std::string::npos)
        << out_.str();
    const std::string out = out_.str();
    const size_t last = out.find("  5. red head ");
    ASSERT_NE(last, std::string::npos) << out;
    EXPECT_NE(out.find("-> (3,0) into the hole", last), std::string::npos) << out;
    EXPECT_EQ(out.find("  6. "), std::string::npos) << out;
    EXPECT_NE(out.find(" states searched, 0 dead ends, 0 traps, grade 1 (first steps)\n"),
              std::string::npos)
        << out;
}

TEST_F(LevelCheckCommand, TablesAFolderAndListsFailuresAfterIt) {
    Write("Level_1.json", With(""));
    Write("Level_2.json", With(R"("timeLimit":0)"));
    // One failing level is enough for exit code 1, yet the table still lists both.
    EXPECT_EQ(Run({"--table", folder_.string()}), 1);
    const std::string out = out_.str();
    // Comparing with 0 requires the table's header to be the very first output.
    EXPECT_EQ(out.find("| Level | Grid | Snakes | Moves | States | Own ways | Traps | Dead ends | "
                       "Grade | Wall saves | Flight saves | Time limit | Proof |\n"),
              0u)
        << out;
    // The state count that follows the 5 moves is left out of both searches, so a change in how
    // the solver searches does not break this test. The second search picks up at "Own ways" and
    // runs through to the time limit.
    EXPECT_NE(out.find("| Level_1 | 4 x 4 | 1 | 5 | "), std::string::npos) << out;
    EXPECT_NE(out.find(" | 5 | 0 | 0 | 1 (first steps) | 0 | 5 | 60 s | "), std::string::npos)
        << out;
    EXPECT_NE(out.find("| Level_2 | 4 x 4 | 1 | not solved |"), std::string::npos) << out;
    // With --table, findings go to the error stream and leave the table whole in the output. The
    // checks without --table read their findings from the output stream instead.
    EXPECT_NE(err_.str().find("Level_2.json: error: "), std::string::npos) << err_.str();
    EXPECT_EQ(err_.str().find("Level_1.json"), std::string::npos) << err_.str();
}

TEST(LevelCheckBoard, DrawsWallsHolesAndSnakesWithALegend) {
    std::string error;
    const auto level = Brisklane::ParseLevel(
        R"({"cols":4,"rows":3,"obstacles":[{"x":3,"y":0},{"x":9,"y":9}],
            "holes":[{"colorKey":"red","position":{"x":0,"y":0}},
                     {"colorKey":"blue","position":{"x":2,"y":2}}],
            "snakes":[{"colorKey":"red","segments":[{"x":1,"y":1},{"x":2,"y":1},{"x":2,"y":2}]},
                      {"colorKey":"blue","canMoveByTail":false,"segments":[{"x":0,"y":2}]}]})",
        &error);
    ASSERT_TRUE(level) << error;
    // Row 0 shows hole 1 at (0,0) and the wall at (3,0); the wall at (9,9) is off the grid and is
    // not drawn. Heads are capitals and bodies small letters. The red body at (2,2) covers hole 2,
    // which is then found only in the legend. "head only" comes from canMoveByTail being false.
    EXPECT_EQ(DrawBoard(*level),
              "  1..#\n"
              "  .Aa.\n"
              "  B.a.\n"
              "  1 red hole\n"
              "  2 blue hole\n"
              "  A red snake\n"
              "  B blue snake, head only\n");
    Brisklane::LevelData huge;
    // Only cols is set, so the 10 rows in the expected text are the record's default.
    huge.cols = 5000;
    EXPECT_EQ(DrawBoard(huge), "  (a 5000 x 10 grid is not drawn)\n");
}

TEST_F(LevelCheckCommand, FailsBrokenFilesNamingEachOne) {
    const std::string badJson = Write("Level_2.json", "{\"cols\": 4,");
    const std::string wrongType = Write("Level_3.json", R"({"rows": "ten"})");
    // The three walls fill every free neighbour of the snake's two cells, so the linter can rule
    // the level out by reachability.
    const std::string boxedIn =
        Write("Level_4.json", With(R"("obstacles":[{"x":1,"y":2},{"x":1,"y":3},{"x":0,"y":1}])"));
    // This path is deliberately not written, to cover a file that does not exist.
    const std::string missing = (folder_ / "Level_5.json").string();
    // All four go into a single run, which must carry on past each failure to reach the final
    // count.
    EXPECT_EQ(Run({badJson, wrongType, boxedIn, missing}), 1);
    const std::string out = out_.str();
    EXPECT_NE(out.find(badJson + ": error: not valid JSON"), std::string::npos) << out;
    EXPECT_NE(out.find(wrongType + ": error: \"rows\" must be an integer"), std::string::npos)
        << out;
    EXPECT_NE(out.find(boxedIn + ": error: snake 1 (red) can never reach"), std::string::npos)
        << out;
    EXPECT_NE(out.find(missing + ": error: does not exist"), std::string::npos) << out;
    EXPECT_NE(out.find("4 level file(s) checked, 4 failed"), std::string::npos) << out;
}

TEST_F(LevelCheckCommand, ReportsUnsolvableAndCappedSearches) {
    // Lint-clean, but the tail is locked and the head cannot turn back past its own body: it
    // can only go up and retreat again.
    const std::string stuck =
        Write("Level_6.json",
              R"({"cols":1,"rows":4,"holes":[{"colorKey":"red","position":{"x":0,"y":3}}],
            "snakes":[{"colorKey":"red","canMoveByTail":false,
                       "segments":[{"x":0,"y":1},{"x":0,"y":2}]}]})");
    EXPECT_EQ(Run({stuck}), 1);
    EXPECT_NE(out_.str().find("FAIL, no solution (proved"), std::string::npos) << out_.str();
    const std::string file = Write("Level_7.json", With(""));
    // This level solves in 5 moves when uncapped, so stopping after 3 states proves nothing: the
    // verdict must be unknown, not unsolvable, and it still counts as a failure.
    EXPECT_EQ(Run({"--max-states", "3", file}), 1);
    EXPECT_NE(out_.str().find("FAIL, unknown: the search reached its cap of 3 states"),
              std::string::npos)
        << out_.str();
}

TEST_F(LevelCheckCommand, StrictTurnsWarningsIntoFailures) {
    // The level needs 5 moves, so 5 s leaves one second for each. That draws a warning but no
    // error, which is why only --strict changes the exit code.
    const std::string tight = Write("Level_8.json", With(R"("timeLimit":5)"));
    EXPECT_EQ(Run({tight}), 0);
    EXPECT_NE(out_.str().find("warning: \"timeLimit\" 5 s is tight"), std::string::npos)
        << out_.str();
    EXPECT_EQ(Run({"--strict", tight}), 1);
}

TEST_F(LevelCheckCommand, ReadsFoldersInPlayOrder) {
    Write("Level_10.json", With(""));
    Write("Level_9.json", With(""));
    Write("notes.txt", "not a level");
    EXPECT_EQ(Run({folder_.string()}), 0) << out_.str();
    const std::string out = out_.str();
    // As plain text, Level_10 would sort before Level_9 because '1' comes before '9', so the order
    // must follow the number.
    EXPECT_LT(out.find("Level_9.json"), out.find("Level_10.json"));
    EXPECT_EQ(out.find("notes.txt"), std::string::npos);
}

TEST_F(LevelCheckCommand, RejectsBadOptions) {
    EXPECT_EQ(Run({}), 2);
    // x.json is not created here, yet the code is 2 and not 1: a bad option is rejected ahead of
    // any complaint about the file.
    EXPECT_EQ(Run({"--max-states", "lots", "x.json"}), 2);
    EXPECT_NE(err_.str().find("--max-states needs a positive whole number"), std::string::npos);
    EXPECT_EQ(Run({"--fast", "x.json"}), 2);
    EXPECT_NE(err_.str().find("unknown option --fast"), std::string::npos);
    const std::string empty = (folder_ / "empty").string();
    std::filesystem::create_directories(empty);
    // An existing folder without levels is a failed check, not a usage mistake, hence 1 where the
    // calls above give 2.
    EXPECT_EQ(Run({empty}), 1);
    EXPECT_NE(err_.str().find("the folder holds no .json files"), std::string::npos);
}

}  // namespace
