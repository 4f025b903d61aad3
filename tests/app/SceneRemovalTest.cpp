// The game scene with one authored piece missing: every named object (with what lies below it)
// and every component of Game.json in turn, read from the shipped file so that new objects get
// their own case. A script wins a level, loses the next, retries it and presses every booster;
// nothing may crash, a missing piece may cost only the features that need it, and each piece
// may write at most one log line per board.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/tanglehop/HeadlessSession.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "tests/core/TestSupport.h"

namespace TangleHop {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path ASSETS = fs::path(TANGLEHOP_SOURCE_DIR) / "assets";

json ShippedGameScene() {
    std::ifstream in(ASSETS / "Scenes" / "Game.json");
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// One authored piece: an object given by its path from a scene root, or one of its components.
struct Piece {
    std::string path;
    std::string component;             // empty: the object and everything below it
    std::vector<std::string> objects;  // names of the objects that go with it
    std::vector<size_t> at;     // child indices from the scene's root list down to the object
    size_t componentIndex = 0;  // its place among the object's components
    std::string name;           // the case name, unique within the table
};

void PrintTo(const Piece& piece, std::ostream* os) {
    *os << piece.path << (piece.component.empty() ? "" : " #" + piece.component);
}

void CollectNames(const json& object, std::vector<std::string>& out) {
    out.push_back(object["name"].get<std::string>());
    for (const json& child : object.value("children", json::array()))
        CollectNames(child, out);
}

void CollectPieces(const json& object, const std::string& parentPath, std::vector<size_t> at,
                   std::vector<Piece>& out) {
    const std::string path = parentPath.empty()
                                 ? object["name"].get<std::string>()
                                 : parentPath + "/" + object["name"].get<std::string>();
    Piece whole{path, "", {}, at, 0, ""};
    CollectNames(object, whole.objects);
    out.push_back(whole);
    const json components = object.value("components", json::array());
    for (size_t i = 0; i < components.size(); ++i)
        out.push_back({path, components[i]["type"].get<std::string>(), {}, at, i, ""});
    const json children = object.value("children", json::array());
    for (size_t i = 0; i < children.size(); ++i) {
        std::vector<size_t> childAt = at;
        childAt.push_back(i);
        CollectPieces(children[i], path, childAt, out);
    }
}

// Readable case names; a name that repeats (two objects of one name under one parent, or two
// components of one type) gets a number.
void NameCases(std::vector<Piece>& pieces) {
    std::map<std::string, int> seen;
    for (Piece& piece : pieces) {
        std::string name = (piece.component.empty() ? "Object_" : "Component_") + piece.path;
        if (!piece.component.empty()) name += "_" + piece.component;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        const int repeat = seen[name]++;
        piece.name = repeat == 0 ? name : name + "_" + std::to_string(repeat + 1);
    }
}

std::vector<Piece> ScenePieces() {
    const json scene = ShippedGameScene();
    std::vector<Piece> pieces;
    for (size_t i = 0; i < scene["objects"].size(); ++i)
        CollectPieces(scene["objects"][i], "", {i}, pieces);
    NameCases(pieces);
    return pieces;
}

json Without(const Piece& piece) {
    json scene = ShippedGameScene();
    json* list = &scene["objects"];
    for (size_t depth = 0; depth + 1 < piece.at.size(); ++depth)
        list = &(*list)[piece.at[depth]]["children"];
    const size_t index = piece.at.back();
    if (piece.component.empty()) {
        list->erase(index);
    } else {
        (*list)[index]["components"].erase(piece.componentIndex);
    }
    return scene;
}

json Cells(const std::vector<std::pair<int, int>>& cells) {
    json out = json::array();
    for (auto [x, y] : cells)
        out.push_back({{"x", x}, {"y", y}});
    return out;
}

json Level(float timeLimit, const json& snakes, const json& holes, const json& walls) {
    return {{"cols", 5},        {"rows", 6},      {"timeLimit", timeLimit},
            {"snakes", snakes}, {"holes", holes}, {"obstacles", walls}};
}

json Snake(const std::string& key, const std::vector<std::pair<int, int>>& cells) {
    return {{"colorKey", key}, {"canMoveByTail", false}, {"segments", Cells(cells)}};
}

json Hole(const std::string& key, int x, int y) {
    return {{"colorKey", key}, {"position", {{"x", x}, {"y", y}}}};
}

// Level 3 is won (orange is dragged in, pink flies in or is dragged in, a wall is broken);
// level 4 runs out of time. The first two only fill the catalogue.
void WriteLevels(const TestSupport::TempDir& dir) {
    const json filler = Level(60, json::array({Snake("orange", {{0, 0}})}),
                              json::array({Hole("orange", 4, 5)}), json::array());
    const json win =
        Level(60, json::array({Snake("orange", {{1, 1}}), Snake("pink", {{1, 3}})}),
              json::array({Hole("orange", 2, 1), Hole("pink", 2, 3)}), Cells({{4, 5}}));
    const json lose = Level(1.0f, json::array({Snake("orange", {{0, 0}})}),
                            json::array({Hole("orange", 4, 5)}), json::array());
    const json levels[] = {filler, filler, win, lose};
    for (size_t i = 0; i < std::size(levels); ++i)
        dir.Write("Levels/Level_" + std::to_string(i + 1) + ".json", levels[i].dump());
}

ScriptEvent Pointer(int frame, ScriptEvent::Pointer kind, int col, int row) {
    ScriptEvent event;
    event.frame = frame;
    event.pointer = kind;
    event.cell = Engine::Cell(col, row);
    return event;
}

ScriptEvent Click(int frame, const std::string& name) {
    ScriptEvent event;
    event.frame = frame;
    event.kind = ScriptEvent::Kind::Click;
    event.click = name;
    return event;
}

constexpr float DT = 0.1f;
constexpr int FRAMES = 85;
constexpr int RETRY_FRAME = 80;

Script PlayScript() {
    using P = ScriptEvent::Pointer;
    Script script;
    script.dt = DT;
    script.frames = FRAMES;
    script.events = {
        // Each booster's first click shows its popup; Continue activates it.
        Click(2, "TimeFreezer_PowerUp"), Click(3, "ButtonContinue"),
        Click(4, "WallDestroyer_PowerUp"), Click(5, "ButtonContinue"), Pointer(6, P::Down, 4, 5),
        Pointer(7, P::Up, 4, 5), Click(8, "Wing_PowerUp"), Click(9, "ButtonContinue"),
        Pointer(10, P::Down, 1, 3), Pointer(11, P::Up, 1, 3),
        // Pink has flown home by now; without the fly booster it is dragged in.
        Pointer(22, P::Down, 1, 3), Pointer(23, P::Move, 2, 3), Pointer(24, P::Up, 2, 3),
        Pointer(26, P::Down, 1, 1), Pointer(27, P::Move, 2, 1), Pointer(28, P::Up, 2, 1),
        // The win panel loads level 4 by itself; its time runs out; retry.
        Click(RETRY_FRAME, "RetryButton")};
    return script;
}

struct PlayedRun {
    std::vector<json> frames;
    std::vector<std::string> gameLog;  // lines of the game, not of the script runner
};

PlayedRun Play(const json& scene) {
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    fs::create_directories(dir / "Scenes");
    fs::copy_file(ASSETS / "Scenes" / "Boot.json", dir / "Scenes" / "Boot.json");
    dir.Write("Scenes/Game.json", scene.dump());
    for (const char* shared : {"Sounds", "Textures", "Materials", "Settings"}) {
        if (fs::exists(ASSETS / shared))
            fs::create_directory_symlink(ASSETS / shared, dir / shared);
    }
    WriteLevels(dir);
    dir.Write("prefs.json", json{{"TangleHop_CurrentLevel", 2}}.dump());

    // The module is process-wide: each run starts it as a new process would, and leaves it so.
    Quillmoor::Testing::ResetModule();
    PlayedRun run;
    {
        SessionConfig config;
        config.dataDir = dir.path().string();
        config.prefsFile = (dir / "prefs.json").string();
        config.dt = DT;
        HeadlessSession session;
        std::ostringstream errors;
        EXPECT_TRUE(session.Start(config, errors)) << errors.str();
        session.Run(PlayScript(), [&](json line) { run.frames.push_back(std::move(line)); });
    }
    Quillmoor::Testing::ResetModule();
    for (const std::string& text : log.texts()) {
        if (text.rfind("Script: ", 0) != 0) run.gameLog.push_back(text);
    }
    return run;
}

// The boards of the run, each as its frames from one scene load up to the next.
using BoardFrames = std::vector<std::vector<const json*>>;

BoardFrames Boards(const std::vector<json>& frames) {
    BoardFrames boards;
    for (const json& frame : frames) {
        if (frame.contains("scene") || boards.empty()) boards.emplace_back();
        boards.back().push_back(&frame);
    }
    return boards;
}

// Whether some frame of the board satisfies `test`.
template <class Test>
bool Any(const std::vector<const json*>& board, Test test) {
    for (const json* frame : board) {
        if (test(*frame)) return true;
    }
    return false;
}

// One feature the script exercises, with the authored pieces it needs: an object path (the
// object, or anything above it, goes) or "path#Type" (that component goes).
struct Feature {
    const char* name;
    std::vector<std::string> needs;
    bool (*works)(const BoardFrames& boards);
};

std::vector<std::string> Plus(std::vector<std::string> needs, std::vector<std::string> more) {
    needs.insert(needs.end(), more.begin(), more.end());
    return needs;
}

const std::vector<std::string> BOARD = {"Board#TangleHopGame"};
// Presses on the board need the camera, and the interface laid out clear of the board: a bar
// (or the developer button, whose canvas lies over the game's) without its rect fills the
// canvas, and without the scaler the interface is laid out at its reference size; either way it
// catches presses meant for the board.
const std::vector<std::string> POINTER = Plus(
    BOARD, {"Main Camera#Camera", "Canvas#CanvasScaler", "Canvas/TopBar#RectTransform",
            "Canvas/BoosterBar#RectTransform", "DeveloperCanvas/DeveloperButton#RectTransform"});
const std::vector<std::string> WIN_PANEL =
    Plus(POINTER, {"LoseWinPanelManager#LoseWinPanelManager", "LoseWinPanelManager/WinPanel"});
const std::vector<std::string> LOSE_PANEL = Plus(WIN_PANEL, {"LoseWinPanelManager/LosePanel"});

const std::vector<Feature>& Features() {
    static const std::vector<Feature> features = {
        {"the countdown label runs", Plus(BOARD, {"Canvas/TopBar/TimerBack/CountBackText#Text"}),
         [](const BoardFrames& b) {
             return Any(b[0], [](const json& f) { return f["countdown"]["text"] == "0:59"; });
         }},
        {"the level label names level 3", Plus(BOARD, {"Canvas/TopBar/CurrentLevelText#Text"}),
         [](const BoardFrames& b) {
             return Any(b[0], [](const json& f) { return f["levelLabel"] == "Level 3"; });
         }},
        {"freeze is spent and shown",
         Plus(BOARD, {"Canvas/BoosterBar/TimeFreezer_PowerUp",
                      "PopupCanvas/Popup_Powerup_TimeFreezer/Window/ButtonContinue",
                      "Canvas/TopBar/TimerBack/FrozenImage"}),
         [](const BoardFrames& b) {
             return Any(b[0], [](const json& f) {
                 return f["boosters"]["freeze"]["uses"] == 0 && f["frozenIndicator"] == true;
             });
         }},
        {"a wall is broken",
         Plus(POINTER, {"Canvas/BoosterBar/WallDestroyer_PowerUp",
                        "PopupCanvas/Popup_Powerup_WallDestroyer/Window/ButtonContinue"}),
         [](const BoardFrames& b) {
             return Any(b[0], [](const json& f) {
                 return f["levelObstacles"].empty() && f["boosters"]["breakWall"]["uses"] == 0;
             });
         }},
        {"pink flies home",
         Plus(POINTER, {"Canvas/BoosterBar/Wing_PowerUp",
                        "PopupCanvas/Popup_Powerup_Wing/Window/ButtonContinue"}),
         [](const BoardFrames& b) {
             return Any(b[0], [](const json& f) { return f["snakes"][1]["autoSolving"] == true; });
         }},
        {"level 3 is won", POINTER,
         [](const BoardFrames& b) {
             return Any(b[0], [](const json& f) {
                 return f["levelComplete"] == true && f["levelIndex"] == 3;
             });
         }},
        {"sounds play",
         {"Board#TangleHopGame", "SoundManager#SoundManager"},
         [](const BoardFrames& b) {
             return Any(b[0], [](const json& f) { return !f["sounds"].empty(); });
         }},
        {"the level-cleared panel names level 3",
         Plus(WIN_PANEL, {"LoseWinPanelManager/WinPanel/LevelClearedPanel/MainPanel/Header/"
                          "CurrentLevelText#Text"}),
         [](const BoardFrames& b) {
             return Any(b[0], [](const json& f) { return f["levelClearedLabel"] == "LEVEL 3"; });
         }},
        {"the win panel loads level 4", WIN_PANEL,
         [](const BoardFrames& b) {
             return b.size() >= 2 && (*b[1][0])["levelIndex"] == 3 &&
                    Any(b[0], [](const json& f) { return f["panels"]["win"] == true; });
         }},
        {"level 4 is lost and its panel shown", LOSE_PANEL,
         [](const BoardFrames& b) {
             return b.size() >= 2 && Any(b[1], [](const json& f) {
                        return f["gameOver"] == true && f["panels"]["lose"] == true;
                    });
         }},
        {"retry reloads level 4",
         Plus(LOSE_PANEL, {"LoseWinPanelManager/LosePanel/MainPanel/RetryButton#Button"}),
         [](const BoardFrames& b) {
             return b.size() == 3 && (*b[2][0])["frame"] == RETRY_FRAME &&
                    (*b[2][0])["levelIndex"] == 3;
         }},
    };
    return features;
}

bool Needs(const Feature& feature, const Piece& piece) {
    for (const std::string& need : feature.needs) {
        if (!piece.component.empty()) {
            if (need == piece.path + "#" + piece.component) return true;
            continue;
        }
        if (need.rfind(piece.path, 0) == 0 &&
            (need.size() == piece.path.size() || need[piece.path.size()] == '/' ||
             need[piece.path.size()] == '#')) {
            return true;
        }
    }
    return false;
}

void ExpectFeaturesWork(const PlayedRun& run, const Piece* missing) {
    const BoardFrames boards = Boards(run.frames);
    ASSERT_FALSE(boards.empty());
    for (const Feature& feature : Features()) {
        if (missing && Needs(feature, *missing)) continue;
        EXPECT_TRUE(feature.works(boards)) << feature.name;
    }
}

TEST(SceneRemoval, TheWholeSceneRunsTheScriptWithoutALogLine) {
    const PlayedRun run = Play(ShippedGameScene());
    ExpectFeaturesWork(run, nullptr);
    EXPECT_TRUE(run.gameLog.empty()) << testing::PrintToString(run.gameLog);
}

class SceneWithout : public ::testing::TestWithParam<Piece> {};

TEST_P(SceneWithout, CostsOnlyItsOwnFeaturesAndOneLogLinePerBoard) {
    const Piece& piece = GetParam();
    const PlayedRun run = Play(Without(piece));
    ExpectFeaturesWork(run, &piece);
    // Each board looks a piece up once: one line per board and missing object (or component).
    std::map<std::string, size_t> counts;
    for (const std::string& line : run.gameLog)
        counts[line]++;
    const size_t boards = Boards(run.frames).size();
    for (const auto& [line, count] : counts)
        EXPECT_LE(count, boards) << line;
    if (!piece.component.empty()) {
        EXPECT_LE(counts.size(), 1u) << testing::PrintToString(counts);
        return;
    }
    // Without an object, each line names a different one of the objects that went.
    std::vector<std::string> unnamed = piece.objects;
    std::sort(unnamed.begin(), unnamed.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // A plain loop variable: clang 14 cannot capture a structured binding in the lambda.
    for (const auto& entry : counts) {
        const std::string& line = entry.first;
        auto named = std::find_if(unnamed.begin(), unnamed.end(), [&](const std::string& name) {
            return line.find(name) != std::string::npos;
        });
        EXPECT_TRUE(named != unnamed.end())
            << "a line that names no missing object of its own: " << line;
        if (named != unnamed.end()) unnamed.erase(named);
    }
}

INSTANTIATE_TEST_SUITE_P(GameScene, SceneWithout, ::testing::ValuesIn(ScenePieces()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace TangleHop
