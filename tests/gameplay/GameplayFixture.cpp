/*
 * Gives every gameplay test its own data directory, plays scripted input on the game in it and
 * returns one JSON trace line per frame. The free functions build events and level JSON, the
 * fixture's writers put levels, scenes and preferences into the directory, and StartSession points
 * a session at it. Play wraps that for a whole script, while tests that need the live world step
 * the session themselves. Whatever a session should load must be written after SetUp and before
 * the session starts. Segments and SoundCount then read single facts out of a trace line.
 */
#include "GameplayFixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "apps/tanglehop/HeadlessSession.h"
#include "quillmoor/Monetization/ModuleTesting.h"

namespace TangleHop::Testing {
namespace fs = std::filesystem;

namespace {

// The cell is not checked against the board, so a script can point outside it, as at column 9 or
// row -3.
ScriptEvent PointerEvent(int frame, ScriptEvent::Pointer kind, int col, int row) {
    ScriptEvent event;
    event.frame = frame;
    event.kind = ScriptEvent::Kind::Pointer;
    event.pointer = kind;
    event.cell = Engine::Cell(col, row);
    return event;
}

// Level files write a cell as an object with x and y, unlike the trace, where Segments reads it as
// a two-element array.
json Cells(const std::vector<std::pair<int, int>>& cells) {
    json out = json::array();
    for (auto [x, y] : cells)
        out.push_back({{"x", x}, {"y", y}});
    return out;
}

// Creates missing parent folders, which the first level file relies on because SetUp makes no
// Levels folder. An existing file is replaced, and the temporary stream closes it before the
// function returns.
void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

ScriptEvent Down(int frame, int col, int row) {
    return PointerEvent(frame, ScriptEvent::Pointer::Down, col, row);
}
ScriptEvent Move(int frame, int col, int row) {
    return PointerEvent(frame, ScriptEvent::Pointer::Move, col, row);
}
ScriptEvent Up(int frame, int col, int row) {
    return PointerEvent(frame, ScriptEvent::Pointer::Up, col, row);
}

ScriptEvent KeyPress(int frame, Engine::Key key) {
    ScriptEvent event;
    event.frame = frame;
    event.kind = ScriptEvent::Kind::Key;
    event.key = key;
    return event;
}

ScriptEvent Click(int frame, const std::string& objectName) {
    ScriptEvent event;
    event.frame = frame;
    event.kind = ScriptEvent::Kind::Click;
    event.click = objectName;
    return event;
}

// Presses, visits one path cell per frame and releases one frame after the last. Drag(1, {1, 1},
// {{2, 1}}) gives Down in frame 1, Move in frame 2 and Up in frame 3 at (2,1).
std::vector<ScriptEvent> Drag(int frame, std::pair<int, int> from,
                              const std::vector<std::pair<int, int>>& path) {
    std::vector<ScriptEvent> events{Down(frame, from.first, from.second)};
    // Starts at the pressed cell so that an empty path releases there.
    std::pair<int, int> last = from;
    for (auto cell : path) {
        events.push_back(Move(++frame, cell.first, cell.second));
        last = cell;
    }
    events.push_back(Up(++frame, last.first, last.second));
    return events;
}

json LevelJson(int cols, int rows, float timeLimit, const std::vector<SnakeSpec>& snakes,
               const std::vector<HoleSpec>& holes, const std::vector<std::pair<int, int>>& walls) {
    json level = {{"cols", cols}, {"rows", rows}, {"timeLimit", timeLimit}};
    // Set explicitly so that a level without holes holds an empty array and not null; the same
    // goes for the snakes.
    level["holes"] = json::array();
    for (const HoleSpec& h : holes) {
        level["holes"].push_back(
            {{"colorKey", h.colorKey}, {"position", {{"x", h.x}, {"y", h.y}}}});
    }
    level["snakes"] = json::array();
    for (const SnakeSpec& s : snakes) {
        level["snakes"].push_back({{"colorKey", s.colorKey},
                                   {"canMoveByTail", s.canMoveByTail},
                                   {"segments", Cells(s.cells)}});
    }
    level["obstacles"] = Cells(walls);
    return level;
}

void GameplayFixture::SetUp() {
    // Every case starts the monetization module afresh, as a new process would.
    Quillmoor::Testing::ResetModule();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, which would turn into nested folders in the
    // path below.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    // The process id keeps test processes that run at the same time out of each other's files.
    dataDir_ =
        fs::temp_directory_path() / ("tanglehop-gameplay-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dataDir_);
    const fs::path assets = fs::path(TANGLEHOP_SOURCE_DIR) / "assets";
    fs::create_directories(dataDir_ / "Scenes");
    // Scenes are copied, not linked, so that WriteScene can overwrite one without touching the
    // source tree.
    for (const char* scene : {"Boot.json", "Game.json", "Home.json"}) {
        fs::copy_file(assets / "Scenes" / scene, dataDir_ / "Scenes" / scene);
    }
    // Folders the tests only read are linked to save copying; one that does not exist is skipped.
    for (const char* shared : {"Sounds", "Textures", "Materials", "Settings"}) {
        if (fs::exists(assets / shared)) {
            fs::create_directory_symlink(assets / shared, dataDir_ / shared);
        }
    }
    // Only the path is set here. The file does not exist until something writes it, so a test
    // starts without stored preferences.
    prefsFile_ = dataDir_ / "prefs.json";
}

void GameplayFixture::TearDown() {
    Quillmoor::Testing::ResetModule();
    // Removes the links themselves, not the asset folders they point to.
    fs::remove_all(dataDir_);
}

// Files are numbered from 1, so levels[0] becomes Level_1.json. A second call overwrites the same
// numbers but leaves higher ones from a longer earlier list.
void GameplayFixture::WriteLevels(const std::vector<json>& levels) {
    for (size_t i = 0; i < levels.size(); ++i) {
        WriteText(dataDir_ / "Levels" / ("Level_" + std::to_string(i + 1) + ".json"),
                  levels[i].dump(1));
    }
}

void GameplayFixture::WriteScene(const std::string& name, const json& scene) {
    WriteText(dataDir_ / "Scenes" / (name + ".json"), scene.dump(1));
}

// Writes the whole preferences file, as MarkBoostersSeen does, so of the two the later call wins
// and the earlier values are gone.
void GameplayFixture::SetStoredLevel(int index) {
    WriteText(prefsFile_, json{{"TangleHop_CurrentLevel", index}}.dump());
}

void GameplayFixture::MarkBoostersSeen() {
    WriteText(
        prefsFile_,
        json{{"BoosterSeen_Freeze", 1}, {"BoosterSeen_WallDestroy", 1}, {"BoosterSeen_Wing", 1}}
            .dump());
}

// Reads from the source tree, so it returns the scene without changes made through WriteScene. A
// missing file leaves the text empty, and parsing that throws.
json GameplayFixture::ShippedScene(const std::string& name) {
    std::ifstream in(fs::path(TANGLEHOP_SOURCE_DIR) / "assets" / "Scenes" / (name + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

std::unique_ptr<HeadlessSession> GameplayFixture::StartSession(float dt,
                                                               const std::string& firstScene,
                                                               bool traced) {
    SessionConfig config;
    config.firstScene = firstScene;
    config.traced = traced;
    config.dataDir = dataDir_.string();
    config.prefsFile = prefsFile_.string();
    config.dt = dt;
    auto session = std::make_unique<HeadlessSession>();
    std::ostringstream errors;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a failed start the session is still returned.
    EXPECT_TRUE(session->Start(config, errors)) << errors.str();
    return session;
}

std::vector<json> GameplayFixture::Play(const std::vector<ScriptEvent>& events, int frames,
                                        float dt) {
    auto session = StartSession(dt);
    Script script;
    script.dt = dt;
    script.frames = frames;
    script.events = events;
    // The stable sort lets events be listed in any frame order while those of one frame keep
    // theirs: a Down and a Move both in frame 1 must arrive in that order.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    std::vector<json> trace;
    session->Run(script, [&](json line) { trace.push_back(std::move(line)); });
    return trace;
}

namespace {

// True once the module and its first ads are ready and each active provider reports itself
// initialized; an empty provider list passes.
bool AdsStarted(const json& ads) {
    if (ads["initialized"] != true || ads["firstAdsLoaded"] != true) return false;
    for (const json& name : ads["activeProviders"]) {
        if (ads["providers"][name.get<std::string>()]["initialized"] != true) return false;
    }
    return true;
}

}  // namespace

// Returns the first trace line that shows the ads started. After maxFrames it records a failure
// that does not stop the test and returns the last line.
json StepUntilAdsStarted(HeadlessSession& session, int maxFrames) {
    json line;
    for (int i = 0; i < maxFrames; ++i) {
        line = session.Step({});
        if (AdsStarted(line["ads"])) return line;
    }
    ADD_FAILURE() << "the ads module had not started after " << maxFrames
                  << " frames; ads: " << line["ads"].dump()
                  << ", consent: " << line["consent"].dump();
    return line;
}

// Keeps the traced order, head first. A missing key or a snake index out of range throws instead
// of giving an empty list.
std::vector<std::pair<int, int>> Segments(const json& frame, size_t snake) {
    std::vector<std::pair<int, int>> cells;
    for (const auto& c : frame.at("snakes").at(snake).at("segments")) {
        cells.emplace_back(c[0].get<int>(), c[1].get<int>());
    }
    return cells;
}

// Counts repeats, so a sound played twice in one frame gives 2.
int SoundCount(const json& frame, const std::string& name) {
    int count = 0;
    for (const auto& s : frame.at("sounds"))
        count += s == name ? 1 : 0;
    return count;
}

}  // namespace TangleHop::Testing
