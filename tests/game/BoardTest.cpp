// The board component: set-up from the current level, the cell/world/screen mapping, the
// developer level keys and the scene search helpers.
#include <gtest/gtest.h>

#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/Camera.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "game/BoardTrace.h"
#include "game/GameComponents.h"
#include "game/LevelManager.h"
#include "game/TangleHopGame.h"
#include "tests/core/TestSupport.h"

namespace Brisklane {
// Readable cells in failure messages.
void PrintTo(const GridPos& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace Brisklane

namespace {

using Brisklane::LevelManager;
using Brisklane::TangleHopGame;
using Brisklane::TangleSnake;
using Engine::Cell;
using Engine::GameObject;
using Engine::Handle;
using Engine::Key;
using Engine::Vec3;

constexpr float DT = 1.0f / 60.0f;
// The positions expected of the 7 x 10 board work out at 0.3375 per cell: three cells from the
// centre column to the first make 1.0125.
constexpr float CELL = TangleHopGame::CELL_SIZE;

// The game scene reduced to what the board needs: the camera of the shipped scene and the board.
constexpr const char* GAME_SCENE = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6.2, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1}]},
  {"name": "Board", "components": [{"type": "TangleHopGame"}]}]})";

// The red snake leaves out canMoveByTail and the blue one turns it off, so both the default and
// the explicit value are covered. Cell (2, 1), next to the red snake's first segment, is free for
// the test that pulls it forward.
constexpr const char* SEVEN_BY_TEN = R"({"cols": 7, "rows": 10, "timeLimit": 45,
  "holes": [{"colorKey": "red", "position": {"x": 6, "y": 0}},
            {"colorKey": "blue", "position": {"x": 0, "y": 9}}],
  "snakes": [{"colorKey": "red", "segments": [{"x": 2, "y": 2}, {"x": 2, "y": 3}]},
             {"colorKey": "blue", "canMoveByTail": false,
              "segments": [{"x": 4, "y": 5}, {"x": 4, "y": 6}, {"x": 5, "y": 6}]}],
  "obstacles": [{"x": 3, "y": 3}, {"x": 1, "y": 8}]})";

// A level that stays in play (its snake has no hole), told apart by its column count.
std::string OpenLevel(int cols) {
    // Each level gets its own column count, so a test can read from cols() which level was loaded.
    return "{\"cols\": " + std::to_string(cols) +
           ", \"snakes\": [{\"colorKey\": \"red\", \"segments\": [{\"x\": 0, \"y\": 0}]}]}";
}

// Non-fatal checks, so a wrong position reports each axis that is off. The tolerance is tiny
// beside a cell of 0.3375.
void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A test writes its level files with AddLevel first and then calls StartGame, which reads the
// catalogue. Files added after that stay unknown until the next reload.
class BoardTest : public ::testing::Test {
protected:
    BoardTest() {
        // Registration must come before a scene is loaded, because GAME_SCENE names its components
        // by type string.
        Engine::RegisterCoreComponents();
        Brisklane::RegisterGameComponents();
        world.assets.SetRoot(dir.path());
        world.prefs.Open(dir / "prefs.json");
        dir.Write("Scenes/Game.json", GAME_SCENE);
    }

    void AddLevel(int number, const std::string& text) {
        // File numbers start at 1 while catalogue indices start at 0: Level_1.json is the level at
        // index 0.
        dir.Write("Levels/Level_" + std::to_string(number) + ".json", text);
    }
    // Loads the catalogue, stores the index, loads the scene and runs the first frame.
    void StartGame(int storedIndex = 0) {
        // LevelManager is used through static calls, so without a forced reload the catalogue of
        // an earlier test could still be in use.
        LevelManager::ForceReload();
        // Written before the scene loads, since the board picks its level from this index. Values
        // past the last level are allowed, and some cases use 7 with three levels.
        world.prefs.SetInt("TangleHop_CurrentLevel", storedIndex);
        ASSERT_TRUE(world.LoadSceneNow("Game"));
        // A level without snakes is already won when this frame ends.
        Frame();
    }
    void Frame(std::initializer_list<Engine::Key> keys = {}) {
        // BeginFrame opens a new input frame, so it must come before the key presses that belong
        // to it; Step then lets the board react to them.
        world.input.BeginFrame();
        for (Engine::Key key : keys)
            world.input.KeyDown(key);
        world.Step(DT);
    }
    // Looked up afresh on each call, because a scene reload replaces the board and a stored
    // pointer would dangle.
    TangleHopGame* Board() const { return world.FindObjectOfType<TangleHopGame>(); }
    // State that is read here from the board's trace includes the win and loss flags, the cheat
    // flag and the booster locks. A board must exist.
    nlohmann::json Trace() const {
        nlohmann::json frame;
        Brisklane::BoardTrace::Describe(*Board(), frame);
        return frame;
    }
    Engine::Camera* MainCamera() const { return Engine::Camera::main(); }
    // The parameter hides the fixture's member of the same name. Depth is dropped because the
    // board's conversions start from a screen position alone.
    Vec3 ScreenOf(Vec3 world) const {
        const Vec3 s = MainCamera()->WorldToScreenPoint(world);
        return {s.x, s.y, 0.0f};
    }

    // Declared ahead of the world, so the directory and the log capture are destroyed after it.
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Engine::World world;
};

TEST_F(BoardTest, SetUpBuildsTheBoardFromTheCurrentLevel) {
    AddLevel(1, SEVEN_BY_TEN);
    StartGame();
    TangleHopGame* board = Board();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(log.Has("No level data found"));

    EXPECT_EQ(board->cols(), 7);
    EXPECT_EQ(board->rows(), 10);
    // The grid is centred on the world origin, and this is the centre of cell (0, 0): x = -(7 - 1)
    // / 2 * 0.3375 = -1.0125 and z = (10 - 1) / 2 * 0.3375 = 1.51875.
    ExpectNear(board->origin(), {-1.0125f, 0.0f, 1.51875f});
    ExpectNear(board->GridToWorld(0, 0), {-1.0125f, 0.045f, 1.51875f});
    // Columns grow towards +x and rows towards -z: 1.51875 - 9 * 0.3375 = -1.51875. Cell positions
    // lie at height 0.045, above the origin's 0.
    ExpectNear(board->GridToWorld(6, 9), {1.0125f, 0.045f, -1.51875f});
    EXPECT_EQ(board->obstacles(), (std::vector<Brisklane::GridPos>{{3, 3}, {1, 8}}));
    EXPECT_TRUE(board->isPlaying());

    const auto& snakes = board->allSnakes();
    ASSERT_EQ(snakes.size(), 2u);
    std::vector<std::string> snakeObjects;
    for (const GameObject* child : board->gameObject().children()) {
        // Children without a snake component are passed over, so other objects below the board do
        // not disturb the comparison.
        if (child->GetComponent<TangleSnake>()) snakeObjects.push_back(child->name);
    }
    EXPECT_EQ(snakeObjects, (std::vector<std::string>{"Snake_red", "Snake_blue"}))
        << "one child of the board per snake, in level order";
    EXPECT_EQ(snakes[0]->gameObject().parent(), &board->gameObject());
    EXPECT_EQ(snakes[0]->gameObject().name, "Snake_red");
    EXPECT_EQ(snakes[0]->segments, (std::vector<Cell>{{2, 2}, {2, 3}}));
    // Not given in the level text, so this is the default.
    EXPECT_TRUE(snakes[0]->canMoveByTail);
    EXPECT_FALSE(snakes[1]->canMoveByTail);
    EXPECT_EQ(snakes[1]->colorKey, "blue");
    EXPECT_EQ(snakes[1]->segments.size(), 3u);

    const nlohmann::json trace = Trace();
    EXPECT_EQ(trace["cols"], 7);
    EXPECT_EQ(trace["levelComplete"], false);
    EXPECT_EQ(trace["gameOver"], false);
}

TEST_F(BoardTest, PlayChangesTheBoardsCopiesNeverTheCatalogue) {
    AddLevel(1, SEVEN_BY_TEN);
    StartGame();
    Board()->allSnakes()[0]->PullHeadForward({2, 1});
    // Fetched after the move, so it shows the catalogue's record as play has left it.
    const Brisklane::LevelData* record = LevelManager::GetLevel(0);
    EXPECT_EQ(record->snakes[0].segments, (std::vector<Brisklane::GridPos>{{2, 2}, {2, 3}}));

    Board()->BreakWallAtCell({3, 3});
    EXPECT_EQ(Board()->obstacles(), (std::vector<Brisklane::GridPos>{{1, 8}}));
    EXPECT_EQ(record->obstacles, (std::vector<Brisklane::GridPos>{{3, 3}, {1, 8}}));

    // Unlike LoadSceneNow, this request is carried out while the world steps. The first frame
    // swaps the scene and the second gives the new board its first frame.
    world.LoadScene("Game");  // a retry: the same level from its file
    Frame();
    Frame();
    EXPECT_EQ(Board()->allSnakes()[0]->segments, (std::vector<Cell>{{2, 2}, {2, 3}}));
    EXPECT_EQ(Board()->obstacles(), (std::vector<Brisklane::GridPos>{{3, 3}, {1, 8}}));
}

TEST_F(BoardTest, TheUKeyUnlocksTheBoostersOnlyDuringPlay) {
    AddLevel(1, SEVEN_BY_TEN);
    AddLevel(2, "{}");  // no snakes: won in its first frame
    StartGame();
    EXPECT_EQ(Trace()["_cheatsUnlocked"], false);
    Frame({Key::U});
    EXPECT_EQ(Trace()["_cheatsUnlocked"], true);
    // One key press opens all three boosters together.
    for (const char* booster : {"freeze", "breakWall", "autoSolve"}) {
        EXPECT_EQ(Trace()["boosters"][booster]["locked"], false) << booster;
    }

    // Moves on to level 2. The next frame is the new board's first, and with no snakes it is won
    // there.
    Frame({Key::RightArrow});
    Frame();
    ASSERT_EQ(Trace()["levelComplete"], true);
    Frame({Key::U});
    // The flag belongs to the board and starts off again after the reload. It would be true here
    // if the key still worked on a won board.
    EXPECT_EQ(Trace()["_cheatsUnlocked"], false) << "a won board ignores the key";
}

TEST_F(BoardTest, WithoutALevelTheBoardStaysEmptyAndTheKeysStillWork) {
    // No level file has been written, so the catalogue is empty.
    StartGame();
    EXPECT_EQ(log.Count("TangleHopGame: No level data found! Make sure Level JSON files exist "
                        "in Resources/Levels/."),
              1u);
    EXPECT_EQ(Board()->cols(), 0);
    EXPECT_TRUE(Board()->allSnakes().empty());
    Frame({Engine::Key::RightArrow});
    EXPECT_TRUE(log.Has("[LevelNav] Right pressed. Current=0 Count=0 HasNext=False"));
    // With a count of 0 there is no next level, so the key is logged but no reload follows.
    EXPECT_FALSE(world.sceneLoadedThisFrame());
    // Nothing is played: neither lost by the zero countdown nor won by the empty snake list.
    Frame();
    EXPECT_EQ(Trace()["gameOver"], false);
    EXPECT_EQ(Trace()["levelComplete"], false);
    EXPECT_EQ(Brisklane::LevelManager::CurrentLevelIndex(), 0);
}

// One developer key frame from a stored index, with three levels.
struct NavCase {
    const char* name;
    // Index written to the preferences before the start; it may lie past the last level.
    int stored;
    std::vector<Engine::Key> keys;
    std::vector<std::string> logged;  // the [LevelNav] lines of that frame
    // Index expected after the key frame, whether or not it names an existing level.
    int after;
    bool reloads;
};

void PrintTo(const NavCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelKeysTest : public BoardTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(LevelKeysTest, LogAndMoveAsTheKeysSay) {
    const NavCase& c = GetParam();
    // Levels 1 to 3 get 5, 6 and 7 columns, so the level at index i has 5 + i columns. The check
    // after a reload relies on this.
    for (int i = 1; i <= 3; ++i)
        AddLevel(i, OpenLevel(4 + i));
    StartGame(c.stored);
    // A handle turns false when its object is destroyed, which a raw pointer could not show. It is
    // taken before the key frame, so it tracks the old board.
    Handle<TangleHopGame> before(Board());
    // Discards the start-up messages, leaving the lines of the key frame alone.
    log.Clear();

    // Written out instead of calling Frame, which takes an initializer list, while the case holds
    // its keys in a vector.
    world.input.BeginFrame();
    for (Engine::Key key : c.keys)
        world.input.KeyDown(key);
    world.Step(DT);

    std::vector<std::string> nav;
    for (const std::string& line : log.texts()) {
        if (line.starts_with("[LevelNav] ")) nav.push_back(line);
    }
    EXPECT_EQ(nav, c.logged);
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), c.after);
    EXPECT_EQ(world.sceneLoadedThisFrame(), c.reloads);
    EXPECT_EQ(static_cast<bool>(before), !c.reloads) << "a reload replaces the board";
    if (c.reloads) {
        Frame();
        // After a step from index 0 to 1 the new board has 5 + 1 = 6 columns. An index without a
        // level, such as 6, gives an empty board with 0.
        EXPECT_EQ(Board()->cols(), c.after >= 0 && c.after < 3 ? 5 + c.after : 0);
    }
}

// Right is tested before left, and one press is handled per frame. Right needs a next level and
// left needs an index above 0; without that the key is logged and nothing else happens. Left does
// not look at the level count, so from 7 it goes to 6 and reloads, although only three levels
// exist.
INSTANTIATE_TEST_SUITE_P(
    Keys, LevelKeysTest,
    ::testing::Values(
        NavCase{"RightOnFirst",
                0,
                {Key::RightArrow},
                {"[LevelNav] Right pressed. Current=0 Count=3 HasNext=True"},
                1,
                true},
        NavCase{"RightOnLastOnlyLogs",
                2,
                {Key::RightArrow},
                {"[LevelNav] Right pressed. Current=2 Count=3 HasNext=False"},
                2,
                false},
        NavCase{"LeftOnFirstOnlyLogs",
                0,
                {Key::LeftArrow},
                {"[LevelNav] Left pressed. Current=0"},
                0,
                false},
        NavCase{"LeftOnLast", 2, {Key::LeftArrow}, {"[LevelNav] Left pressed. Current=2"}, 1, true},
        NavCase{"RightWinsOverLeft",
                1,
                {Key::LeftArrow, Key::RightArrow},
                {"[LevelNav] Right pressed. Current=1 Count=3 HasNext=True"},
                2,
                true},
        NavCase{"RepeatedPressesCountOnce",
                0,
                {Key::RightArrow, Key::RightArrow},
                {"[LevelNav] Right pressed. Current=0 Count=3 HasNext=True"},
                1,
                true},
        NavCase{"RightBeyondTheEnd",
                7,
                {Key::RightArrow},
                {"[LevelNav] Right pressed. Current=7 Count=3 HasNext=False"},
                7,
                false},
        NavCase{"LeftBeyondTheEnd",
                7,
                {Key::LeftArrow},
                {"[LevelNav] Left pressed. Current=7"},
                6,
                true},
        NavCase{"OtherKeysIgnored", 1, {Key::Space, Key::UpArrow}, {}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, TheKeysStillWorkAfterTheLevelIsWon) {
    AddLevel(1, "{\"cols\": 5}");  // no snakes: won on its first frame
    AddLevel(2, OpenLevel(6));
    AddLevel(3, OpenLevel(7));
    StartGame();
    ASSERT_EQ(Trace()["levelComplete"], true);
    // The board on screen is still level 1, but the stored index already points at level 2.
    ASSERT_EQ(LevelManager::CurrentLevelIndex(), 1) << "the win advanced the index";
    Frame({Key::LeftArrow});
    EXPECT_TRUE(world.sceneLoadedThisFrame());
    // Left counts from the advanced index, 1 - 1 = 0, so it brings back the level that was just
    // won.
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), 0);
}

// Levels that parse but break what the rules expect of a level; the board plays them as the
// rules make them play, without crashing.
struct OddLevelCase {
    const char* name;
    const char* text;
};

void PrintTo(const OddLevelCase& c, std::ostream* os) {
    *os << c.name;
}

class OddLevelTest : public BoardTest, public ::testing::WithParamInterface<OddLevelCase> {};

TEST_P(OddLevelTest, SetsUpAndPlaysWithoutCrashing) {
    AddLevel(1, GetParam().text);
    StartGame();
    ASSERT_NE(Board(), nullptr);
    // The expected numbers come from the parser rather than from the JSON text, so defaults filled
    // in for missing fields are taken into account.
    const auto level = Brisklane::ParseLevel(GetParam().text, nullptr);
    EXPECT_EQ(Board()->cols(), level->cols);
    EXPECT_EQ(Board()->allSnakes().size(), level->snakes.size());
    // Press and drag across the whole screen, over and around the board.
    for (int i = 0; i < 40; ++i) {
        world.input.BeginFrame();
        // The two steps wrap at the screen size and scatter the points: i = 5 gives (485, 265) and
        // i = 6 gives (582 % 540, 318) = (42, 318).
        const Engine::Vec2 point(static_cast<float>((i * 97) % 540),
                                 static_cast<float>((i * 53) % 960));
        // Four strokes of ten frames each: pressed at i = 0, 10, 20 and 30, released at 9, 19, 29
        // and 39, with a move in each frame between.
        if (i % 10 == 0) world.input.PointerDown(point);
        world.input.PointerMove(point);
        if (i % 10 == 9) world.input.PointerUp(point);
        world.Step(DT);
    }
    // Reading the trace at the end shows that the board is still there and still holds the same
    // level.
    EXPECT_EQ(Trace()["cols"], level->cols);
}

// The levels cover a very large grid, no grid at all, a snake without segments, cells outside the
// board, everything piled on one cell, and no time. In the 2 x 2 level the last valid index is 1,
// so the obstacle at (2, 2) lies just past the corner.
INSTANTIATE_TEST_SUITE_P(
    Levels, OddLevelTest,
    ::testing::Values(OddLevelCase{"LargestGrid", R"({"cols": 200, "rows": 200,
            "snakes": [{"colorKey": "red", "segments": [{"x": 199, "y": 199}, {"x": 199, "y": 198}]}],
            "obstacles": [{"x": 0, "y": 0}, {"x": 199, "y": 0}]})"},
                      OddLevelCase{"ZeroSize",
                                   R"({"cols": 0, "rows": 0, "obstacles": [{"x": 0, "y": 0}]})"},
                      OddLevelCase{"SnakeWithoutCells", R"({"cols": 3, "rows": 3,
            "snakes": [{"colorKey": "red"}, {"colorKey": "blue", "segments": [{"x": 1, "y": 1}]}],
            "holes": [{"colorKey": "red", "position": {"x": 0, "y": 0}}]})"},
                      OddLevelCase{"CellsOutsideTheBoard", R"({"cols": 2, "rows": 2,
            "snakes": [{"colorKey": "red", "segments": [{"x": -5, "y": 9}, {"x": 40, "y": -1}]}],
            "holes": [{"colorKey": "red", "position": {"x": 99, "y": 99}}],
            "obstacles": [{"x": -1, "y": -1}, {"x": 2, "y": 2}]})"},
                      OddLevelCase{"OverlappingEverything", R"({"cols": 3, "rows": 3,
            "snakes": [{"colorKey": "red", "segments": [{"x": 1, "y": 1}, {"x": 1, "y": 1}]},
                       {"segments": [{"x": 1, "y": 1}]}],
            "holes": [{"colorKey": "red", "position": {"x": 1, "y": 1}},
                      {"colorKey": "red", "position": {"x": 1, "y": 1}}],
            "obstacles": [{"x": 1, "y": 1}, {"x": 1, "y": 1}]})"},
                      OddLevelCase{"NoTime", R"({"cols": 4, "rows": 4, "timeLimit": 0,
            "snakes": [{"colorKey": "red", "segments": [{"x": 0, "y": 0}]}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PackCase {
    int x;
    int y;
    // Expected key, x * 10000 + y: (3, 7) gives 30007 and (-1, 5) gives -10000 + 5 = -9995.
    int64_t packed;
};

void PrintTo(const PackCase& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ")";
}

// Pack is static, so these cases need neither a world nor a board.
class PackTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackTest, CombinesColumnAndRowInSixtyFourBits) {
    EXPECT_EQ(TangleHopGame::Pack(GetParam().x, GetParam().y), GetParam().packed);
}

// A key identifies its cell as long as rows stay within 0 to 9999; (2, -1) gives 19999, the same
// as (1, 9999) would. The last case exceeds the 32-bit limit of 2147483647, so the multiplication
// itself has to be done in 64 bits.
INSTANTIATE_TEST_SUITE_P(Cells, PackTest,
                         ::testing::Values(PackCase{3, 7, 30007}, PackCase{0, 9, 9},
                                           PackCase{-1, 5, -9995}, PackCase{2, -1, 19999},
                                           PackCase{300000, 2, 3000000002LL}));

TEST_F(BoardTest, EveryCellCentreAndNearbyPointMapsBackToItsCell) {
    AddLevel(1, SEVEN_BY_TEN);
    StartGame();
    const TangleHopGame* board = Board();
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 7; ++col) {
            const Vec3 centre = board->GridToWorld(col, row);
            // An offset of 0.4 cells is still inside the half cell that belongs to the centre, so
            // rounding must return the same cell. The offsets cover the centre, right, down the
            // screen, and left and up together.
            for (Vec3 offset : {Vec3(0.0f), Vec3(0.4f * CELL, 0, 0), Vec3(0, 0, -0.4f * CELL),
                                Vec3(-0.4f * CELL, 0, 0.4f * CELL)}) {
                // Fatal, so a broken mapping stops at the first wrong cell instead of reporting up
                // to 7 * 10 * 4 = 280 failures.
                ASSERT_EQ(board->ScreenToGrid(ScreenOf(centre + offset)), Cell(col, row))
                    << col << "," << row;
            }
            const Vec3 hit = board->ScreenToWorld(ScreenOf(centre));
            // The ray is met at the height where GridToWorld places cells. With a perspective
            // camera another height would shift the hit sideways, more so towards the board's
            // edges.
            ASSERT_NEAR(hit.y, 0.045f, 1e-5f);
            ASSERT_NEAR(hit.x, centre.x, 1e-4f);
        }
    }
}

TEST_F(BoardTest, PointsOffTheBoardMapOutsideIt) {
    AddLevel(1, SEVEN_BY_TEN);
    StartGame();
    const TangleHopGame* board = Board();
    const Cell left = board->ScreenToGrid(ScreenOf(board->GridToWorld(-2, 4)));
    // The mapping does not clamp to the board: a point two cells left of it gives column -2.
    // Callers have to check the range before using a cell.
    EXPECT_EQ(left, Cell(-2, 4));
    const Cell below = board->ScreenToGrid(ScreenOf(board->GridToWorld(3, 11)));
    EXPECT_EQ(below, Cell(3, 11));
    EXPECT_LT(board->ScreenToGrid({0.0f, 480.0f, 0.0f}).x, 0) << "the screen's left edge";
    // Screen y grows upwards while rows grow downwards, so y = 0 lies past the last row, 9.
    EXPECT_GE(board->ScreenToGrid({270.0f, 0.0f, 0.0f}).y, 10) << "the screen's bottom edge";
}

TEST_F(BoardTest, WithoutAMainCameraNoPointHitsTheBoard) {
    AddLevel(1, SEVEN_BY_TEN);
    StartGame();
    // Deactivating the object is enough to leave the scene without a main camera.
    MainCamera()->gameObject().SetActive(false);
    EXPECT_EQ(Board()->ScreenToWorld({270, 480, 0}), Vec3(0.0f));
    // A miss has its own answer. The zero vector returned above is also a real point on this board
    // and would round to column 3, row 4, a playable cell.
    EXPECT_EQ(Board()->ScreenToGrid({270, 480, 0}), Cell(-1, -1));
}

struct HalfCase {
    float colUnits;  // camera x in cells from the centre of cell (0, 0)
    float rowUnits;  // camera z in cells, downwards on screen
    // The nearest cell, with exact halves going to the even index.
    Cell expected;
};

void PrintTo(const HalfCase& c, std::ostream* os) {
    *os << "(" << c.colUnits << ", " << c.rowUnits << ") cells";
}

class HalfCellTest : public BoardTest, public ::testing::WithParamInterface<HalfCase> {};

// A one-cell board has its cell centred on the origin. An orthographic camera looking straight
// down through an exactly representable rotation puts the screen centre's hit exactly on a
// point half-way between cells; those go to the even neighbour.
TEST_P(HalfCellTest, ExactHalvesGoToTheEvenCell) {
    AddLevel(1, "{\"cols\": 1, \"rows\": 1}");  // no snake: won at once, which changes nothing here
    StartGame();
    Engine::Camera* camera = MainCamera();
    camera->orthographic = true;
    Engine::Transform& t = camera->transform();
    // All four components are plus or minus 0.5, which a float holds exactly. The scene's 90
    // degree angle would go through sine and cosine and could leave a small error.
    t.localRotation = Engine::Quat(0.5f, 0.5f, 0.5f, -0.5f);  // looks along -y
    // Z is negated because rows run towards -z: a rowUnits of 1.5 puts the camera at z = -1.5
    // cells, half-way between rows 1 and 2.
    t.localPosition = {GetParam().colUnits * CELL, 5.0f, -GetParam().rowUnits * CELL};
    // The middle of the 540 x 960 screen, where the ray runs straight down from the camera's own
    // position.
    const Vec3 centre(270.0f, 480.0f, 0.0f);
    const Vec3 hit = Board()->ScreenToWorld(centre);
    // Compared without tolerance on purpose: the smallest error would move the point off the half
    // and decide the rounding by itself.
    ASSERT_EQ(hit.x, t.localPosition.value().x)
        << "the hit must be exact for this test to mean much";
    ASSERT_EQ(hit.z, t.localPosition.value().z);
    EXPECT_EQ(Board()->ScreenToGrid(centre), GetParam().expected);
}

// 0.5 goes to 0, 1.5 to 2 and 2.5 back to 2, where rounding halves away from zero would give 1, 2
// and 3. Negative values follow the same rule, -1.5 to -2 and -2.5 to -2, and the last case rounds
// both axes at once.
INSTANTIATE_TEST_SUITE_P(
    Halves, HalfCellTest,
    ::testing::Values(HalfCase{0.5f, 0.0f, {0, 0}}, HalfCase{1.5f, 0.0f, {2, 0}},
                      HalfCase{2.5f, 0.0f, {2, 0}}, HalfCase{-0.5f, 0.0f, {0, 0}},
                      HalfCase{-1.5f, 0.0f, {-2, 0}}, HalfCase{0.0f, 0.5f, {0, 0}},
                      HalfCase{0.0f, 1.5f, {0, 2}}, HalfCase{0.0f, -2.5f, {0, -2}},
                      HalfCase{1.5f, 2.5f, {2, 2}}));

class SceneSearchTest : public BoardTest {
protected:
    // Root
    //   Panel (inactive)
    //     Header
    //       Label        <- first "Label" depth first
    //   Label
    // Second
    //   Popup (inactive)
    SceneSearchTest() {
        // Creation order is sibling order. Panel is made before the shallow Label, so a
        // depth-first search meets the Label under Header first.
        root = world.CreateObject("Root");
        panel = world.CreateObject("Panel", root);
        header = world.CreateObject("Header", panel);
        deepLabel = world.CreateObject("Label", header);
        shallowLabel = world.CreateObject("Label", root);
        second = world.CreateObject("Second");
        popup = world.CreateObject("Popup", second);
        // Switching off Panel takes Header and the deep Label out of the active scene too, so
        // finding them proves that the searches ignore activity.
        panel->SetActive(false);
        popup->SetActive(false);
        // The board is added by hand, without a level or a scene file. No test of this fixture
        // steps a frame, and the warning test relies on the log being empty up to its failed
        // search.
        board = world.CreateObject("Board")->AddComponent<TangleHopGame>();
    }
    // Plain pointers to objects that the world owns; they are valid as long as it is.
    GameObject* root;
    GameObject* panel;
    GameObject* header;
    GameObject* deepLabel;
    GameObject* shallowLabel;
    GameObject* second;
    GameObject* popup;
    TangleHopGame* board;
};

TEST_F(SceneSearchTest, FindInChildrenSearchesDepthFirstIncludingTheParent) {
    EXPECT_EQ(TangleHopGame::FindInChildren(root, "Root"), root);
    EXPECT_EQ(TangleHopGame::FindInChildren(root, "Label"), deepLabel);
    EXPECT_EQ(TangleHopGame::FindInChildren(root, "Header"), header) << "inactive branch";
    // Names are compared with case.
    EXPECT_EQ(TangleHopGame::FindInChildren(root, "label"), nullptr);
    // A null parent gives null instead of a crash, so callers may pass on the result of a failed
    // lookup.
    EXPECT_EQ(TangleHopGame::FindInChildren(nullptr, "Root"), nullptr);
}

TEST_F(SceneSearchTest, FindInactiveByNameSearchesTheRootsInOrderAndWarnsWhenMissing) {
    EXPECT_EQ(board->FindInactiveByName("Popup"), popup);
    // Root comes before Second, and the whole of Root's tree, inactive parts included, is searched
    // before the next root.
    EXPECT_EQ(board->FindInactiveByName("Label"), deepLabel);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(board->FindInactiveByName("FrozenImage"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    // The leading "Popup" is fixed text of the message and not the name that was looked for, which
    // follows the colon. The single line also shows that the two successful searches logged
    // nothing.
    EXPECT_EQ(log.lines()[0].text, "Popup not found in scene: FrozenImage");
    EXPECT_EQ(log.lines()[0].level, Engine::LogLevel::Warning);
}

TEST_F(SceneSearchTest, FindDeepLeavesOutTheParentAndTestsEachChildBeforeItsDescendants) {
    // Here the starting object is not a candidate, while FindInChildren returns it when the name
    // matches.
    EXPECT_EQ(TangleHopGame::FindDeep(&root->transform, "Root"), nullptr);
    // Each child's subtree is finished before its next sibling is tried. Under Root that means
    // Panel, Header and the deep Label, so the shallow Label is not reached.
    EXPECT_EQ(TangleHopGame::FindDeep(&root->transform, "Label"), &deepLabel->transform);
    EXPECT_EQ(TangleHopGame::FindDeep(&panel->transform, "Label"), &deepLabel->transform);
    EXPECT_EQ(TangleHopGame::FindDeep(&second->transform, "Popup"), &popup->transform);
    // Null in, null out, as with FindInChildren.
    EXPECT_EQ(TangleHopGame::FindDeep(nullptr, "Popup"), nullptr);
}

}  // namespace
