// The preferences store: values surviving a restart, atomic saves, and corrupt or unreadable
// files that are reported, kept aside and replaced by an empty store.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/core/Prefs.h"
#include "tests/core/TestSupport.h"

namespace {

using Engine::Prefs;
namespace fs = std::filesystem;

// Tests act out a restart by opening a second store on the same path in a temporary folder. The
// captured log shows what each step reported.
class PrefsTest : public ::testing::Test {
protected:
    fs::path File() const { return dir / "prefs.json"; }
    // Lists the names directly in the folder, subfolders included but not entered. They are sorted
    // because a directory iterator gives no fixed order.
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
        // The value is itself JSON text, and must come back as the same string instead of being
        // parsed into an object.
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
    // Opening a path where no file exists yet is normal and is not logged.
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

    // Opened while the first store is still alive, so what it reads can only come from the two
    // explicit saves.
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
    // No conversion is tried: the text "3" is not read as the number 3, and the caller's fallback
    // comes back as it does for a missing key.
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

    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));
    const auto doc = nlohmann::json::parse(TestSupport::ReadFile(File()));
    EXPECT_EQ(doc, nlohmann::json({{"A", 2}}));
    // The backup is one save behind: after saving 1 and then 2, the file holds 2 and the backup
    // holds 1.
    EXPECT_EQ(nlohmann::json::parse(TestSupport::ReadFile(dir / "prefs.json.bak")),
              nlohmann::json({{"A", 1}}));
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
    // "blocker" is a regular file, so no folder of that name can be created and the save fails
    // before it has anywhere to write.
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
    // Made after Open, which therefore found nothing wrong with the path; only Save meets the
    // folder. With a file inside, the folder cannot be replaced by a rename.
    dir.Write("prefs.json/kept", "a folder where the file should be");
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(log.Has("Preferences could not be saved to " + File().string()));
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"prefs.json"});
}

// A file system in memory that can be told to fail one kind of operation. It knows which
// files' contents have reached the disk, and whether the folder's names have, which is what a
// power loss would leave.
class FakeFileSystem : public Engine::PrefsFileSystem {
public:
    // Names the operation that is to fail. It fails on each call for as long as failing is set,
    // not just on the first one.
    enum class Step { None, Create, Write, Sync, Close, Link, Rename, SyncFolder };

    Kind KindOf(const fs::path& file) override {
        return files.contains(file) ? Kind::Regular : Kind::Missing;
    }
    // Returns what a running program would see, whether or not it has reached the disk. The
    // problem text is set only when the read fails.
    std::optional<std::string> Read(const fs::path& file, std::string* problem) override {
        if (files.contains(file)) return files[file];
        *problem = "cannot be opened";
        return std::nullopt;
    }
    std::vector<std::string> List(const fs::path& folder) override {
        std::vector<std::string> names;
        for (const auto& [file, text] : files) {
            // Only direct children are listed, as in a real folder listing; the map itself is flat
            // and holds full paths.
            if (file.parent_path() == folder) names.push_back(file.filename().string());
        }
        return names;
    }
    int Create(const fs::path& file) override {
        // Creation is exclusive: an existing file is refused, not emptied, so a leftover temporary
        // file of the same name would make the save fail.
        if (failing == Step::Create || files.contains(file)) return -1;
        files[file] = "";
        synced.erase(file);
        // A new name is not on the disk until the folder is synced, however well the contents are
        // synced.
        folderSynced = false;
        open[nextFd] = file;
        return nextFd++;
    }
    bool Write(int fd, std::string_view text) override {
        // at() throws for a descriptor that is not open, so a write after Close makes the test
        // fail.
        std::string& contents = files[open.at(fd)];
        if (failing == Step::Write) {
            // Half of the text arrives before the failure: of 30 bytes, 15 stay in the file. The
            // save then has a partial file to clean up.
            contents += text.substr(0, text.size() / 2);  // a full disk
            return false;
        }
        contents += text;
        return true;
    }
    bool Sync(int fd) override {
        if (failing == Step::Sync) return false;
        synced.insert(open.at(fd));
        return true;
    }
    bool Close(int fd) override {
        // The descriptor is released even when Close reports failure, so a failed close must not
        // be followed by another one.
        open.erase(fd);
        return failing != Step::Close;
    }
    // Replaces an existing target, and the synced mark travels with the contents. Renaming an
    // unsynced file over a synced one leaves the target unsynced, which is how a missing Sync
    // shows up in the tests.
    bool Rename(const fs::path& from, const fs::path& to) override {
        if (failing == Step::Rename || !files.contains(from)) return false;
        files[to] = files[from];
        files.erase(from);
        // erase returns how many entries it removed, so this is true just when the source was
        // synced.
        if (synced.erase(from)) {
            synced.insert(to);
        } else {
            synced.erase(to);
        }
        folderSynced = false;
        return true;
    }
    bool Link(const fs::path& from, const fs::path& to) override {
        // Unlike Rename, Link refuses a target that already exists, so an older backup cannot
        // simply be linked over.
        if (failing == Step::Link || !files.contains(from) || files.contains(to)) return false;
        files[to] = files[from];
        // The second name refers to contents that are already on the disk; only the name itself
        // still needs the folder sync.
        if (synced.contains(from)) synced.insert(to);
        folderSynced = false;
        return true;
    }
    bool SyncFolder(const fs::path&) override {
        if (failing == Step::SyncFolder) return false;
        folderSynced = true;
        return true;
    }
    bool Remove(const fs::path& file) override {
        synced.erase(file);
        folderSynced = false;
        // Removing a file that is not there returns false.
        return files.erase(file) > 0;
    }

    Step failing = Step::None;
    std::map<fs::path, std::string> files;  // what each file holds now
    std::set<fs::path> synced;              // files whose contents are on the disk
    // Create, Link, Rename and Remove clear this and only SyncFolder sets it, so a true value
    // after a save means that the sync came after the last change of names.
    bool folderSynced = true;               // the folder's names are on the disk
    // The path behind each open descriptor. Empty after a save means that every file was closed.
    std::map<int, fs::path> open;
    int nextFd = 3;
};

class PrefsSaveSteps : public PrefsTest {
protected:
    // A store whose file already holds an older save.
    PrefsSaveSteps() {
        // Placed directly in the maps, so the older save exists without any descriptor having been
        // opened.
        files.files[File()] = OLD;
        // The tests of failed saves later expect this mark to be untouched, so the old file has to
        // start out synced.
        files.synced.insert(File());
        prefs.Open(File());
        // Changes memory only: the file still says 3 until a test calls Save.
        prefs.SetInt("TangleHop_CurrentLevel", 4);
    }

    fs::path Backup() const { return dir / "prefs.json.bak"; }

    // Compared as text, byte for byte, wherever a test expects the old state to be kept.
    static constexpr const char* OLD = "{\"TangleHop_CurrentLevel\": 3}";
    FakeFileSystem files;
    // Built on files and declared after it, so the store is destroyed first.
    Prefs prefs{files};
};

TEST_F(PrefsSaveSteps, TheNewFileIsOnTheDiskBeforeItReplacesTheOldOne) {
    ASSERT_TRUE(prefs.Save());
    ASSERT_EQ(files.files.size(), 2u) << "nothing but the file and its backup is left";
    ASSERT_TRUE(files.files.contains(File()));
    // Compared as parsed JSON, so the layout of the written text is free to change.
    EXPECT_EQ(nlohmann::json::parse(files.files[File()]),
              nlohmann::json({{"TangleHop_CurrentLevel", 4}}));
    EXPECT_EQ(files.files[Backup()], OLD) << "the last good state is kept";
    // Holds only if the contents were synced before the rename: renaming an unsynced file would
    // have erased the mark the old file had.
    EXPECT_TRUE(files.synced.contains(File())) << "a crash now would keep the new save";
    EXPECT_TRUE(files.folderSynced) << "and its name";
    EXPECT_TRUE(files.open.empty());
}

// The listener a platform persists its saved files from (the browser's IndexedDB).
class ReplacedFiles {
public:
    // The callback is a static function, so its state is static as well and only one of these
    // objects may be alive at a time. Clearing the list drops what an earlier test heard.
    explicit ReplacedFiles(const FakeFileSystem& files) {
        files_ = &files;
        heard_.clear();
        Engine::SetFileReplacedListener(&Hear);
    }
    // Without this, a save in a later test would call Hear with files_ pointing at a file system
    // that no longer exists.
    ~ReplacedFiles() { Engine::SetFileReplacedListener(nullptr); }
    // Each file heard of, with what it held when the listener was called.
    const std::vector<std::pair<fs::path, std::string>>& heard() const { return heard_; }

private:
    static void Hear(const fs::path& file) {
        // Looks the file up at the moment of the call, so the recorded text shows whether the new
        // contents were already in place. A missing file is recorded as empty text.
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
    // Exactly one call per save: the backup is replaced too, but that must not be reported.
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

// GoogleTest finds this by argument-dependent lookup and prints the case's name; otherwise it
// would print the struct's raw bytes.
void PrintTo(const SaveFault& c, std::ostream* os) {
    *os << c.name;
}

class FailedSaveStep : public PrefsSaveSteps, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(FailedSaveStep, LeavesTheOldFileWholeAndNoTemporaryFile) {
    // Set after the fixture has opened the store, so only the save meets the fault.
    files.failing = GetParam().step;
    const ReplacedFiles replaced(files);
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(replaced.heard().empty()) << "nothing new to persist";
    EXPECT_TRUE(log.Has("Preferences could not be saved to " + File().string()));
    // The whole map is compared, so a leftover temporary file or a backup made before the failing
    // step would show up here as well.
    EXPECT_EQ(files.files, (std::map<fs::path, std::string>{{File(), OLD}}));
    EXPECT_TRUE(files.synced.contains(File()));
    EXPECT_TRUE(files.open.empty()) << "no file is left open";
    EXPECT_EQ(prefs.GetInt("TangleHop_CurrentLevel"), 4) << "the values in memory stay usable";
}

// SyncFolder is missing here because it comes after the replacement, when the old file is no
// longer in place; it has its own test below. The last argument uses each case's name as the
// test's suffix.
INSTANTIATE_TEST_SUITE_P(Steps, FailedSaveStep,
                         ::testing::Values(SaveFault{"Create", FakeFileSystem::Step::Create},
                                           SaveFault{"Write", FakeFileSystem::Step::Write},
                                           SaveFault{"Sync", FakeFileSystem::Step::Sync},
                                           SaveFault{"Close", FakeFileSystem::Step::Close},
                                           SaveFault{"Link", FakeFileSystem::Step::Link},
                                           SaveFault{"Rename", FakeFileSystem::Step::Rename}),
                         [](const auto& info) { return std::string(info.param.name); });

// The new file is in place but its name may not last a power loss: the save reports failure,
// and either state that survives loads.
TEST_F(PrefsSaveSteps, AFailedFolderSyncIsReportedWithBothStatesWhole) {
    files.failing = FakeFileSystem::Step::SyncFolder;
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(log.Has("Preferences could not be saved to " + File().string()));
    // The new file and the backup both stay: at this point the save is not rolled back.
    EXPECT_EQ(files.files.size(), 2u);
    EXPECT_EQ(files.files[Backup()], OLD);
    EXPECT_TRUE(files.synced.contains(File()));
}

// The file system of the machine, stopping the program (by an exception nothing catches)
// right after its `crashAfter`-th step, or failing that step when `failInstead` is set.
class CrashingFileSystem : public Engine::PrefsFileSystem {
public:
    // A type of its own, so the test's catch takes only the planned crash and any other exception
    // still fails the test.
    struct Crash {};

    // KindOf, Read and List change nothing on the disk, so they are passed on without being
    // counted as steps.
    Kind KindOf(const fs::path& file) override { return native.KindOf(file); }
    std::optional<std::string> Read(const fs::path& file, std::string* problem) override {
        return native.Read(file, problem);
    }
    std::vector<std::string> List(const fs::path& folder) override { return native.List(folder); }
    int Create(const fs::path& file) override { return Step() ? native.Create(file) : -1; }
    bool Write(int fd, std::string_view text) override {
        // The order matters: Step counts and may refuse, then the real write happens, and only
        // then may After throw. A crash therefore leaves the finished step on the disk.
        return Step() && native.Write(fd, text) && After();
    }
    bool Sync(int fd) override { return Step() && native.Sync(fd) && After(); }
    bool Close(int fd) override {
        // A crash closes every file too.
        const bool fail = !Step();
        // The real close comes first in the chain, so the descriptor is released whether the step
        // succeeds, fails or crashes.
        return native.Close(fd) && !fail && After();
    }
    bool Rename(const fs::path& from, const fs::path& to) override {
        return Step() && native.Rename(from, to) && After();
    }
    bool Link(const fs::path& from, const fs::path& to) override {
        return Step() && native.Link(from, to) && After();
    }
    bool SyncFolder(const fs::path& folder) override {
        return Step() && native.SyncFolder(folder) && After();
    }
    bool Remove(const fs::path& file) override { return Step() && native.Remove(file) && After(); }

    // Steps are counted from 1, so 0 matches none of them.
    int crashAfter = 0;  // 0: never
    bool failInstead = false;
    int steps = 0;

private:
    // False when this step is to fail.
    bool Step() {
        ++steps;
        // Only the step with exactly this number fails. Later ones work again, including those
        // that clean up after the failure.
        return !(failInstead && steps == crashAfter);
    }
    bool After() {
        // Called after the real operation succeeded, so a crash at step 3 leaves steps 1 to 3 done
        // and nothing after them.
        if (!failInstead && steps == crashAfter) throw Crash{};
        return true;
    }

    Engine::PrefsFileSystem& native = Engine::PrefsFileSystem::Native();
};

class PrefsCrashTest : public PrefsTest {
protected:
    // Level 1 saved over level 0, so both the file and its backup exist.
    PrefsCrashTest() {
        // Two saves are needed: the first creates the file with level 0, and the second turns that
        // into the backup and writes level 1.
        for (int level : {0, 1}) {
            Prefs prefs;
            prefs.Open(File());
            prefs.SetInt("Level", level);
            EXPECT_TRUE(prefs.Save());
        }
    }

    // Plays the next start of the program with the real file system. The fallback -1 was never
    // saved, so it shows up a store that fell back to defaults.
    int Reloaded() {
        Prefs reopened;
        reopened.Open(File());
        return reopened.GetInt("Level", -1);
    }

    bool AnyTemporaryFile() const {
        const auto names = FilesInDir();
        return std::any_of(names.begin(), names.end(), [](const std::string& name) {
            // Matches temporary files of both the preferences file and its backup, since both have
            // ".tmp" in their names.
            return name.find(".tmp") != std::string::npos;
        });
    }
};

// Stopped after any step of a save, or with any step failing, the store reopens on the old
// or the new state (never on defaults) and no temporary file outlives the next start.
TEST_F(PrefsCrashTest, AnyInterruptedSaveReopensOnTheOldOrTheNewState) {
    int saveSteps = 0;
    for (bool failInstead : {false, true}) {
        // The loop has no fixed end: it goes on until a save completes without reaching the chosen
        // step. If a save takes 8 steps, rounds 1 to 8 are disturbed and round 9 ends the loop.
        for (int step = 1;; ++step) {
            SCOPED_TRACE((failInstead ? "failing step " : "crash after step ") +
                         std::to_string(step));
            CrashingFileSystem files;
            files.crashAfter = step;
            files.failInstead = failInstead;
            Prefs prefs{files};
            prefs.Open(File());
            // Each round goes on from the state the last one left. Starting at 1, a round tries to
            // save 2; if it stops late enough for 2 to survive, the next round tries 3.
            const int before = prefs.GetInt("Level", -1);
            ASSERT_GE(before, 1);
            prefs.SetInt("Level", before + 1);
            // Counting starts at the save, so step 1 is the first change that Save makes.
            files.steps = 0;
            bool finished = false;
            try {
                // A save that reports success but did reach the chosen step does not end the loop,
                // because later steps may still be untested. After a crash, finished stays false.
                finished = prefs.Save() && files.steps < step;
            } catch (const CrashingFileSystem::Crash&) {
            }
            // This reopening also clears away temporary files, so it has to come before the check
            // for them.
            const int after = Reloaded();
            EXPECT_TRUE(after == before || after == before + 1) << before << " -> " << after;
            EXPECT_FALSE(AnyTemporaryFile());
            if (finished) {
                EXPECT_EQ(after, before + 1);
                saveSteps = std::max(saveSteps, files.steps);
                break;
            }
        }
    }
    // Guards the test itself: were the steps no longer counted, the loops would end early and
    // prove nothing.
    EXPECT_GE(saveSteps, 8) << "create, write, sync, close, link, two renames, folder sync";
}

TEST_F(PrefsTest, WithoutAFileTheStoreLivesInMemory) {
    Prefs prefs;
    prefs.SetInt("A", 1);
    // With no path there is nothing to write, and that counts as success, not as a failed save.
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
    // One line has to cover both the fault and the place where the old file went.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Engine::LogLevel::Error);
    EXPECT_NE(lines[0].text.find("Preferences file " + File().string()), std::string::npos);
    EXPECT_NE(lines[0].text.find("prefs.json.corrupt"), std::string::npos) << lines[0].text;
    EXPECT_EQ(TestSupport::ReadFile(dir / "prefs.json.corrupt"), original)
        << "the player's old file is not thrown away";

    // A corrupt file does not block the store: once it has been moved aside, the same path takes
    // new saves again.
    prefs.SetInt("TangleHop_CurrentLevel", 2);
    ASSERT_TRUE(prefs.Save());
    Prefs reopened;
    reopened.Open(File());
    EXPECT_EQ(reopened.GetInt("TangleHop_CurrentLevel"), 2);
}

// "Array" and "Number" are valid JSON but not an object, and so count as corrupt too. "Empty" is a
// file of zero length, which unlike a missing file is reported.
INSTANTIATE_TEST_SUITE_P(Files, CorruptPrefsTest,
                         ::testing::Values(CorruptCase{"Garbage", "\x01\x02garbage"},
                                           CorruptCase{"Empty", ""},
                                           CorruptCase{"Truncated", "{\"A\": 1, \"B\""},
                                           CorruptCase{"Array", "[1, 2, 3]"},
                                           CorruptCase{"Number", "42"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, ACorruptFileNeverReplacesOneKeptBefore) {
    dir.Write("prefs.json", "first bad file");
    // The store is a temporary that is gone after this statement; Open alone moves the bad file
    // aside and frees the name for the second one.
    Prefs().Open(File());
    dir.Write("prefs.json", "second bad file");
    Prefs prefs;
    prefs.Open(File());

    EXPECT_EQ(TestSupport::ReadFile(dir / "prefs.json.corrupt"), "first bad file");
    // The first name was taken, so a number is added to it and both files survive.
    EXPECT_EQ(TestSupport::ReadFile(dir / "prefs.json.corrupt.1"), "second bad file");
    EXPECT_TRUE(log.Has("kept as " + (dir / "prefs.json.corrupt.1").string()));
    EXPECT_TRUE(prefs.values().empty());
}

TEST_F(PrefsTest, TextThatIsNotUtf8IsSavedWithoutFailing) {
    Prefs prefs;
    prefs.Open(File());
    // The byte e9 alone is not valid UTF-8, and the JSON library's dump throws on such text by
    // default, so Save has to deal with it. Only the key is checked below, not the text that comes
    // back.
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
    // 4294967296 is 2 to the power of 32, above the largest 32-bit integer, 2147483647. It is
    // skipped, not cut down to fit.
    EXPECT_FALSE(prefs.HasKey("Big"));
    EXPECT_FALSE(prefs.HasKey("List"));
    EXPECT_EQ(log.Count("is neither a 32-bit integer nor a string"), 3u);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.corrupt")) << "a readable file is not moved";
}

}  // namespace

namespace {

TEST_F(PrefsTest, ABrokenFileGivesWayToTheLastGoodCopyWithOneLine) {
    for (int level : {5, 6}) {
        Prefs prefs;
        prefs.Open(File());
        prefs.SetInt("Level", level);
        ASSERT_TRUE(prefs.Save());
    }
    dir.Write("prefs.json", "{\"Level\": 7,");  // torn by something outside the game
    Prefs prefs;
    prefs.Open(File());
    // Saving 5 and then 6 left 6 in the file and 5 in the backup, so the torn file costs just the
    // latest save.
    EXPECT_EQ(prefs.GetInt("Level"), 5);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Preferences file " + File().string() +
                                 " is not a JSON object; loaded the last good copy " +
                                 (dir / "prefs.json.bak").string() + " (the old file is kept as " +
                                 (dir / "prefs.json.corrupt").string() + ")");
    // Removing the file starts afresh: the backup only stands in for a broken file.
    fs::remove(File());
    Prefs fresh;
    fresh.Open(File());
    EXPECT_TRUE(fresh.values().empty());
}

// A mistyped path naming a folder costs nothing: the folder is neither renamed nor written.
TEST_F(PrefsTest, AFolderAtThePathIsNeverTouched) {
    dir.Write("prefs.json/photo.jpg", "the player's data");
    Prefs prefs;
    prefs.Open(File());
    // Open records the reason here, and the store then keeps its values in memory only.
    EXPECT_EQ(prefs.refusal(), "is a folder, not a file");
    prefs.SetInt("Level", 2);
    // Unlike a store with no path at all, this one was asked to keep a file and cannot, so Save
    // reports failure.
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("Level"), 2) << "the store still works in memory";
    // One line for Open and the failed Save together.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(TestSupport::ReadFile(dir / "prefs.json/photo.jpg"), "the player's data");
}

// Each process writes a temporary file of its own name, and a start removes those whose
// process is gone (or is this one), never one a running process may still be writing.
TEST_F(PrefsTest, TemporaryFilesAreNamedPerProcessAndLeftoversRemoved) {
    // The process number is added to the full file name, so two running programs never write to
    // the same temporary file.
    EXPECT_EQ(Engine::TemporaryFileFor(File()),
              dir / ("prefs.json.tmp." + std::to_string(::getpid())));
    const pid_t parent = ::getppid();  // alive while this test runs
    dir.Write("prefs.json.tmp." + std::to_string(::getpid()), "ours, from before");
    dir.Write("prefs.json.tmp.999999999", "of a process that is gone");
    // The backup has temporary files of its own, and they follow the same rule.
    dir.Write("prefs.json.bak.tmp.999999999", "of a process that is gone");
    dir.Write("prefs.json.tmp." + std::to_string(parent), "being written");
    // The ending is not a process number, so the file is left alone.
    dir.Write("prefs.json.tmp.notes", "not a temporary file of ours");
    Prefs prefs;
    prefs.Open(File());
    // Of the five files, the three whose process is gone or is this one are removed by Open.
    // Digits sort before letters, so the parent's file comes first.
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"prefs.json.tmp." + std::to_string(parent),
                                                      "prefs.json.tmp.notes"}));
}

}  // namespace
