// The preferences store: values surviving a restart, atomic saves, and corrupt or unreadable
// files that are reported, kept aside and replaced by an empty store.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <vector>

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

// The same failure on the real file system: a folder in the file's place refuses the rename.
TEST_F(PrefsTest, AFailedRenameRemovesTheTemporaryFile) {
    Prefs prefs;
    prefs.Open(File());
    prefs.SetInt("A", 1);
    dir.Write("prefs.json/kept", "a folder where the file should be");
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(log.Has("Preferences could not be saved to " + File().string()));
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"prefs.json"});
}

// A file system in memory that can be told to fail one kind of operation. It knows which
// files' contents have reached the disk, which is what a crash would leave.
class FakeFileSystem : public Engine::PrefsFileSystem {
public:
    enum class Step { None, Write, Sync, Rename };

    bool Write(const fs::path& file, std::string_view text) override {
        synced.erase(file);
        if (failing == Step::Write) {
            files[file] = std::string(text.substr(0, text.size() / 2));  // a full disk
            return false;
        }
        files[file] = std::string(text);
        return true;
    }
    bool Sync(const fs::path& file) override {
        if (failing == Step::Sync || !files.contains(file)) return false;
        synced.insert(file);
        return true;
    }
    bool Rename(const fs::path& from, const fs::path& to) override {
        if (failing == Step::Rename || !files.contains(from)) return false;
        files[to] = files[from];
        files.erase(from);
        if (synced.erase(from)) {
            synced.insert(to);
        } else {
            synced.erase(to);
        }
        return true;
    }
    bool Remove(const fs::path& file) override {
        synced.erase(file);
        return files.erase(file) > 0;
    }

    Step failing = Step::None;
    std::map<fs::path, std::string> files;  // what each file holds now
    std::set<fs::path> synced;              // files whose contents are on the disk
};

class PrefsSaveSteps : public PrefsTest {
protected:
    // A store whose file already holds an older save.
    PrefsSaveSteps() {
        files.files[File()] = OLD;
        files.synced.insert(File());
        prefs.Open(File());
        prefs.SetInt("TangleHop_CurrentLevel", 4);
    }

    static constexpr const char* OLD = "{\"TangleHop_CurrentLevel\": 3}";
    FakeFileSystem files;
    Prefs prefs{files};
};

TEST_F(PrefsSaveSteps, TheNewFileIsOnTheDiskBeforeItReplacesTheOldOne) {
    ASSERT_TRUE(prefs.Save());
    ASSERT_EQ(files.files.size(), 1u) << "nothing but the file is left";
    ASSERT_TRUE(files.files.contains(File()));
    EXPECT_EQ(nlohmann::json::parse(files.files[File()]),
              nlohmann::json({{"TangleHop_CurrentLevel", 4}}));
    EXPECT_TRUE(files.synced.contains(File())) << "a crash now would keep the new save";
}

// The listener a platform persists its saved files from (the browser's IndexedDB).
class ReplacedFiles {
public:
    explicit ReplacedFiles(const FakeFileSystem& files) {
        files_ = &files;
        heard_.clear();
        Engine::SetFileReplacedListener(&Hear);
    }
    ~ReplacedFiles() { Engine::SetFileReplacedListener(nullptr); }
    // Each file heard of, with what it held when the listener was called.
    const std::vector<std::pair<fs::path, std::string>>& heard() const { return heard_; }

private:
    static void Hear(const fs::path& file) {
        const auto it = files_->files.find(file);
        heard_.emplace_back(file, it == files_->files.end() ? "" : it->second);
    }
    static inline const FakeFileSystem* files_ = nullptr;
    static inline std::vector<std::pair<fs::path, std::string>> heard_;
};

TEST_F(PrefsSaveSteps, TheReplacedFileListenerHearsOfEachSaveOnceTheNewFileIsInPlace) {
    ReplacedFiles replaced(files);
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("TangleHop_CurrentLevel", 5);
    ASSERT_TRUE(prefs.Save());
    ASSERT_EQ(replaced.heard().size(), 2u);
    for (const auto& [file, text] : replaced.heard())
        EXPECT_EQ(file, File());
    EXPECT_EQ(nlohmann::json::parse(replaced.heard()[1].second),
              nlohmann::json({{"TangleHop_CurrentLevel", 5}}));
}

struct SaveFault {
    const char* name;
    FakeFileSystem::Step step;
};

void PrintTo(const SaveFault& c, std::ostream* os) {
    *os << c.name;
}

class FailedSaveStep : public PrefsSaveSteps, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(FailedSaveStep, LeavesTheOldFileWholeAndNoTemporaryFile) {
    files.failing = GetParam().step;
    const ReplacedFiles replaced(files);
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(replaced.heard().empty()) << "nothing new to persist";
    EXPECT_TRUE(log.Has("Preferences could not be saved to " + File().string()));
    EXPECT_EQ(files.files, (std::map<fs::path, std::string>{{File(), OLD}}));
    EXPECT_TRUE(files.synced.contains(File()));
    EXPECT_EQ(prefs.GetInt("TangleHop_CurrentLevel"), 4) << "the values in memory stay usable";
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedSaveStep,
                         ::testing::Values(SaveFault{"Write", FakeFileSystem::Step::Write},
                                           SaveFault{"Sync", FakeFileSystem::Step::Sync},
                                           SaveFault{"Rename", FakeFileSystem::Step::Rename}),
                         [](const auto& info) { return std::string(info.param.name); });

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
