// Hostile files and arguments given to the real executable, one table row each with its
// expected outcome. None may crash it, hang it, eat the machine's memory or touch what it was
// not asked to write; the asan preset runs the same rows with every sanitizer report fatal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/RunTangleHop.h"
#include "tests/core/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using AppTests::RunResult;
using nlohmann::json;

const fs::path ASSETS = fs::path(TANGLEHOP_SOURCE_DIR) / "assets";

// Declared ahead because the two types need each other: a row's functions take the fixture, and
// the fixture is parameterised by the row.
class HostileInputTest;

// One run of the executable: what to set up, which arguments to pass, and the exit status, message
// and after-effects to find. The tables below fill it by position, so the order of the fields
// matters.
struct Hostile {
    const char* name;
    std::function<void(HostileInputTest&)> prepare;  // may be empty
    std::vector<std::string> args;  // "@" stands for the test's folder; defaults are added
    int status;
    std::string expected;  // a part of standard error or of the trace; empty: nothing asked
    std::function<void(HostileInputTest&)> check;  // more checks after the run; may be empty
};

// GoogleTest finds this overload by its name and argument type and uses it to print a row; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Hostile& c, std::ostream* os) {
    *os << c.name;
}

// Each row gets a fixture of its own and so a fresh folder, which keeps files made for one row out
// of the next.
class HostileInputTest : public ::testing::TestWithParam<Hostile> {
public:
    // A data folder sharing the shipped scenes, sounds and settings, with levels of its own
    // (the shipped level 1 unless a row replaces it).
    HostileInputTest() {
        // Also creates the data folder itself, which must exist before the links below can be
        // placed in it.
        fs::create_directories(Data() / "Levels");
        for (const char* folder : {"Materials", "Scenes", "Settings", "Sounds", "Textures"})
            fs::create_directory_symlink(ASSETS / folder, Data() / folder);
        // A copy and not a link, so that a row replacing level 1 changes only its own folder and
        // never the shipped file.
        fs::copy_file(ASSETS / "Levels/Level_1.json", Level("Level_1.json"));
    }

    fs::path Data() const { return dir / "data"; }
    fs::path Level(const std::string& name) const { return Data() / "Levels" / name; }
    fs::path Trace() const { return dir / "trace.jsonl"; }
    // Replaces a file of the same name, including the copied level 1. Binary mode keeps the bytes
    // exactly as given.
    void WriteLevel(const std::string& name, const std::string& text) const {
        fs::create_directories(Data() / "Levels");
        std::ofstream(Level(name), std::ios::binary) << text;
    }
    // A scene of this test's own beside the shipped ones.
    void WriteScene(const std::string& name, const std::string& text) {
        // Removes only the link, not the folder it points to. Without this step the new scene
        // would be written into the shipped assets. Call `WriteScene` at most once per test:
        // afterwards `Scenes` is a real folder with entries, and `fs::remove` throws on one that
        // is not empty.
        fs::remove(Data() / "Scenes");
        fs::create_directories(Data() / "Scenes");
        // Links the shipped scenes one by one, so they stay available beside the new one. The new
        // scene needs a name that none of them has, since those entries lead into the assets.
        for (const auto& entry : fs::directory_iterator(ASSETS / "Scenes"))
            fs::create_symlink(entry.path(), Data() / "Scenes" / entry.path().filename());
        dir.Write("data/Scenes/" + name + ".json", text);
    }
    std::vector<json> TraceLines() const {
        std::vector<json> lines;
        std::ifstream in(Trace());
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));  // throws on a line that is not JSON
        return lines;
    }

    TestSupport::TempDir dir;
    std::string shellPrefix;  // set by a row to limit the run
};

// Puts the folder in place of each "@". With the folder "/tmp/a", "@/s.json" becomes
// "/tmp/a/s.json".
std::string Replace(std::string text, const std::string& folder) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        text.replace(at, 1, folder);
        // Moves to the last inserted character, so the search goes on behind the folder and an "@"
        // within the folder's own name is not replaced again. For "/tmp/a" placed at 0, `at`
        // becomes 5 and the search resumes at 6.
        at += folder.size() - 1;
    }
    return text;
}

// Options and their values are separate elements, so an option is found by an exact match.
bool Given(const std::vector<std::string>& args, const std::string& option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

TEST_P(HostileInputTest, EndsAsExpectedWithoutACrash) {
    const Hostile& c = GetParam();
    // Runs before the command is put together and started, because a row may set `shellPrefix`
    // here as well as write files.
    if (c.prepare) c.prepare(*this);
    const std::string folder = dir.path().string();
    std::vector<std::string> args{"--headless"};
    for (const std::string& arg : c.args)
        args.push_back(Replace(arg, folder));
    const std::vector<std::pair<std::string, std::string>> defaults{
        {"--data", Data().string()},
        {"--prefs", (dir / "prefs.json").string()},
        {"--frames", "4"},
        {"--trace", Trace().string()}};
    // A default is added only if the row does not name that option itself, so an option is never
    // passed twice. A row with its own "--frames" keeps that value and still gets the other three.
    for (const auto& [option, value] : defaults) {
        if (!Given(args, option)) args.insert(args.end(), {option, value});
    }
    const RunResult r = AppTests::RunTangleHop(args, dir.path(), shellPrefix);
    const std::string errors = TestSupport::ReadFile(dir / "stderr.txt");
    // The exit status is checked first and shown with the program's error output, which usually
    // tells why it differs.
    EXPECT_EQ(r.status, c.status) << errors;
    if (!c.expected.empty()) {
        // Expected texts may hold "@" too, for messages that name a file in the test's folder.
        const std::string expected = Replace(c.expected, folder);
        // The trace may be absent, either because the run ended before writing one or because the
        // row sent it elsewhere, as with "/dev/full"; only a regular file is read.
        const bool inTrace = fs::is_regular_file(Trace()) &&
                             TestSupport::ReadFile(Trace()).find(expected) != std::string::npos;
        EXPECT_TRUE(errors.find(expected) != std::string::npos || inTrace)
            << "expected: " << expected << "\nstandard error:\n"
            << errors.substr(0, 4000);
    }
    // Only a run that ended with status 0 has to leave a trace that parses from start to end.
    if (r.status == 0 && fs::is_regular_file(Trace())) {
        EXPECT_NO_THROW(TraceLines()) << "every trace line is JSON";
    }
    if (c.check) c.check(*this);
}

// ---- Row helpers ------------------------------------------------------------------------------

std::function<void(HostileInputTest&)> LevelFile(std::string text,
                                                 std::string name = "Level_1.json") {
    // Returns a `prepare` function that owns its text and name, since it runs long after the table
    // was built.
    return [text = std::move(text), name = std::move(name)](HostileInputTest& t) {
        t.WriteLevel(name, text);
    };
}

// Builds all the openings, then all the closings: `Nested(2, "[", "]")` gives "[[]]". A plain loop
// makes any depth possible without recursion in the test itself.
std::string Nested(int depth, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// Lists the same cell `count` times. An entry takes 14 bytes with its comma, so 3,700,000 of them
// make about 52 MB, far over the 4,194,304-byte limit, while 150,000 make about 2.1 MB and are
// loaded.
std::string RepeatedWalls(size_t count) {
    std::string text = R"({"cols": 6, "rows": 8, "obstacles": [)";
    for (size_t i = 0; i < count; ++i)
        text += i ? R"(,{"x":3,"y":3})" : R"({"x":3,"y":3})";
    return text + "]}";
}

// Must stay above the tables: globals in one source file are initialised in the order of their
// definitions, and the rows build their expected texts from this one.
const std::string SKIPPED = "LevelManager: skipped level file Levels/Level_1: ";

// The file was skipped: the catalogue is empty and the board has no level to play.
void NoLevelPlayed(HostileInputTest& t) {
    const auto lines = t.TraceLines();
    // Stops here on an empty trace, because the next lines index its first entry.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].at("cols"), 0);
    EXPECT_TRUE(lines[0].at("snakes").empty());
    EXPECT_NE(TestSupport::ReadFile(t.dir / "stderr.txt").find("No level data found!"),
              std::string::npos);
}

// ---- The rows ----------------------------------------------------------------------------------

const Hostile LEVEL_ROWS[] = {
    {"ColsNearTheIntegerLimit",
     LevelFile(R"({"cols": 2147483647, "rows": 2147483600})"),
     {},
     0,
     SKIPPED + "\"cols\" must be from 0 to 200",
     NoLevelPlayed},
    {"ColsMostNegative",
     LevelFile(R"({"cols": -2147483648})"),
     {},
     0,
     SKIPPED + "\"cols\" must be from 0 to 200",
     NoLevelPlayed},
    {"Grid5000Square",
     LevelFile(R"({"cols": 5000, "rows": 5000})"),
     {},
     0,
     SKIPPED + "\"cols\" must be from 0 to 200",
     NoLevelPlayed},
    {"Grid1000Square",
     LevelFile(R"({"cols": 1000, "rows": 1000})"),
     {},
     0,
     SKIPPED + "\"cols\" must be from 0 to 200",
     NoLevelPlayed},
    {"GridLongAndThin",
     LevelFile(R"({"cols": 100000, "rows": 8})"),
     {},
     0,
     SKIPPED + "\"cols\" must be from 0 to 200",
     NoLevelPlayed},
    {"LargestGridPlays",
     LevelFile(R"({"cols": 200, "rows": 200, "timeLimit": 30,
         "snakes": [{"colorKey": "red", "segments": [{"x": 199, "y": 199}, {"x": 199, "y": 198}]}],
         "holes": [{"colorKey": "red", "position": {"x": 0, "y": 0}}],
         "obstacles": [{"x": 100, "y": 100}]})"),
     {},
     0,
     "\"cols\":200",
     nullptr},
    {"ObstacleAtTheIntegerLimit",
     LevelFile(R"({"obstacles": [{"x": 2147483647, "y": 0}]})"),
     {},
     0,
     SKIPPED + "\"obstacles[0].x\" must be from -10000 to 10000",
     NoLevelPlayed},
    {"SegmentAtTheIntegerLimit",
     LevelFile(R"({"snakes": [{"colorKey": "red",
         "segments": [{"x": 2147483647, "y": 2147483647}, {"x": -2147483648, "y": 0}]}]})"),
     {},
     0,
     SKIPPED + "\"snakes[0].segments[0].x\" must be from -10000 to 10000",
     NoLevelPlayed},
    {"TimeBeyondAFloat",
     LevelFile(R"({"timeLimit": 1e39})"),
     {},
     0,
     SKIPPED + "\"timeLimit\" must be a number of seconds from -86400 to 86400",
     NoLevelPlayed},
    {"TimeNearTheLargestFloat",
     LevelFile(R"({"timeLimit": 3.4e38})"),
     {},
     0,
     SKIPPED + "\"timeLimit\" must be a number of seconds from -86400 to 86400",
     NoLevelPlayed},
    {"LongestTimeShowsItsMinutes",
     LevelFile(R"({"timeLimit": 86400})"),
     {},
     0,
     "\"text\":\"1439:59\"",
     nullptr},
    {"NoTimeLoadsWithAWarning",
     LevelFile(R"({"timeLimit": 0})"),
     {},
     0,
     "LevelManager: level file Levels/Level_1: \"timeLimit\" is 0 or less",
     nullptr},
    {"CellsOutsideLoadWithAWarning",
     LevelFile(R"({"cols": 3, "rows": 3, "obstacles": [{"x": -1, "y": 5}]})"),
     {},
     0,
     "LevelManager: level file Levels/Level_1: 1 cell lies outside the 3 x 3 grid",
     nullptr},
    {"FiftyMegabytesOfOneWall",
     LevelFile(RepeatedWalls(3700000)),
     {},
     0,
     "Assets: skipped Levels/Level_1.json: it is larger than 4194304 bytes",
     NoLevelPlayed},
    {"OneWallListedOftenIsOneWall",
     LevelFile(RepeatedWalls(150000)),
     {"--frames", "30"},
     0,
     "",
     [](HostileInputTest& t) {
         // The trace has one line per frame, hence 30. The 150,000 equal entries must have become
         // a single wall by the last frame.
         const auto lines = t.TraceLines();
         ASSERT_EQ(lines.size(), 30u);
         EXPECT_EQ(lines.back().at("levelObstacles").size(), 1u);
     }},
    {"NestedHundredThousandDeep",
     LevelFile("{\"x\": " + Nested(100000, "[", "]") + "}"),
     {},
     0,
     SKIPPED + "the file nests deeper than 16 levels",
     NoLevelPlayed},
    {"NotJson", LevelFile("{\"cols\": 7,"), {}, 0, SKIPPED + "not valid JSON", NoLevelPlayed},
    {"WrongMemberType",
     LevelFile(R"({"snakes": {"colorKey": "red"}})"),
     {},
     0,
     SKIPPED + "\"snakes\" must be an array",
     NoLevelPlayed},
    {"TopLevelArray",
     LevelFile("[1, 2]"),
     {},
     0,
     SKIPPED + "the top level must be a JSON object",
     NoLevelPlayed},
    {"NameNotUtf8",
     LevelFile("{\"cols\": \"x\"}", "Level_\xff\xfe.json"),
     {},
     0,
     "LevelManager: skipped level file Levels/Level_\xEF\xBF\xBD\xEF\xBF\xBD: \"cols\"",
     nullptr},
    {"FolderFifoLoopAndUnreadableEntries",
     [](HostileInputTest& t) {
         // Each entry has the name of a level but cannot be read as one, in a different way: a
         // folder here, then a pipe, two links that point at each other, and a link to a process's
         // memory.
         fs::create_directories(t.Level("Level_2.json"));
         // A plain blocking open of a pipe for reading waits until someone writes to it, so the
         // program has to check the kind of file or it would hang.
         ASSERT_EQ(::mkfifo(t.Level("Level_3.json").c_str(), 0644), 0);
         fs::create_symlink("Level_5.json", t.Level("Level_4.json"));
         fs::create_symlink("Level_4.json", t.Level("Level_5.json"));
         // This one can be opened, but reading from its start fails, so it tests the read error
         // rather than the open error.
         fs::create_symlink("/proc/self/mem", t.Level("Level_6.json"));
     },
     {},
     0,
     "Assets: skipped Levels/Level_3.json: it is not a regular file",
     [](HostileInputTest& t) {
         // The row's `expected` text already covers the pipe; the other four messages are looked
         // for here.
         const std::string errors = TestSupport::ReadFile(t.dir / "stderr.txt");
         for (const char* line : {"Assets: skipped Levels/Level_2.json: it is a folder",
                                  "Assets: skipped Levels/Level_4.json: it cannot be opened",
                                  "Assets: skipped Levels/Level_5.json: it cannot be opened",
                                  "Assets: skipped Levels/Level_6.json: it cannot be read"}) {
             EXPECT_NE(errors.find(line), std::string::npos) << line;
         }
         EXPECT_EQ(t.TraceLines().at(0).at("cols"), 6) << "level 1 still plays";
     }},
};

// A scene asked for by name that cannot be loaded ends the run with status 1, unlike a bad level
// file, which is skipped while the run goes on to status 0.
const Hostile SCENE_ROWS[] = {
    {"SceneTenThousandChildrenDeep",
     [](HostileInputTest& t) {
         // Each object adds two levels of JSON, its braces and its "children" array, so 10,000 of
         // them pass the file limit of 256 many times over.
         std::string deep = "{\"objects\": [";
         for (int i = 0; i < 10000; ++i)
             deep += "{\"name\": \"N\", \"children\": [";
         for (int i = 0; i < 10000; ++i)
             deep += "]}";
         t.WriteScene("Deep", deep + "]}");
     },
     {"--scene", "Deep"},
     1,
     "the file nests deeper than 256 levels",
     nullptr},
    {"SceneSeventyObjectsDeep",
     [](HostileInputTest& t) {
         // Chosen to fall between the two limits: 70 objects make 2 + 70 * 2 = 142 levels of JSON,
         // which is under 256, but 70 nested objects are more than the 64 allowed.
         t.WriteScene("Deep", "{\"objects\": [" +
                                  Nested(70, "{\"name\": \"N\", \"children\": [", "]}") + "]}");
     },
     {"--scene", "Deep"},
     1,
     "objects nest deeper than 64 levels",
     nullptr},
    {"ScenePositionBeyondAFloat",
     [](HostileInputTest& t) {
         // 1e39 is an ordinary double but exceeds the largest float, about 3.4e38, so it must be
         // refused before it is narrowed to infinity.
         t.WriteScene("Far", R"({"objects": [{"name": "X", "position": [1e39, 0, 0]}]})");
     },
     {"--scene", "Far"},
     1,
     "\"position\" must be an array of 3 numbers",
     nullptr},
};

// Bad contents do not stop the game: those rows expect a message and status 0. Only a path that
// cannot be a preferences file at all is refused, with status 2.
const Hostile PREFS_ROWS[] = {
    {"PrefsIsAFolder",
     [](HostileInputTest& t) { t.dir.Write("prefs.json/photo.jpg", "the player's data"); },
     {},
     2,
     "option --prefs: @/prefs.json is a folder, not a file",
     [](HostileInputTest& t) {
         // The folder given in place of a file must keep its contents, and it must not have been
         // moved aside under the ".corrupt" name.
         EXPECT_EQ(TestSupport::ReadFile(t.dir / "prefs.json/photo.jpg"), "the player's data");
         EXPECT_FALSE(fs::exists(t.dir / "prefs.json.corrupt"));
     }},
    {"PrefsNameNotUtf8Corrupt",
     [](HostileInputTest& t) { t.dir.Write("prefs\xff.json", "{\"broken\": "); },
     {"--prefs", "@/prefs\xff.json"},
     0,
     "Preferences file @/prefs\xEF\xBF\xBD.json",
     nullptr},
    {"PrefsNestedDeep",
     [](HostileInputTest& t) {
         // The 5000 arrays sit inside one object, far beyond the 64 levels allowed for
         // preferences.
         t.dir.Write("prefs.json", "{\"a\": " + Nested(5000, "[", "]") + "}");
     },
     {},
     0,
     "nests deeper than 64 levels; starting with empty preferences",
     nullptr},
    {"PrefsHugeNumbers",
     [](HostileInputTest& t) {
         // The first number is too large for a float as well as for a 32-bit integer; the second
         // is 2 to the power of 64, one more than the largest unsigned 64-bit integer.
         t.dir.Write("prefs.json",
                     R"({"TangleHop_CurrentLevel": 1e39, "Other": 18446744073709551616})");
     },
     {},
     0,
     "value of 'TangleHop_CurrentLevel' is neither a 32-bit integer nor a string",
     nullptr},
};

// A script or step that cannot be used is an error in the arguments, so each of these rows expects
// status 2. A step of 1e-300 is above 0 as a double but becomes 0 as a float, so checking it only
// before the conversion would let a zero step through.
const Hostile SCRIPT_ROWS[] = {
    {"ScriptStepUnderflowsAFloat",
     [](HostileInputTest& t) { t.dir.Write("s.json", R"({"dt": 1e-300})"); },
     {"--script", "@/s.json"},
     2,
     "@/s.json: \"dt\" must be a number of seconds above 0",
     nullptr},
    {"ScriptStepNegativeZero",
     [](HostileInputTest& t) { t.dir.Write("s.json", R"({"dt": -0.0})"); },
     {"--script", "@/s.json"},
     2,
     "\"dt\" must be a number of seconds above 0",
     nullptr},
    {"ScriptScreenBeyondAFloat",
     [](HostileInputTest& t) {
         t.dir.Write("s.json", R"({"events": [{"frame": 1, "pointer": "down",
                                               "screen": [1e39, 0]}]})");
     },
     {"--script", "@/s.json"},
     2,
     "events[0]: \"screen\" must be an array of two numbers",
     nullptr},
    {"ScriptCellBeyondAnInteger",
     [](HostileInputTest& t) {
         // 4294967296 is 2 to the power of 32. Cut to 32 bits it would turn into 0, a plausible
         // cell, so it has to be rejected and not wrapped.
         t.dir.Write("s.json", R"({"events": [{"frame": 1, "pointer": "down",
                                               "cell": [4294967296, 0]}]})");
     },
     {"--script", "@/s.json"},
     2,
     "events[0]: \"cell\" must be an array of two integers",
     nullptr},
    {"ScriptNestedDeep",
     [](HostileInputTest& t) {
         t.dir.Write("s.json", "{\"events\": " + Nested(100000, "[", "]") + "}");
     },
     {"--script", "@/s.json"},
     2,
     "@/s.json: the file nests deeper than 16 levels",
     nullptr},
    {"ScriptIsAFolder",
     [](HostileInputTest& t) { fs::create_directories(t.dir / "s.json"); },
     {"--script", "@/s.json"},
     2,
     "@/s.json: cannot read the script file (it is a folder",
     nullptr},
    {"ScriptIsAPipe",
     [](HostileInputTest& t) { ASSERT_EQ(::mkfifo((t.dir / "s.json").c_str(), 0644), 0); },
     {"--script", "@/s.json"},
     2,
     "cannot read the script file (it is not a regular file)",
     nullptr},
    {"OptionStepUnderflowsAFloat",
     nullptr,
     {"--dt", "1e-300"},
     2,
     "option --dt needs a time step in seconds above 0",
     nullptr},
};

// Every row here expects status 1 for output that could not be written. "/dev/full" can be opened,
// but writes to it fail as on a full disk, so the error may show only when buffered data is
// flushed. In the row with the size limit, ignoring XFSZ matters: otherwise the signal would kill
// the program at the limit, whereas now the write returns an error that it can report and clean up
// after.
const Hostile OUTPUT_ROWS[] = {
    {"ScreenshotOntoAFullDevice",
     nullptr,
     {"--screenshot", "/dev/full"},
     1,
     "/dev/full: cannot write the PNG file: it could not be written completely",
     nullptr},
    {"TraceOntoAFullDevice",
     nullptr,
     {"--trace", "/dev/full"},
     1,
     "/dev/full: writing the trace failed",
     nullptr},
    // A file size limit stands in for a full disk: the incomplete file does not stay behind.
    {"ScreenshotCutShort",
     [](HostileInputTest& t) { t.shellPrefix = "trap '' XFSZ; ulimit -f 40; "; },
     {"--screenshot", "@/shot.png", "--frames", "1"},
     1,
     "@/shot.png: cannot write the PNG file",
     [](HostileInputTest& t) { EXPECT_FALSE(fs::exists(t.dir / "shot.png")); }},
};

// The row's name becomes the end of the test's name, so it must be unique within its table and
// hold only letters, digits and underscores.
auto RowName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Levels, HostileInputTest, ::testing::ValuesIn(LEVEL_ROWS), RowName);
INSTANTIATE_TEST_SUITE_P(Scenes, HostileInputTest, ::testing::ValuesIn(SCENE_ROWS), RowName);
INSTANTIATE_TEST_SUITE_P(Prefs, HostileInputTest, ::testing::ValuesIn(PREFS_ROWS), RowName);
INSTANTIATE_TEST_SUITE_P(Scripts, HostileInputTest, ::testing::ValuesIn(SCRIPT_ROWS), RowName);
INSTANTIATE_TEST_SUITE_P(Output, HostileInputTest, ::testing::ValuesIn(OUTPUT_ROWS), RowName);

}  // namespace
