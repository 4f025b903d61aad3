// The real `tanglehop --headless` binary: exit status and the one-line error for bad input,
// and end-to-end runs on the shipped levels read back from the trace and the preferences.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/LevelManager.h"
#include "tests/app/RunTangleHop.h"
#include "tests/core/TestSupport.h"

namespace {

using nlohmann::json;

// The tests here start the game with command-line arguments in a temporary folder and judge it by
// what it leaves behind: the exit status, the error lines, the JSON-lines trace and the
// preferences file. The table of bad inputs compares the folder before and after a refused run;
// the other tests mostly write or name a script, play it and read the traced frames. The trace and
// the stored level must be read after the run, and a second run in the same test meets the files
// of the first. Trace frames count from 1 and vector indices from 0, so frame 3 is frames[2].
const std::string ASSETS = std::string(TANGLEHOP_SOURCE_DIR) + "/assets";

using AppTests::RunResult;

// GoogleTest builds a new fixture object for each test, so the folder and the files in it are not
// shared between tests.
class HeadlessRunTest : public ::testing::Test {
protected:
    // Adds nothing to the arguments. A test that calls this instead of Play has to pass --prefs
    // itself to keep the preferences inside its folder.
    RunResult Run(const std::vector<std::string>& args) const {
        return AppTests::RunTangleHop(args, dir.path());
    }
    // Runs a script on the shipped assets with this test's own preferences file.
    RunResult Play(const std::string& scriptPath) const {
        // The status is returned unchecked, so callers assert it before they read the trace. The
        // preferences path is the same on each call, which lets a second Play in one test carry on
        // from the level the first one stored.
        return Run({"--headless", "--data", ASSETS, "--prefs", Prefs().string(), "--script",
                    scriptPath, "--trace", TracePath().string()});
    }
    std::filesystem::path Prefs() const { return dir / "prefs.json"; }
    std::filesystem::path TracePath() const { return dir / "trace.jsonl"; }
    // One JSON value per line. A file that cannot be opened gives an empty list, so callers assert
    // the size before they index; a line that is not JSON throws and fails the test.
    std::vector<json> Trace() const {
        std::vector<json> frames;
        std::ifstream in(TracePath());
        for (std::string line; std::getline(in, line);)
            frames.push_back(json::parse(line));
        return frames;
    }
    // The fallback of -1 is no level index, so a missing key cannot pass for level 0. Content that
    // is not valid JSON throws.
    int StoredLevelIndex() const {
        return json::parse(TestSupport::ReadFile(Prefs())).value("TangleHop_CurrentLevel", -1);
    }
    // Every file and folder below this test's folder with its contents, but a run's output.
    std::map<std::string, std::string> FolderContents() const {
        // Keyed by relative path, so two snapshots compare equal whatever order the directory walk
        // takes, and an added, removed or altered file makes them differ.
        std::map<std::string, std::string> contents;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            const std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
            // These hold the output of a run and so may change between two snapshots. Only the two
            // at the top of the folder are left out; the same name in a subfolder would still be
            // compared.
            if (name == "stdout.txt" || name == "stderr.txt") continue;
            // Folders get a marker entry so that a newly created empty folder also shows up as a
            // difference.
            contents[name] =
                entry.is_directory() ? "(folder)" : TestSupport::ReadFile(entry.path());
        }
        return contents;
    }

    TestSupport::TempDir dir;
};

// One row of the table. Only the first "@" in each argument and in the message is replaced, so a
// row must not use two in one string.
struct BadRun {
    const char* name;
    std::vector<std::string> args;  // "@" stands for this test's folder
    const char* script;             // written to @/script.json when not null
    const char* message;            // expected within the single error line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadRun.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BadRun& c, std::ostream* os) {
    *os << c.name;
}

class BadInputTest : public HeadlessRunTest, public ::testing::WithParamInterface<BadRun> {};

// Sets up the files, completes the arguments, takes a snapshot, runs, and then checks status,
// message and folder in that order.
TEST_P(BadInputTest, ExitsWithStatusTwoAndOneClearLineAndTouchesNothing) {
    const BadRun& c = GetParam();
    // Written before the snapshot, so the script itself does not count as a change.
    if (c.script) dir.Write("script.json", c.script);
    // Any start would move this preferences file aside, and any trace would replace the old one.
    dir.Write("prefs.json", "{\"TangleHop_CurrentLevel\": ");
    dir.Write("trace.jsonl", "{\"frame\": 1}\n");
    std::vector<std::string> args;
    for (std::string arg : c.args) {
        // For example "@/none.json" becomes this test's folder followed by "/none.json". The loop
        // works on a copy because the parameter is const.
        if (const size_t at = arg.find('@'); at != std::string::npos) {
            arg.replace(at, 1, dir.path().string());
        }
        args.push_back(arg);
    }
    args.insert(args.end(), {"--prefs", Prefs().string()});
    // UnwritableTrace brings its own --trace, which must stay the only one or its bad path might
    // not be tried. The other rows are pointed at the old trace written above, so that opening it
    // too early would be noticed.
    if (std::find(args.begin(), args.end(), "--trace") == args.end()) {
        args.insert(args.end(), {"--trace", TracePath().string()});
    }
    // Has to come after all the set-up and directly before the run; a file written in between
    // would look like the work of the game.
    const auto before = FolderContents();
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 2);
    // Fatal on failure, because errorLines[0] is read below.
    ASSERT_EQ(r.errorLines.size(), 1u) << testing::PrintToString(r.errorLines);
    std::string expected = c.message;
    if (const size_t at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, dir.path().string());
    }
    // A substring match, so the line may carry a prefix or more detail around the expected words.
    EXPECT_NE(r.errorLines[0].find(expected), std::string::npos) << r.errorLines[0];
    EXPECT_EQ(FolderContents(), before) << "bad input touches nothing";
}

// The lambda at the end turns each row's name into the test name, so names must be unique and made
// of letters, digits or underscores. Event positions in the messages count from zero:
// ScriptUnknownEvent puts its bad event second and expects events[1].
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadRun{"UnknownOption", {"--headless", "--bogus"}, nullptr, "unknown option --bogus"},
        BadRun{"FramesNotANumber",
               {"--headless", "--frames", "many"},
               nullptr,
               "option --frames needs a whole number of frames"},
        BadRun{"MissingScript",
               {"--headless", "--script", "@/none.json"},
               nullptr,
               "@/none.json: cannot read the script file"},
        BadRun{"ScriptNotJson",
               {"--headless", "--script", "@/script.json"},
               "{\"events\": [",
               "@/script.json: not valid JSON"},
        BadRun{"ScriptUnknownEvent",
               {"--headless", "--script", "@/script.json"},
               R"({"events": [{"frame": 1, "key": "U"}, {"frame": 2, "tap": [1, 1]}]})",
               "@/script.json: events[1]: unknown member \"tap\""},
        BadRun{"ScriptBadCell",
               {"--headless", "--script", "@/script.json"},
               R"({"events": [{"frame": 1, "pointer": "down", "cell": [1, "2"]}]})",
               "@/script.json: events[0]: \"cell\" must be an array of two integers"},
        BadRun{"ScriptFrameZero",
               {"--headless", "--script", "@/script.json"},
               R"({"events": [{"frame": 0, "key": "RightArrow"}]})",
               "@/script.json: events[0]: \"frame\" must be an integer of 1 or more"},
        BadRun{"MissingDataFolder",
               {"--headless", "--data", "@/nowhere"},
               nullptr,
               "@/nowhere: the data directory does not exist"},
        BadRun{"UnwritableTrace",
               {"--headless", "--trace", "@/no/such/dir/t.jsonl"},
               nullptr,
               "@/no/such/dir/t.jsonl: cannot write the trace file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The play order as the catalogue sees the shipped folder, to compare the trace with.
struct ShippedCatalogue {
    // The root is set before the reload and the reload comes before the read, so that the list
    // comes from the shipped folder and not from an earlier use of the static LevelManager.
    ShippedCatalogue() {
        world.assets.SetRoot(ASSETS);
        Brisklane::LevelManager::ForceReload();
        for (const auto* level : Brisklane::LevelManager::GetAllLevels())
            levels.push_back(*level);
    }
    // Members are built in the order of declaration, so the capture exists before the world is
    // built and outlives it.
    TestSupport::LogCapture quiet;
    Engine::World world;
    // Copies, so the tests do not depend on the pointers the manager handed out.
    std::vector<Brisklane::LevelData> levels;
};

// Keeps the order of the trace, so comparing two results also compares the order of the snakes. A
// frame without "snakes" throws.
std::vector<std::string> ColourKeys(const json& frame) {
    std::vector<std::string> keys;
    for (const json& snake : frame.at("snakes"))
        keys.push_back(snake.at("colorKey"));
    return keys;
}

std::vector<std::string> ColourKeys(const Brisklane::LevelData& level) {
    std::vector<std::string> keys;
    for (const auto& snake : level.snakes)
        keys.push_back(snake.colorKey);
    return keys;
}

// Compares the whole text, not a part of it, so callers must give the complete line.
bool HasLogLine(const json& frame, const std::string& text) {
    for (const json& line : frame.at("log")) {
        if (line.at("text") == text) return true;
    }
    return false;
}

// The key press falls on frame 3. That frame already reports the new index and the scene load,
// while the new board is checked one frame later, in frame 4.
TEST_F(HeadlessRunTest, TheRightArrowMovesToTheNextLevelAndReloadsTheScene) {
    const ShippedCatalogue catalogue;
    ASSERT_GE(catalogue.levels.size(), 2u);
    const std::string script = dir.Write("next.json", R"({"dt": 0.0166667, "frames": 6,
        "events": [{"frame": 3, "key": "RightArrow"}]})")
                                   .string();
    const RunResult r = Play(script);
    ASSERT_EQ(r.status, 0) << testing::PrintToString(r.errorLines);

    const auto frames = Trace();
    ASSERT_EQ(frames.size(), 6u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].at("frame"), i + 1);
    const auto& first = catalogue.levels[0];
    const auto& second = catalogue.levels[1];
    EXPECT_EQ(frames[0].at("scene"), "Game") << "frame 1 is the game scene's first frame";
    EXPECT_EQ(frames[0].at("levelIndex"), 0);
    EXPECT_EQ(frames[0].at("cols"), first.cols);
    EXPECT_EQ(frames[0].at("rows"), first.rows);
    EXPECT_EQ(ColourKeys(frames[1]), ColourKeys(first));
    EXPECT_FALSE(frames[1].contains("scene")) << "no load in an ordinary frame";

    const json& pressed = frames[2];
    EXPECT_EQ(pressed.at("levelIndex"), 1);
    EXPECT_EQ(pressed.at("scene"), "Game");
    EXPECT_TRUE(HasLogLine(pressed, "[LevelNav] Right pressed. Current=0 Count=" +
                                        std::to_string(catalogue.levels.size()) + " HasNext=True"))
        << pressed.at("log");

    const json& reloaded = frames[3];
    EXPECT_EQ(reloaded.at("levelIndex"), 1);
    EXPECT_EQ(reloaded.at("cols"), second.cols);
    EXPECT_EQ(reloaded.at("rows"), second.rows);
    EXPECT_EQ(ColourKeys(reloaded), ColourKeys(second));
    ASSERT_EQ(reloaded.at("snakes").size(), second.snakes.size());
    // A traced segment is an [x, y] array, while the level data holds it as a struct, hence the
    // conversion.
    EXPECT_EQ(reloaded.at("snakes")[0].at("segments")[0],
              json::array({second.snakes[0].segments[0].x, second.snakes[0].segments[0].y}));
    EXPECT_EQ(StoredLevelIndex(), 1);

    // A new run with the same preferences starts on the stored level; the left arrow goes back.
    const std::string back = dir.Write("back.json", R"({"frames": 3,
        "events": [{"frame": 1, "key": "LeftArrow"}]})")
                                 .string();
    ASSERT_EQ(Play(back).status, 0);
    const auto again = Trace();
    ASSERT_EQ(again.size(), 3u);
    // The press in frame 1 logs the level it started from, 1, and the same frame already reports
    // index 0. The board is checked in frame 3, after the reload.
    EXPECT_TRUE(HasLogLine(again[0], "[LevelNav] Left pressed. Current=1"));
    EXPECT_EQ(again[0].at("levelIndex"), 0);
    EXPECT_EQ(again[2].at("cols"), first.cols);
    EXPECT_EQ(StoredLevelIndex(), 0);
}

TEST_F(HeadlessRunTest, TheRightArrowOnTheLastLevelOnlyLogs) {
    const ShippedCatalogue catalogue;
    // An index, so it is one less than the count: with 5 levels the file stores 4 and the log line
    // reads Current=4 Count=5.
    const int last = static_cast<int>(catalogue.levels.size()) - 1;
    dir.Write("prefs.json", "{\"TangleHop_CurrentLevel\": " + std::to_string(last) + "}");
    const std::string script =
        dir.Write("s.json", R"({"frames": 3, "events": [{"frame": 2, "key": "RightArrow"}]})")
            .string();
    ASSERT_EQ(Play(script).status, 0);
    const auto frames = Trace();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(HasLogLine(frames[1], "[LevelNav] Right pressed. Current=" + std::to_string(last) +
                                          " Count=" + std::to_string(last + 1) + " HasNext=False"));
    // No scene member means no reload took place.
    EXPECT_FALSE(frames[1].contains("scene"));
    EXPECT_EQ(frames[2].at("levelIndex"), last);
    EXPECT_EQ(StoredLevelIndex(), last);
}

TEST_F(HeadlessRunTest, ACorruptPreferencesFileIsReportedKeptAsideAndPlayStartsAtLevelOne) {
    // The closing brace is missing, so the file is not JSON although the 4 in it can be read by
    // eye.
    dir.Write("prefs.json", "{\"TangleHop_CurrentLevel\": 4");
    const std::string script =
        dir.Write("s.json", R"({"frames": 2, "events": [{"frame": 1, "key": "RightArrow"}]})")
            .string();
    const RunResult r = Play(script);
    ASSERT_EQ(r.status, 0);
    const auto frames = Trace();
    ASSERT_EQ(frames.size(), 2u);
    bool reported = false;
    for (const json& line : frames[0].at("log")) {
        const std::string text = line.at("text");
        // Finding the text at position 0 means the line starts with it. The flag accumulates, so
        // other log lines in the frame do no harm.
        reported = reported || (line.at("level") == "error" &&
                                text.find("Preferences file " + Prefs().string()) == 0);
    }
    EXPECT_TRUE(reported) << frames[0].at("log");
    EXPECT_EQ(TestSupport::ReadFile(dir / "prefs.json.corrupt"), "{\"TangleHop_CurrentLevel\": 4");
    // The press moves one level on, so index 1 proves a start at 0. Had the 4 been picked out of
    // the broken file, the result would not be 1.
    EXPECT_EQ(frames[0].at("levelIndex"), 1) << "started on the first level, then moved on";
    EXPECT_EQ(StoredLevelIndex(), 1) << "a fresh, valid file replaces the corrupt one";
}

TEST_F(HeadlessRunTest, ABadLevelFileIsSkippedWithOneLogLineAndLaterLevelsMoveUp) {
    const std::filesystem::path data = dir / "data";
    std::filesystem::create_directories(data / "Levels");
    // Without the recursive option this copies the files directly in Scenes but not its
    // subfolders.
    std::filesystem::copy(ASSETS + "/Scenes", data / "Scenes");
    std::filesystem::copy_file(ASSETS + "/Levels/Level_1.json", data / "Levels/Level_1.json");
    dir.Write("data/Levels/Level_2.json", "{\"cols\": 6, \"rows\": ");
    // A size of 4 by 5 and a single green snake make this level easy to recognise once it has
    // moved up to index 1.
    dir.Write("data/Levels/Level_3.json", R"({"cols": 4, "rows": 5,
        "snakes": [{"colorKey": "green", "segments": [{"x": 0, "y": 0}]}]})");
    const std::string script =
        dir.Write("s.json", R"({"frames": 3, "events": [{"frame": 1, "key": "RightArrow"}]})")
            .string();
    const RunResult r = Run({"--headless", "--data", data.string(), "--prefs", Prefs().string(),
                             "--script", script, "--trace", TracePath().string()});
    ASSERT_EQ(r.status, 0) << testing::PrintToString(r.errorLines);
    const auto frames = Trace();
    ASSERT_EQ(frames.size(), 3u);
    size_t skipped = 0;
    for (const json& frame : frames) {
        for (const json& line : frame.at("log")) {
            // Adds 1 for each matching line over all frames, so a second report in a later frame
            // would fail the test too. Three files with one skipped give the Count=2 expected
            // below.
            skipped += line.at("text") ==
                       "LevelManager: skipped level file Levels/Level_2: not valid JSON";
        }
    }
    EXPECT_EQ(skipped, 1u) << "read once per run, reported once";
    EXPECT_TRUE(HasLogLine(frames[0], "[LevelNav] Right pressed. Current=0 Count=2 HasNext=True"));
    EXPECT_EQ(frames[1].at("cols"), 4) << "index 1 is the file after the skipped one";
    EXPECT_EQ(ColourKeys(frames[1]), std::vector<std::string>{"green"});
}

TEST_F(HeadlessRunTest, AGameThatCannotStartExitsWithStatusOne) {
    // The folder exists but is empty. This gets past the check for a missing data directory, which
    // exits with 2, and fails later at the first scene, which exits with 1.
    std::filesystem::create_directories(dir / "empty");
    const RunResult r = Run({"--headless", "--data", (dir / "empty").string(), "--prefs",
                             Prefs().string(), "--frames", "3"});
    EXPECT_EQ(r.status, 1);
    bool named = false;
    // The number of error lines is not fixed here; one of them has to name the scene.
    for (const std::string& line : r.errorLines) {
        named =
            named || line.find("the first scene 'Boot' could not be loaded") != std::string::npos;
    }
    EXPECT_TRUE(named) << testing::PrintToString(r.errorLines);
}

TEST_F(HeadlessRunTest, TheDocumentedExampleScriptWinsLevelOne) {
    const RunResult r =
        Play(std::string(TANGLEHOP_SOURCE_DIR) + "/docs/examples/play-level-1.json");
    ASSERT_EQ(r.status, 0) << testing::PrintToString(r.errorLines);
    const auto frames = Trace();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().at("levelIndex"), 0);
    // The frame count stands for "not found". The loop stops at the first frame with
    // levelComplete, and the assertion after it fails if the value never changed.
    size_t won = frames.size();
    for (size_t i = 0; i < frames.size() && won == frames.size(); ++i) {
        if (frames[i].at("levelComplete") == true) won = i;
    }
    ASSERT_LT(won, frames.size()) << "the script must win the level";
    const json& winning = frames[won];
    EXPECT_EQ(winning.at("levelIndex"), 1) << "the win stores the next level";
    EXPECT_EQ(winning.at("gameOver"), false);
    for (const json& snake : winning.at("snakes"))
        EXPECT_EQ(snake.at("inHole"), true);
    const auto& sounds = winning.at("sounds");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "PlayGameWin"), sounds.end());
}

// The documented pause example: a lost focus pauses and its return does not resume, Resume
// and Escape do, and Escape closes the settings over the pause panel before it resumes.
TEST_F(HeadlessRunTest, TheDocumentedPauseExampleStopsTheBoardUntilThePlayerResumes) {
    const RunResult r =
        Play(std::string(TANGLEHOP_SOURCE_DIR) + "/docs/examples/pause-and-resume.json");
    ASSERT_EQ(r.status, 0) << testing::PrintToString(r.errorLines);
    const auto frames = Trace();
    ASSERT_EQ(frames.size(), 40u);
    // Takes frame numbers counted from 1, as in the scripts, and turns them into indices. The
    // plain subscripts below are already indices: frames[10] is frame 11.
    auto paused = [&](int frame) { return frames[frame - 1].at("paused") == true; };
    for (int frame : {4, 8, 11, 20, 29})
        EXPECT_TRUE(paused(frame)) << frame;
    for (int frame : {3, 12, 19, 30})
        EXPECT_FALSE(paused(frame)) << frame;
    // Frame 3 is the last one before the pause and frame 11 still lies within it, so equal values
    // show that nothing moved in between.
    EXPECT_EQ(frames[10].at("timeLeft"), frames[2].at("timeLeft")) << "the clock stood still";
    EXPECT_EQ(frames[10].at("snakes"), frames[2].at("snakes")) << "and the held snake with it";
    // Play resumes in frame 12, so by frame 13 the remaining time must have dropped below that of
    // frame 11.
    EXPECT_LT(frames[12].at("timeLeft").get<double>(), frames[10].at("timeLeft").get<double>());
    EXPECT_EQ(frames[25].at("settings").at("soundOn"), false);
    // In frame 28 the settings are closed, yet frame 29 is still paused and only frame 30 is not:
    // closing the settings and resuming are separate steps.
    EXPECT_EQ(frames[27].at("settings").at("shown"), false);
    // The setting is stored as a number, with 0 for off. The fallback of -1 makes a missing key
    // fail.
    EXPECT_EQ(json::parse(TestSupport::ReadFile(Prefs())).value("Settings_SoundOn", -1), 0)
        << "the setting is saved at once";
}

TEST_F(HeadlessRunTest, TheSameScriptGivesTheSameTrace) {
    const std::string script =
        std::string(TANGLEHOP_SOURCE_DIR) + "/docs/examples/play-level-1.json";
    ASSERT_EQ(Play(script).status, 0);
    // Read now, because the second run writes its trace to the same path.
    const std::string first = TestSupport::ReadFile(TracePath());
    // The game's saved state: the preferences and the consent state kept next to them.
    std::filesystem::remove(Prefs());
    // Winning stores the next level, so without this reset the second run would start at index 1
    // and its trace would differ. Removing a file that does not exist is not an error.
    std::filesystem::remove(dir / "prefs.consent.json");
    ASSERT_EQ(Play(script).status, 0);
    EXPECT_EQ(TestSupport::ReadFile(TracePath()), first);
}

// Drawing every frame leaves the game as it was: the trace differs only in "render".
TEST_F(HeadlessRunTest, RenderDrawsEveryFrameAndTracesItsFiguresBesideTheSameGame) {
    const std::string script =
        std::string(TANGLEHOP_SOURCE_DIR) + "/docs/examples/play-level-1.json";
    ASSERT_EQ(Play(script).status, 0);
    // Parsed into memory before the drawn run replaces the file.
    const auto plain = Trace();
    std::filesystem::remove(Prefs());
    std::filesystem::remove(dir / "prefs.consent.json");
    const RunResult r =
        Run({"--headless", "--render", "--data", ASSETS, "--prefs", Prefs().string(), "--script",
             script, "--trace", TracePath().string()});
    // A machine that cannot draw off screen skips the test instead of failing it. The check for an
    // empty list guards the call to back().
    if (r.status == 1 && !r.errorLines.empty() &&
        r.errorLines.back().find("cannot be drawn off screen") != std::string::npos) {
        GTEST_SKIP() << r.errorLines.back();
    }
    ASSERT_EQ(r.status, 0) << testing::PrintToString(r.errorLines);
    auto drawn = Trace();
    ASSERT_EQ(drawn.size(), plain.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_TRUE(drawn[i].contains("render")) << "frame " << i + 1;
        // A copy, because the member is erased from the frame below. The figures get only lower
        // bounds, since a measured time differs from run to run.
        const json render = drawn[i]["render"];
        EXPECT_GT(render.at("drawCalls").get<int>(), 0) << "frame " << i + 1;
        EXPECT_GE(render.at("stateChanges").get<int>(), 0) << "frame " << i + 1;
        EXPECT_GE(render.at("cpuMs").get<double>(), 0.0) << "frame " << i + 1;
        // With the drawing figures gone, the rest of the frame must equal the plain one in full,
        // so a new member written only when drawing would fail here.
        drawn[i].erase("render");
        EXPECT_EQ(drawn[i], plain[i]) << "frame " << i + 1;
    }
}

}  // namespace
