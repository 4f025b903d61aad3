// Booster buttons, unlocking, first-use popups, freeze time and the auto-solve pick and flight.
#include <fstream>

#include "GameplayFixture.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderers.h"

namespace TangleHop::Testing {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// Builds a level in which orange is snake 0 and pink snake 1, which is the order the tests rely on
// when they index "snakes" or call Segments. Orange starts with an end on (1, 1), so a press there
// would normally begin a drag.
json SimpleLevel(float timeLimit = 90) {
    return LevelJson(6, 8, timeLimit,
                     {{"orange", {{1, 1}, {1, 2}, {1, 3}}}, {"pink", {{4, 4}, {4, 5}}}},
                     {{"orange", 5, 0}, {"pink", 0, 7}});
}

// Preferences in which every popup has been seen already.
void MarkAllSeen(const std::filesystem::path& prefs, int levelIndex) {
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before a session reads it. Call this before Play or StartSession. The
    // stored index counts from 0, so 2 means level 3.
    std::ofstream(prefs) << json{
        {"TangleHop_CurrentLevel", levelIndex},
        {"BoosterSeen_Freeze", 1},
        {"BoosterSeen_WallDestroy", 1},
        {"BoosterSeen_Wing", 1}}.dump();
}

// Reads the preferences back from disk, so it shows what has really been saved and not what the
// session holds in memory. A file that can't be opened gives an empty object, and malformed text
// gives a discarded value because exceptions are switched off in the parse call.
json PrefsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return in ? json::parse(in, nullptr, false) : json::object();
}

// One row of the table: a starting level, with or without the U key, and the captions and states
// expected of the buttons. Both arrays follow the order of `names` in the test: freeze, break
// wall, auto-solve.
struct LockCase {
    const char* name;
    int levelIndex;
    bool pressU;
    const char* captions[3];
    bool interactable[3];
};

// Cases print as their names in test listings.
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class BoosterLocks : public GameplayFixture, public ::testing::WithParamInterface<LockCase> {};

TEST_P(BoosterLocks, CaptionsAndInteractivityFollowTheLevel) {
    const LockCase& c = GetParam();
    // Four levels are written so that the highest stored index in the table, 2, still points at a
    // real level.
    WriteLevels({SimpleLevel(), SimpleLevel(), SimpleLevel(), SimpleLevel()});
    SetStoredLevel(c.levelIndex);
    std::vector<ScriptEvent> events;
    // U is pressed in two successive frames. The expected end state is still unlocked with one use
    // per booster, so a second press must neither lock the boosters again nor add uses.
    if (c.pressU) events = {KeyPress(2, Engine::Key::U), KeyPress(3, Engine::Key::U)};
    const auto frames = Play(events, 4);
    const json& boosters = frames.back()["boosters"];
    const char* names[3] = {"freeze", "breakWall", "autoSolve"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boosters[names[i]]["caption"], c.captions[i]) << names[i];
        EXPECT_EQ(boosters[names[i]]["interactable"], c.interactable[i]) << names[i];
    }
    EXPECT_EQ(frames.back()["_cheatsUnlocked"], c.pressU);
}

// A locked button's caption names the level that unlocks it, while an unlocked one shows its
// remaining uses. With index 1, the second level, break wall reads "1" and auto-solve still reads
// "lvl 3".
INSTANTIATE_TEST_SUITE_P(
    Cases, BoosterLocks,
    ::testing::Values(LockCase{"Level1", 0, false, {"1", "lvl 2", "lvl 3"}, {true, false, false}},
                      LockCase{"Level2", 1, false, {"1", "1", "lvl 3"}, {true, true, false}},
                      LockCase{"Level3", 2, false, {"1", "1", "1"}, {true, true, true}},
                      LockCase{"Level1AfterU", 0, true, {"1", "1", "1"}, {true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs a live session instead of Play, because the preferences file has to be read between two
// steps, right after the click. No key is stored beforehand, so this click counts as the first use
// and opens the popup instead of freezing the time.
TEST_F(GameplayFixture, FirstFreezeClickStoresTheSeenKeyThenThePopupFreezesOnContinue) {
    WriteLevels({SimpleLevel()});
    auto session = StartSession(0.05f);
    session->Step({});
    const json clicked = session->Step({Click(2, "TimeFreezer_PowerUp")});
    EXPECT_EQ(PrefsOf(prefsFile_)["BoosterSeen_Freeze"], 1) << "saved at the click";
    EXPECT_EQ(clicked["popups"]["freeze"], true);
    EXPECT_FALSE(clicked["_timeFrozen"].get<bool>());
    // The snakes are inactive while the popup is up and active again once it is closed, although
    // the countdown goes on underneath.
    for (const auto& snake : clicked["snakes"])
        EXPECT_FALSE(snake["active"].get<bool>());
    const float before = clicked["timeLeft"].get<float>();
    json waiting;
    // Ten steps of 0.05 s take about 0.5 s off the countdown. The check asks for more than 0.4 s,
    // which leaves room for rounding.
    for (int i = 0; i < 10; ++i)
        waiting = session->Step({});
    EXPECT_LT(waiting["timeLeft"].get<float>(), before - 0.4f) << "the timer runs under the popup";

    // Frame 13 follows from the steps so far: one empty step, the click in frame 2 and ten waiting
    // steps, frames 3 to 12. Adding a step above means renumbering this event.
    const json resumed = session->Step({Click(13, "ButtonContinue")});
    EXPECT_EQ(resumed["popups"]["freeze"], false);
    EXPECT_TRUE(resumed["_timeFrozen"].get<bool>());
    EXPECT_EQ(resumed["boosters"]["freeze"]["caption"], "0");
    EXPECT_EQ(resumed["boosters"]["freeze"]["interactable"], false);
    EXPECT_EQ(resumed["frozenIndicator"], true);
    EXPECT_EQ(SoundCount(resumed, "PlayFreezeTime"), 1);
    for (const auto& snake : resumed["snakes"])
        EXPECT_TRUE(snake["active"].get<bool>());

    // Frozen for 10 s of frames, then the countdown runs on from where it stood.
    const float frozenAt = resumed["timeLeft"].get<float>();
    json f;
    // 10 s at 0.05 s a step is 200 frames. The frame that closed the popup is the first of them,
    // so 199 more must leave the countdown exactly where it was. The three steps after that carry
    // it past the end of the freeze with some slack for rounding.
    for (int i = 0; i < 199; ++i)
        f = session->Step({});
    EXPECT_EQ(f["timeLeft"].get<float>(), frozenAt);
    for (int i = 0; i < 3; ++i)
        f = session->Step({});
    EXPECT_FALSE(f["_timeFrozen"].get<bool>());
    EXPECT_LT(f["timeLeft"].get<float>(), frozenAt);
    EXPECT_EQ(f["frozenIndicator"], false);
}

TEST_F(GameplayFixture, SeenBoosterActivatesAtOnceAndLockedOrSpentClicksDoNothing) {
    WriteLevels({SimpleLevel()});
    MarkAllSeen(prefsFile_, 0);
    // Frames are numbered from 1 in events but the result is indexed from 0, so the click in frame
    // 2 shows its effect in frames[1]. The second freeze click checks that a spent booster stays
    // at 0 uses.
    const auto frames = Play({Click(2, "TimeFreezer_PowerUp"), Click(3, "TimeFreezer_PowerUp"),
                              Click(4, "WallDestroyer_PowerUp"), Click(5, "Wing_PowerUp")},
                             6);
    EXPECT_TRUE(frames[1]["_timeFrozen"].get<bool>());
    EXPECT_EQ(frames[1]["popups"]["freeze"], false);
    EXPECT_EQ(frames[2]["boosters"]["freeze"]["uses"], 0) << "the spent button takes no click";
    EXPECT_FALSE(frames[3]["_breakingWall"].get<bool>()) << "locked on level 1";
    EXPECT_FALSE(frames[4]["_pickingAutoSolve"].get<bool>()) << "locked on level 1";
}

// Leaves the seen keys out on purpose: a locked click must not use up the first-use popup, which
// is still due when the booster unlocks. The check also holds if no preferences file was written,
// since PrefsOf then returns an empty object.
TEST_F(GameplayFixture, LockedClickOnFreshPreferencesWritesNoKey) {
    WriteLevels({SimpleLevel()});
    Play({Click(2, "WallDestroyer_PowerUp"), Click(3, "Wing_PowerUp")}, 4);
    const json prefs = PrefsOf(prefsFile_);
    EXPECT_FALSE(prefs.contains("BoosterSeen_WallDestroy"));
    EXPECT_FALSE(prefs.contains("BoosterSeen_Wing"));
}

TEST_F(GameplayFixture, BoosterClickFrameIgnoresThePointer) {
    WriteLevels({SimpleLevel()});
    MarkAllSeen(prefsFile_, 0);
    // The press and the booster click share frame 2, and the press lands on orange's end, where it
    // would otherwise start a drag. The move in frame 3 would then pull the snake along, so
    // unchanged segments show that the press was dropped and not merely delayed.
    const auto frames = Play({Down(2, 1, 1), Click(2, "TimeFreezer_PowerUp"), Move(3, 3, 1)}, 4);
    EXPECT_TRUE(frames[1]["drag"]["snake"].is_null());
    EXPECT_EQ(Segments(frames[3], 0), (Cells{{1, 1}, {1, 2}, {1, 3}}));
}

// Starts on level 3, where both break wall and auto-solve are unlocked. The first frame, before
// any click, supplies the normal button colour that later frames are compared with.
TEST_F(GameplayFixture, BreakWallModeTogglesAndANonWallPressEndsItWithoutSpending) {
    WriteLevels({SimpleLevel(), SimpleLevel(), SimpleLevel()});
    MarkAllSeen(prefsFile_, 2);
    const auto frames = Play({Click(2, "WallDestroyer_PowerUp"), Click(3, "WallDestroyer_PowerUp"),
                              Click(4, "WallDestroyer_PowerUp"), Down(5, 1, 1), Move(6, 3, 1),
                              Click(8, "WallDestroyer_PowerUp"), Click(9, "Wing_PowerUp")},
                             10);
    EXPECT_TRUE(frames[1]["_breakingWall"].get<bool>());
    EXPECT_NE(frames[1]["boosterImageColors"]["breakWall"],
              frames[0]["boosterImageColors"]["breakWall"]);
    EXPECT_FALSE(frames[2]["_breakingWall"].get<bool>()) << "a second click switches it off";
    EXPECT_EQ(frames[2]["boosterImageColors"]["breakWall"],
              frames[0]["boosterImageColors"]["breakWall"]);
    EXPECT_TRUE(frames[3]["_breakingWall"].get<bool>());
    EXPECT_FALSE(frames[4]["_breakingWall"].get<bool>()) << "the press on a snake end ends it";
    EXPECT_EQ(frames[4]["boosters"]["breakWall"]["uses"], 1);
    EXPECT_EQ(Segments(frames[6], 0), (Cells{{1, 1}, {1, 2}, {1, 3}})) << "and starts no drag";
    // Break-wall on, then auto-solve: the pick mode replaces it.
    EXPECT_TRUE(frames[7]["_breakingWall"].get<bool>());
    EXPECT_FALSE(frames[8]["_breakingWall"].get<bool>());
    EXPECT_TRUE(frames[8]["_pickingAutoSolve"].get<bool>());
    EXPECT_EQ(frames[8]["boosterImageColors"]["breakWall"],
              frames[0]["boosterImageColors"]["breakWall"]);
}

TEST_F(GameplayFixture, PickModeFlashesPickableSnakesAndAMiddlePressPicks) {
    // Orange is already sliding into its hole when the mode starts; pink is picked by its middle.
    WriteLevels({LevelJson(6, 8, 90,
                           {{"orange", {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}},
                            {"pink", {{4, 2}, {4, 3}, {4, 4}}}},
                           {{"orange", 2, 1}, {"pink", 0, 7}}),
                 SimpleLevel(), SimpleLevel()});
    MarkAllSeen(prefsFile_, 0);
    // U in frame 4 unlocks auto-solve on level 1. The press in frame 6 hits the sliding orange and
    // ends the mode without spending the use, which lets the click in frame 7 start it again for
    // the pick in frame 8.
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1), Up(3, 2, 1),
                              KeyPress(4, Engine::Key::U), Click(5, "Wing_PowerUp"), Down(6, 1, 3),
                              Up(7, 1, 3), Click(7, "Wing_PowerUp"), Down(8, 4, 3)},
                             9);
    const json& picking = frames[4];
    EXPECT_TRUE(picking["_pickingAutoSolve"].get<bool>());
    EXPECT_FALSE(picking["snakes"][0]["autoSolveHighlighted"].get<bool>())
        << "entering: not pickable";
    EXPECT_TRUE(picking["snakes"][1]["autoSolveHighlighted"].get<bool>());
    EXPECT_FALSE(frames[5]["_pickingAutoSolve"].get<bool>())
        << "a press on the sliding snake ends it";
    EXPECT_EQ(frames[5]["boosters"]["autoSolve"]["uses"], 1);
    EXPECT_FALSE(frames[5]["snakes"][1]["autoSolveHighlighted"].get<bool>());
    const json& picked = frames[7];
    EXPECT_TRUE(picked["snakes"][1]["autoSolving"].get<bool>());
    EXPECT_EQ(picked["boosters"]["autoSolve"]["uses"], 0);
    EXPECT_EQ(picked["boosters"]["autoSolve"]["caption"], "0");
    EXPECT_EQ(SoundCount(picked, "PlaySnakeFlyToHole"), 1);
}

// Describes one flight. `lastSnake` leaves orange out, so pink's landing empties the board, and
// `timeLimit` decides whether the countdown outlasts the flight. The test picks its extra checks
// from these two values.
struct FlightCase {
    const char* name;
    float timeLimit;
    bool lastSnake;
};

// Cases print as their names in test listings.
void PrintTo(const FlightCase& c, std::ostream* os) {
    *os << c.name;
}

class AutoSolveFlight : public GameplayFixture, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(AutoSolveFlight, ThreePointSnakeLandsAfterGatherAndArc) {
    const FlightCase& c = GetParam();
    std::vector<SnakeSpec> snakes{{"pink", {{4, 2}, {4, 3}, {4, 4}}}};
    // Pink is added first, so it is snake 0 in every case, whether or not orange is there.
    if (!c.lastSnake) snakes.push_back({"orange", {{1, 1}, {1, 2}}});
    WriteLevels({SimpleLevel(), SimpleLevel(),
                 LevelJson(6, 8, c.timeLimit, snakes, {{"pink", 0, 7}, {"orange", 5, 7}})});
    std::ofstream(prefsFile_) << json{
        {"TangleHop_CurrentLevel", 2},
        {"BoosterSeen_Wing", 1}}.dump();
    const float dt = 0.0625f;  // exact in binary, so the frame counts below are exact
    const int pickFrame = 3;
    const auto frames = Play({Click(2, "Wing_PowerUp"), Down(pickFrame, 4, 3)}, 30, dt);

    // The gather takes ceil(0.2 / dt) steps from the pick frame on; the arc starts in the frame
    // after them and takes ceil((3 * 0.04 + 0.6) / dt) steps; the landing is the frame after.
    const int gatherSteps = 4;
    const int arcSteps = 12;
    // With dt at 0.0625, 0.2 / dt is 3.2, rounded up to 4 gather steps in frames 3 to 6, and 0.72
    // / dt is 11.52, rounded up to 12 arc steps in frames 7 to 18. The landing is therefore frame
    // 19, at frames[18], and frames[17] is the last one in the air.
    const int landing = pickFrame + gatherSteps + arcSteps;
    EXPECT_TRUE(frames[pickFrame - 1]["snakes"][0]["autoSolving"].get<bool>());
    EXPECT_FALSE(frames[landing - 2]["snakes"][0]["inHole"].get<bool>());
    EXPECT_TRUE(frames[landing - 2]["snakes"][0]["autoSolving"].get<bool>());
    const json& landed = frames[landing - 1];
    EXPECT_TRUE(landed["snakes"][0]["inHole"].get<bool>());
    EXPECT_FALSE(landed["snakes"][0]["autoSolving"].get<bool>());
    EXPECT_TRUE(landed["snakes"][0]["segments"].empty());
    if (c.lastSnake && c.timeLimit > 2) {
        // The landing runs with the routines, after the board's win check of that frame.
        EXPECT_FALSE(landed["levelComplete"].get<bool>());
        EXPECT_TRUE(frames[landing]["levelComplete"].get<bool>()) << "the last snake in wins";
    }
    // A limit of 0.5 s is about 8 frames, well before the landing in frame 19. The flight still
    // finishes after the loss, as the shared checks above require, but it must not turn the lost
    // level into a win.
    if (c.timeLimit < 1) {
        const int lost = FirstFrame(frames, [](const json& f) { return f["gameOver"] == true; });
        EXPECT_LT(lost, landing);
        EXPECT_EQ(frames[lost - 1]["panels"]["lose"], true);
        EXPECT_FALSE(landed["levelComplete"].get<bool>());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoSolveFlight,
                         ::testing::Values(FlightCase{"LastSnakeWins", 90, true},
                                           FlightCase{"TimerRunsOutMidFlight", 0.5f, true},
                                           FlightCase{"OtherSnakesLeft", 90, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace TangleHop::Testing

namespace TangleHop::Testing {
namespace {

// Objects under the board with this name.
int CountBoardChildren(Engine::World& world, const std::string& name) {
    Engine::GameObject* board = world.Find("Board");
    // A missing board gives -1 and not 0, so a check that expects no children fails instead of
    // passing by accident.
    if (!board) return -1;
    int count = 0;
    for (Engine::GameObject* child : board->children())
        count += child->name == name ? 1 : 0;
    return count;
}

// Triangles of the merged wall block meshes (the outlines and border band not counted).
size_t WallTriangles(Engine::World& world) {
    // Sums over the children because more than one may carry the name. Without a board or meshes
    // the result is 0, so callers should first make sure of a positive count before comparing two
    // results.
    size_t triangles = 0;
    Engine::GameObject* board = world.Find("Board");
    for (Engine::GameObject* child :
         board ? board->children() : std::vector<Engine::GameObject*>{}) {
        auto* filter =
            child->name == "MergedWall" ? child->GetComponent<Engine::MeshFilter>() : nullptr;
        if (filter && filter->mesh) triangles += filter->mesh->triangles.size() / 3;
    }
    return triangles;
}

Engine::Color WallColor(Engine::World& world) {
    Engine::GameObject* wall = world.Find("MergedWall");
    auto* renderer = wall ? wall->GetComponent<Engine::MeshRenderer>() : nullptr;
    // The fallback of -1 in each channel equals no colour the tests expect, so a missing wall or
    // material shows up as a failed comparison.
    return renderer && renderer->material ? renderer->material->color : Engine::Color(-1.0f);
}

bool HasWall(const json& frame, int x, int y) {
    for (const auto& cell : frame["levelObstacles"]) {
        if (cell == json::array({x, y})) return true;
    }
    return false;
}

class BreakWall : public GameplayFixture {
protected:
    // Level 2 (break wall unlocked), its popup already seen; a wall between snake and hole.
    void WriteWallLevel(float timeLimit, const Cells& walls) {
        const json level =
            LevelJson(6, 8, timeLimit, {{"orange", {{1, 1}, {1, 2}}}}, {{"orange", 3, 1}}, walls);
        WriteLevels({SimpleLevel(), level});
        MarkAllSeen(prefsFile_, 1);
    }
};

// Steps a live session so that the objects in the world can be inspected between frames. The frame
// JSON alone reports the obstacle list, but not the mesh, the obstacle objects or the debris.
TEST_F(BreakWall, PressOnAWallOpensItRebuildsTheMeshAndFliesTwelvePieces) {
    // The second wall cell keeps some wall standing after the break. That makes it possible to
    // tell a rebuilt mesh, with fewer triangles but more than none, from one that was simply
    // removed.
    WriteWallLevel(90, {{2, 1}, {2, 2}});
    auto session = StartSession();
    Engine::World& world = session->world();
    session->Step({});
    ASSERT_EQ(CountBoardChildren(world, "Obstacle_2_1"), 1);
    const size_t wallTriangles = WallTriangles(world);
    ASSERT_GT(wallTriangles, 0u);
    const json on = session->Step({Click(2, "WallDestroyer_PowerUp")});
    ASSERT_TRUE(on["_breakingWall"].get<bool>());
    const Engine::Color pulsing = WallColor(world);
    EXPECT_LT(pulsing.z, 1.0f) << "the walls pulse towards orange";
    // Red at exactly 1 also rules out WallColor's fallback, whose blue of -1 would pass the check
    // above.
    EXPECT_EQ(pulsing.x, 1.0f);
    EXPECT_EQ(on["wallColor"], json::array({pulsing.x, pulsing.y, pulsing.z, pulsing.w}));

    const json broken = session->Step({Down(3, 2, 1)});
    EXPECT_FALSE(HasWall(broken, 2, 1));
    EXPECT_TRUE(HasWall(broken, 2, 2));
    EXPECT_FALSE(broken["_breakingWall"].get<bool>());
    EXPECT_EQ(broken["boosters"]["breakWall"]["uses"], 0);
    EXPECT_EQ(broken["boosters"]["breakWall"]["caption"], "0");
    EXPECT_EQ(broken["boosters"]["breakWall"]["interactable"], false);
    EXPECT_EQ(SoundCount(broken, "PlayBreakWall"), 1);
    EXPECT_EQ(CountBoardChildren(world, "WallDebris"), 12);
    EXPECT_EQ(CountBoardChildren(world, "Obstacle_2_1"), 0);
    EXPECT_GT(WallTriangles(world), 0u) << "the other wall cell is still drawn";
    EXPECT_LT(WallTriangles(world), wallTriangles) << "the mesh is rebuilt with a gap";
    EXPECT_TRUE(broken["drag"]["snake"].is_null()) << "the press is consumed";

    json f = session->Step({Up(4, 2, 1)});
    EXPECT_EQ(WallColor(world), Engine::Color(1.0f)) << "white again once the mode is off";
    session->Step({Down(5, 1, 1)});
    // Only onto the broken cell: a win would stop the debris where they are.
    f = session->Step({Move(6, 2, 1)});
    EXPECT_EQ(Segments(f, 0)[0], (std::pair{2, 1})) << "snakes pass the broken cell at once";
    // The break happened in frame 3, so this loop ends at frame 32, 29 frames later and just short
    // of the 30 that stand for 0.5 s. The next loop and the single step after it reach frame 57,
    // 54 frames after the break, which stand for 0.9 s.
    for (int frame = 7; frame < 3 + 30; ++frame)
        f = session->Step({});
    EXPECT_GT(CountBoardChildren(world, "WallDebris"), 0) << "no piece lives under 0.5 s";
    for (int frame = 3 + 30; frame < 3 + 54; ++frame)
        f = session->Step({});
    session->Step({});
    EXPECT_EQ(CountBoardChildren(world, "WallDebris"), 0) << "all pieces gone within 0.9 s";
}

// The level lists (2, 1) twice. One press must remove both entries, since a leftover copy would
// keep the cell in the obstacle list after its wall was broken.
TEST_F(BreakWall, DuplicatedObstacleCellGoesInOneBreak) {
    WriteWallLevel(90, {{2, 1}, {2, 1}, {4, 4}});
    const auto frames = Play({Click(2, "WallDestroyer_PowerUp"), Down(3, 2, 1)}, 4);
    EXPECT_TRUE(HasWall(frames[1], 2, 1));
    EXPECT_EQ(frames[2]["levelObstacles"], json::array({json::array({4, 4})}));
}

TEST_F(BreakWall, RetryRestoresTheWallAndTheUse) {
    WriteWallLevel(1.0f, {{2, 1}});
    // At 0.05 s a step the 1 s limit runs out after about 20 frames. The level is thus lost by
    // frame 26, and the retry click in frame 30 comes after the loss.
    const float dt = 0.05f;
    const auto frames = Play(
        {Click(2, "WallDestroyer_PowerUp"), Down(3, 2, 1), Up(4, 2, 1), Click(30, "RetryButton")},
        32, dt);
    EXPECT_FALSE(HasWall(frames[2], 2, 1));
    EXPECT_TRUE(frames[25]["gameOver"].get<bool>());
    const json& retried = frames[31];
    EXPECT_TRUE(HasWall(retried, 2, 1));
    EXPECT_EQ(retried["boosters"]["breakWall"]["uses"], 1);
    EXPECT_EQ(retried["boosters"]["breakWall"]["caption"], "1");
}

}  // namespace
}  // namespace TangleHop::Testing
