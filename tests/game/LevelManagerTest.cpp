// The level catalogue: play order by the number in the file names, skipped bad files, and the
// stored level index with its bounds rules (never clamped, never wrapped).
#include <gtest/gtest.h>

#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/LevelManager.h"
#include "tests/core/TestSupport.h"

namespace {

using Brisklane::LevelManager;

// The tests write this key straight into the preferences and expect LevelManager to read it back,
// so it has to be spelled exactly as LevelManager spells it.
constexpr const char* PREFS_KEY = "TangleHop_CurrentLevel";

// A level whose only distinguishing mark is its column count.
std::string LevelWithCols(int cols) {
    return "{\"cols\": " + std::to_string(cols) + "}";
}

// GoogleTest builds a new fixture for each test, so each one starts with its own folder,
// preferences and world. The level catalogue is reached through static calls and is kept between
// reads, which is why the tests that use it call ForceReload after writing their files.
class LevelManagerTest : public ::testing::Test {
protected:
    LevelManagerTest() {
        // Assets and preferences both point into the temporary folder, so no test touches real
        // levels or a real player's progress.
        world.assets.SetRoot(dir.path());
        world.prefs.Open(PrefsFile());
    }

    // The fixture, StoredOnDisk and the restart test all take the path from here, so they are sure
    // to open the same file.
    std::filesystem::path PrefsFile() const { return dir / "prefs.json"; }
    // This only writes to disk. The name comes without its extension, and the catalogue does not
    // see the file until the next ForceReload.
    void AddLevel(const std::string& name, const std::string& text) {
        dir.Write("Levels/" + name + ".json", text);
    }
    // Writes `count` levels named Level_1 .. Level_count and loads them.
    void LoadNumberedLevels(int count) {
        // Level i gets i columns, so the level at index n has n + 1 columns. The tests use this to
        // tell which level they were given.
        for (int i = 1; i <= count; ++i)
            AddLevel("Level_" + std::to_string(i), LevelWithCols(i));
        LevelManager::ForceReload();
    }
    std::vector<int> ColsInPlayOrder() const {
        std::vector<int> cols;
        for (const auto* level : LevelManager::GetAllLevels())
            cols.push_back(level->cols);
        return cols;
    }
    // Writes past LevelManager on purpose. GoToLevel ignores an index outside the catalogue, so
    // values such as 7 or -3 can be set up only this way.
    void Store(int index) { world.prefs.SetInt(PREFS_KEY, index); }
    // The index as a restarted game would read it from disk.
    int StoredOnDisk() const {
        // A second Prefs object reads the file afresh. Asking world.prefs would also succeed for a
        // value that is held in memory and was never saved.
        Engine::Prefs reopened;
        reopened.Open(PrefsFile());
        // The fallback is a number that no test stores, so a missing key fails the comparison and
        // cannot pass for index 0.
        return reopened.GetInt(PREFS_KEY, -12345);
    }

    // The order matters: members are destroyed in reverse, so the world goes first, while its
    // folder and the log capture still exist.
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Engine::World world;
};

// Sorted as text, Level_10 would come before Level_2. By number the order is -2, 1, 2, 3, 10, and
// since Stage_-2 was given 5 columns, the expected list begins with 5. The word before the
// underscore plays no part.
TEST_F(LevelManagerTest, PlaysFilesInTheOrderOfTheirNumbersNotTheirNames) {
    AddLevel("Level_10", LevelWithCols(10));
    AddLevel("Level_2", LevelWithCols(2));
    AddLevel("Level_1", LevelWithCols(1));
    AddLevel("Stage_-2", LevelWithCols(5));
    AddLevel("Level_003", LevelWithCols(3));
    dir.Write("Levels/notes.md", "not a level");
    LevelManager::ForceReload();
    EXPECT_EQ(ColsInPlayOrder(), (std::vector<int>{5, 1, 2, 3, 10}));
    EXPECT_EQ(LevelManager::LevelCount(), 5);
    // The notes file is passed over without a message, unlike a level file that cannot be read.
    EXPECT_TRUE(log.lines().empty());
}

// The names contain spaces and tabs, so they cannot serve as test names. This suite therefore
// keeps GoogleTest's numbering and relies on PrintTo to show which case failed.
struct NameCase {
    const char* name;
    int number;
};

// White space spelled out, so that case names stay on one line.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << "'";
    for (const char* p = c.name; *p; ++p) {
        switch (*p) {
            case ' ':
                *os << "<space>";
                break;
            case '\t':
                *os << "<tab>";
                break;
            case '\n':
                *os << "<newline>";
                break;
            default:
                *os << *p;
        }
    }
    *os << "'";
}

class ExtractLevelNumberTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExtractLevelNumberTest, ReadsTheNumberAfterTheLastUnderscore) {
    EXPECT_EQ(LevelManager::ExtractLevelNumber(GetParam().name), GetParam().number)
        << GetParam().name;
}

// All the text after the last underscore must be one integer, with at most one sign and white
// space allowed around it. Otherwise the result is 0, as for "Level_4x" or "Level12", which has no
// underscore. A number too large for 32 bits also gives 0 and is not cut down to the maximum:
// 2147483647 is kept, 2147483648 is not.
INSTANTIATE_TEST_SUITE_P(
    Names, ExtractLevelNumberTest,
    ::testing::Values(NameCase{"Level_1", 1}, NameCase{"Level_003", 3}, NameCase{"Level12", 0},
                      NameCase{"Level_1_hard", 0}, NameCase{"Level_", 0}, NameCase{"Stage_-2", -2},
                      NameCase{"Level_+4", 4}, NameCase{"Level_ 7 ", 7}, NameCase{"Level_\t8\n", 8},
                      NameCase{"Hard_Level_12", 12}, NameCase{"Level_4x", 0},
                      NameCase{"Level_1.5", 0}, NameCase{"Level_--1", 0},
                      NameCase{"Level_2147483647", 2147483647}, NameCase{"Level_2147483648", 0},
                      NameCase{"_5", 5}, NameCase{"", 0}));

// The two bad files fail differently, one as broken JSON and one by a wrong type, but each costs
// one log line and the rest still load.
TEST_F(LevelManagerTest, SkipsBadFilesWithOneLineEachAndMovesLaterLevelsUp) {
    AddLevel("Level_1", LevelWithCols(1));
    AddLevel("Level_2", "{\"cols\": ");
    AddLevel("Level_3", "{\"rows\": \"ten\"}");
    AddLevel("Level_4", LevelWithCols(4));
    LevelManager::ForceReload();

    EXPECT_EQ(ColsInPlayOrder(), (std::vector<int>{1, 4}));
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{
                  "LevelManager: skipped level file Levels/Level_2: not valid JSON",
                  "LevelManager: skipped level file Levels/Level_3: \"rows\" must be an integer"}));
    EXPECT_EQ(log.lines().at(0).level, Engine::LogLevel::Error);
    // The stored index counts good files, not the numbers in their names. With files 2 and 3
    // skipped, index 1 is Level_4.
    Store(1);
    EXPECT_EQ(LevelManager::GetCurrentLevel()->cols, 4) << "index 1 is the next good file";
}

TEST_F(LevelManagerTest, AMissingOrEmptyFolderGivesAnEmptyCatalogue) {
    LevelManager::ForceReload();
    EXPECT_EQ(LevelManager::LevelCount(), 0);
    EXPECT_FALSE(LevelManager::HasNextLevel());
    EXPECT_EQ(LevelManager::GetCurrentLevel(), nullptr);
    // With no levels there is no next index to move to, so the call must leave the index at 0.
    LevelManager::AdvanceLevel();
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), 0);
    // Until here the folder did not exist at all. From here on it exists but is empty, and the
    // result has to be the same.
    std::filesystem::create_directories(dir / "Levels");
    LevelManager::ForceReload();
    EXPECT_EQ(LevelManager::LevelCount(), 0);
}

// Pointers are compared, not contents, so the test shows that callers get the same record each
// time and not an equal copy. The third file is already on disk at the second count, yet it
// appears only after ForceReload.
TEST_F(LevelManagerTest, RecordsAreReadOnceAndSharedUntilForceReload) {
    LoadNumberedLevels(2);
    const auto* first = LevelManager::GetLevel(0);
    AddLevel("Level_3", LevelWithCols(3));
    EXPECT_EQ(LevelManager::LevelCount(), 2) << "the folder is read once per run";
    EXPECT_EQ(LevelManager::GetLevel(0), first);
    EXPECT_EQ(LevelManager::GetAllLevels().front(), first);
    LevelManager::ForceReload();
    EXPECT_EQ(LevelManager::LevelCount(), 3);
}

TEST_F(LevelManagerTest, NothingStoredMeansTheFirstLevel) {
    LoadNumberedLevels(3);
    EXPECT_FALSE(world.prefs.HasKey(PREFS_KEY));
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), 0);
    EXPECT_EQ(LevelManager::GetCurrentLevel(), LevelManager::GetLevel(0));
}

// Each call changes the index, from 2 to 1, 2, 0, 1 and 0, so a call that failed to save would
// leave the previous value on disk and be noticed.
TEST_F(LevelManagerTest, WritingTheIndexSavesItAtOnce) {
    LoadNumberedLevels(3);
    LevelManager::SetCurrentLevelIndex(2);
    EXPECT_EQ(StoredOnDisk(), 2);
    LevelManager::GoToPreviousLevel();
    EXPECT_EQ(StoredOnDisk(), 1);
    LevelManager::AdvanceLevel();
    EXPECT_EQ(StoredOnDisk(), 2);
    LevelManager::GoToLevel(0);
    EXPECT_EQ(StoredOnDisk(), 0);
    // The index is moved off 0 first, because GoToLevel(0) has just stored 0 and ResetProgress
    // would otherwise have nothing to change.
    LevelManager::SetCurrentLevelIndex(1);
    LevelManager::ResetProgress();
    EXPECT_EQ(StoredOnDisk(), 0);
}

// Each navigation from a stored index with three levels (indices 0, 1, 2).
struct NavCase {
    const char* name;
    int stored;
    // The single LevelManager call under test. It takes no index from the case: the starting point
    // is what the test has stored beforehand.
    std::function<void()> act;
    int after;
};

void PrintTo(const NavCase& c, std::ostream* os) {
    *os << c.name;
}

// LevelManagerTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base with it.
class LevelIndexRulesTest : public LevelManagerTest,
                            public ::testing::WithParamInterface<NavCase> {};

TEST_P(LevelIndexRulesTest, MovesTheStoredIndexOnlyAsAllowed) {
    LoadNumberedLevels(3);
    Store(GetParam().stored);
    GetParam().act();
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), GetParam().after);
}

// With three levels, AdvanceLevel moves only if the index after it is below 3: 2 and 7 stay, while
// -3 becomes -2. GoToPreviousLevel moves only from an index above 0, so 7 becomes 6, not 2, and -1
// stays. GoToLevel accepts 0 to 2 and ignores the rest. ResetProgress gives 0 from anywhere.
INSTANTIATE_TEST_SUITE_P(
    Moves, LevelIndexRulesTest,
    ::testing::Values(
        NavCase{"AdvanceFromFirst", 0, [] { LevelManager::AdvanceLevel(); }, 1},
        // Winning the last level plays it again.
        NavCase{"AdvanceOnLastStays", 2, [] { LevelManager::AdvanceLevel(); }, 2},
        NavCase{"AdvanceBeyondEndStays", 7, [] { LevelManager::AdvanceLevel(); }, 7},
        NavCase{"AdvanceFromNegativeMovesUp", -3, [] { LevelManager::AdvanceLevel(); }, -2},
        NavCase{"PreviousOnFirstStays", 0, [] { LevelManager::GoToPreviousLevel(); }, 0},
        NavCase{"PreviousFromBeyondEndStepsOne", 7, [] { LevelManager::GoToPreviousLevel(); }, 6},
        NavCase{"PreviousFromNegativeStays", -1, [] { LevelManager::GoToPreviousLevel(); }, -1},
        NavCase{"GoToMinusOneIgnored", 1, [] { LevelManager::GoToLevel(-1); }, 1},
        NavCase{"GoToCountIgnored", 1, [] { LevelManager::GoToLevel(3); }, 1},
        NavCase{"GoToLast", 0, [] { LevelManager::GoToLevel(2); }, 2},
        NavCase{"ResetFromBeyondEnd", 9, [] { LevelManager::ResetProgress(); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoundsCase {
    int stored;
    bool hasLevel;
    bool hasNext;
};

void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << "stored " << c.stored;
}

class StoredIndexBoundsTest : public LevelManagerTest,
                              public ::testing::WithParamInterface<BoundsCase> {};

// Reading an index from outside the catalogue neither corrects nor rejects it. The index comes
// back as stored, and it is GetCurrentLevel that answers with null.
TEST_P(StoredIndexBoundsTest, AnIndexOutsideTheCatalogueIsUsedUnchanged) {
    LoadNumberedLevels(3);
    Store(GetParam().stored);
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), GetParam().stored) << "never clamped";
    EXPECT_EQ(LevelManager::GetCurrentLevel() != nullptr, GetParam().hasLevel);
    EXPECT_EQ(LevelManager::HasNextLevel(), GetParam().hasNext);
    if (GetParam().hasLevel) {
        EXPECT_EQ(LevelManager::GetCurrentLevel()->cols, GetParam().stored + 1);
    }
}

// HasNextLevel asks only whether the following index is below the count, so -1 has a next level
// although it has no current one. INT32_MAX must have none, even though adding 1 to it would
// overflow 32 bits.
INSTANTIATE_TEST_SUITE_P(Indices, StoredIndexBoundsTest,
                         ::testing::Values(BoundsCase{-1, false, true}, BoundsCase{0, true, true},
                                           BoundsCase{1, true, true}, BoundsCase{2, true, false},
                                           BoundsCase{3, false, false},
                                           BoundsCase{INT32_MAX, false, false},
                                           BoundsCase{INT32_MIN, false, true}));

TEST_F(LevelManagerTest, GetLevelAppliesTheSameBounds) {
    LoadNumberedLevels(2);
    EXPECT_EQ(LevelManager::GetLevel(-1), nullptr);
    EXPECT_EQ(LevelManager::GetLevel(2), nullptr);
    ASSERT_NE(LevelManager::GetLevel(1), nullptr);
    EXPECT_EQ(LevelManager::GetLevel(1)->cols, 2);
}

TEST_F(LevelManagerTest, TheIndexSurvivesARestartOfTheGame) {
    LoadNumberedLevels(3);
    LevelManager::AdvanceLevel();
    LevelManager::AdvanceLevel();
    // Nothing in this test saves explicitly, so the new world can find index 2 only if
    // AdvanceLevel wrote it to the file. The root and the preferences are set before ForceReload,
    // as in the fixture.
    Engine::World restarted;  // a new run: fresh world, same preferences file
    restarted.assets.SetRoot(dir.path());
    restarted.prefs.Open(PrefsFile());
    LevelManager::ForceReload();
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), 2);
    EXPECT_EQ(LevelManager::GetCurrentLevel()->cols, 3);
}

}  // namespace
