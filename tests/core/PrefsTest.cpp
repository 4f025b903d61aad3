// The preferences store: values surviving a restart, atomic saves, and corrupt or unreadable
// files that are reported, kept aside and replaced by an empty store.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Prefs.h"
#include "tests/core/TestSupport.h"

namespace {

using Engine::Prefs;
namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
protected:
    fs::path File() const { return dir / "prefs.json"; }
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
};

TEST_F(PrefsTest, SavedValuesSurviveARestart) {
    {
        Prefs prefs;
        prefs.Open(File());
        EXPECT_FALSE(prefs.HasKey("TangleHop_CurrentLevel"));
        prefs.SetInt("TangleHop_CurrentLevel", 7);
        prefs.SetInt("Lowest", INT32_MIN);
        prefs.SetInt("Highest", INT32_MAX);
        prefs.SetString("ADS_SAVE", R"({"isForcedAdEnabled":false})");
        prefs.SetString("Name", "Zoë \"quoted\"\n");
        ASSERT_TRUE(prefs.Save());
    }
    Prefs reopened;
    reopened.Open(File());
    EXPECT_EQ(reopened.GetInt("TangleHop_CurrentLevel"), 7);
    EXPECT_EQ(reopened.GetInt("Lowest"), INT32_MIN);
    EXPECT_EQ(reopened.GetInt("Highest"), INT32_MAX);
    EXPECT_EQ(reopened.GetString("ADS_SAVE"), R"({"isForcedAdEnabled":false})");
    EXPECT_EQ(reopened.GetString("Name"), "Zoë \"quoted\"\n");
    EXPECT_TRUE(reopened.HasKey("Name"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PrefsTest, UnsavedChangesAreLostAndDeletedKeysStayDeleted) {
    Prefs prefs;
    prefs.Open(File());
    prefs.SetInt("Kept", 1);
    prefs.SetInt("Dropped", 2);
    prefs.Save();
    prefs.DeleteKey("Dropped");
    prefs.Save();
    prefs.SetInt("NeverSaved", 3);

    Prefs reopened;
    reopened.Open(File());
    EXPECT_TRUE(reopened.HasKey("Kept"));
    EXPECT_FALSE(reopened.HasKey("Dropped"));
    EXPECT_FALSE(reopened.HasKey("NeverSaved"));
}

TEST_F(PrefsTest, AValueOfTheOtherKindReadsAsTheFallback) {
    Prefs prefs;
    prefs.SetString("Level", "3");
    prefs.SetInt("Count", 4);
    EXPECT_EQ(prefs.GetInt("Level", -1), -1);
    EXPECT_EQ(prefs.GetString("Count", "none"), "none");
    EXPECT_EQ(prefs.GetInt("Missing", 9), 9);
}

TEST_F(PrefsTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    Prefs prefs;
    prefs.Open(File());
    prefs.SetInt("A", 1);
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("A", 2);
    ASSERT_TRUE(prefs.Save());

    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"prefs.json"});
    const auto doc = nlohmann::json::parse(TestSupport::ReadFile(File()));
    EXPECT_EQ(doc, nlohmann::json({{"A", 2}}));
}

TEST_F(PrefsTest, SaveCreatesMissingFolders) {
    Prefs prefs;
    prefs.Open(dir / "a/b/prefs.json");
    prefs.SetInt("A", 1);
    ASSERT_TRUE(prefs.Save());
    Prefs reopened;
    reopened.Open(dir / "a/b/prefs.json");
    EXPECT_EQ(reopened.GetInt("A"), 1);
}

TEST_F(PrefsTest, AFailedSaveIsLoggedAndKeepsNothingHalfWritten) {
    dir.Write("blocker", "a file where a folder should be");
    const fs::path file = dir / "blocker/prefs.json";
    Prefs prefs;
    prefs.Open(file);
    prefs.SetInt("A", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(log.Has("Preferences could not be saved to " + file.string()));
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"blocker"});
    EXPECT_EQ(prefs.GetInt("A"), 1) << "the values in memory stay usable";
}

TEST_F(PrefsTest, WithoutAFileTheStoreLivesInMemory) {
    Prefs prefs;
    prefs.SetInt("A", 1);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("A"), 1);
    EXPECT_TRUE(FilesInDir().empty());
}

struct CorruptCase {
    const char* name;
    const char* text;
};

void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class CorruptPrefsTest : public PrefsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptPrefsTest, IsLoggedKeptAsideAndTreatedAsEmpty) {
    const std::string original = GetParam().text;
    dir.Write("prefs.json", original);
    Prefs prefs;
    prefs.Open(File());

    EXPECT_TRUE(prefs.values().empty());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Engine::LogLevel::Error);
    EXPECT_NE(lines[0].text.find("Preferences file " + File().string()), std::string::npos);
    EXPECT_NE(lines[0].text.find("prefs.json.corrupt"), std::string::npos) << lines[0].text;
    EXPECT_EQ(TestSupport::ReadFile(dir / "prefs.json.corrupt"), original)
        << "the player's old file is not thrown away";

    prefs.SetInt("TangleHop_CurrentLevel", 2);
    ASSERT_TRUE(prefs.Save());
    Prefs reopened;
    reopened.Open(File());
    EXPECT_EQ(reopened.GetInt("TangleHop_CurrentLevel"), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptPrefsTest,
                         ::testing::Values(CorruptCase{"Garbage", "\x01\x02garbage"},
                                           CorruptCase{"Empty", ""},
                                           CorruptCase{"Truncated", "{\"A\": 1, \"B\""},
                                           CorruptCase{"Array", "[1, 2, 3]"},
                                           CorruptCase{"Number", "42"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, ACorruptFileNeverReplacesOneKeptBefore) {
    dir.Write("prefs.json", "first bad file");
    Prefs().Open(File());
    dir.Write("prefs.json", "second bad file");
    Prefs prefs;
    prefs.Open(File());

    EXPECT_EQ(TestSupport::ReadFile(dir / "prefs.json.corrupt"), "first bad file");
    EXPECT_EQ(TestSupport::ReadFile(dir / "prefs.json.corrupt.1"), "second bad file");
    EXPECT_TRUE(log.Has("kept as " + (dir / "prefs.json.corrupt.1").string()));
    EXPECT_TRUE(prefs.values().empty());
}

TEST_F(PrefsTest, TextThatIsNotUtf8IsSavedWithoutFailing) {
    Prefs prefs;
    prefs.Open(File());
    prefs.SetString("Name", "caf\xe9");
    prefs.SetInt("Level", 3);
    ASSERT_TRUE(prefs.Save());
    Prefs reopened;
    reopened.Open(File());
    EXPECT_TRUE(reopened.HasKey("Name"));
    EXPECT_EQ(reopened.GetInt("Level"), 3) << "one odd value does not cost the others";
}

TEST_F(PrefsTest, ValuesOfUnsupportedTypesAreSkippedOneByOne) {
    dir.Write("prefs.json",
              R"({"Good": 5, "Text": "t", "Float": 1.5, "Big": 4294967296, "List": [1]})");
    Prefs prefs;
    prefs.Open(File());
    EXPECT_EQ(prefs.GetInt("Good"), 5);
    EXPECT_EQ(prefs.GetString("Text"), "t");
    EXPECT_FALSE(prefs.HasKey("Float"));
    EXPECT_FALSE(prefs.HasKey("Big"));
    EXPECT_FALSE(prefs.HasKey("List"));
    EXPECT_EQ(log.Count("is neither a 32-bit integer nor a string"), 3u);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.corrupt")) << "a readable file is not moved";
}

}  // namespace
