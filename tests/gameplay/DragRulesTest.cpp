// Drag input and movement rules, played through the real game scene.
#include "GameplayFixture.h"
#include "engine/core/World.h"
#include "game/TangleSnake.h"

namespace TangleHop::Testing {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// One scripted drag and where a snake must lie afterwards. Cells are (column, row) counted from 0
// at the top left, frames are counted from 1, and a snake's cells run from head to tail.
struct DragCase {
    const char* name;
    std::vector<SnakeSpec> snakes;
    Cells walls;
    std::vector<ScriptEvent> events;
    // The number of frames to play. Each frame named in `expected` has to lie within it, since the
    // test indexes the trace with it.
    int frames;
    size_t snake;                                 // which snake the expectation is about
    // Only the listed frames are compared, so a case can pin one step of a drag or just the final
    // rest.
    std::vector<std::pair<int, Cells>> expected;  // frame -> that snake's segments
};

// Cases print as their names in test listings.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins separate drags into one script. Play sorts by frame and keeps the order inside a frame, so
// the drags need distinct frame ranges to stay apart: a drag over one cell from frame 1 uses
// frames 1 to 3.
std::vector<ScriptEvent> Concat(std::vector<std::vector<ScriptEvent>> parts) {
    std::vector<ScriptEvent> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// These two holes lie in the last row of the 6x8 board used below, at its right and left ends,
// away from every path in DragCases.
const HoleSpec kFarHole{"orange", 5, 7};
const HoleSpec kFarPinkHole{"pink", 0, 7};

// A held end moves at most one cell per frame, which is why the cases can name the frame of each
// step. In the first case the head at (2,2) is 2 columns and 2 rows from the target (4,0); the tie
// goes sideways to (3,2). Now the rows are further off, so it goes up to (3,1), then sideways to
// (4,1) on the next tie, and up to (4,0) in frame 5.
std::vector<DragCase> DragCases() {
    // Three cells down column 1 with the head on top. A step to (2,1) puts a corner in the body
    // and frees (1,3), the cell that the cases about stepping back need to take again.
    const SnakeSpec bent{"orange", {{1, 1}, {1, 2}, {1, 3}}};
    // In ClosedFirstAxisSlidesAlongTheOther the head at (1,3) is 3 columns and 1 row from (4,2),
    // so it would go right, but the wall at (2,3) sends it up to (1,2) first and then right to
    // (2,2).
    return {
        {"DiagonalTieTriesHorizontalFirst",
         {{"orange", {{2, 2}, {2, 3}, {2, 4}}}},
         {},
         {Down(1, 2, 2), Move(2, 4, 0)},
         6,
         0,
         {{2, {{3, 2}, {2, 2}, {2, 3}}},
          {3, {{3, 1}, {3, 2}, {2, 2}}},
          {4, {{4, 1}, {3, 1}, {3, 2}}},
          {5, {{4, 0}, {4, 1}, {3, 1}}}}},
        {"PressAndMoveInOneFrameStillTakeTheHead",
         {{"orange", {{2, 2}, {2, 3}, {2, 4}}}},
         {},
         {Down(1, 2, 2), Move(1, 4, 2)},
         4,
         0,
         {{1, {{2, 2}, {2, 3}, {2, 4}}}, {3, {{4, 2}, {3, 2}, {2, 2}}}}},
        {"ClosedFirstAxisSlidesAlongTheOther",
         {{"orange", {{1, 3}, {1, 4}, {1, 5}}}},
         {{2, 3}},
         {Down(1, 1, 3), Move(2, 4, 2)},
         4,
         0,
         {{2, {{1, 2}, {1, 3}, {1, 4}}}, {3, {{2, 2}, {1, 2}, {1, 3}}}}},
        {"PointerOutsideTheGridStopsAtTheEdge",
         {{"orange", {{2, 2}, {2, 3}}}},
         {},
         {Down(1, 2, 2), Move(2, 9, 2)},
         10,
         0,
         {{3, {{4, 2}, {3, 2}}}, {10, {{5, 2}, {4, 2}}}}},
        {"ReleaseLeavesTheEndWhereItGot",
         {{"orange", {{0, 0}, {0, 1}}}},
         {},
         {Down(1, 0, 0), Move(2, 4, 0), Up(3, 4, 0)},
         8,
         0,
         {{8, {{1, 0}, {0, 0}}}}},
        {"StepBackRetracesThePath",
         {bent},
         {},
         Concat({Drag(1, {1, 1}, {{2, 1}}), Drag(5, {2, 1}, {{1, 1}})}),
         9,
         0,
         {{3, {{2, 1}, {1, 1}, {1, 2}}}, {9, {{1, 1}, {1, 2}, {1, 3}}}}},
        {"StepBackRefusedWhileAnotherSnakeTookTheFreedCell",
         {bent, {"pink", {{1, 4}, {1, 5}}}},
         {},
         Concat({Drag(1, {1, 1}, {{2, 1}}), Drag(4, {1, 4}, {{1, 3}}), Drag(8, {2, 1}, {{1, 1}})}),
         12,
         0,
         {{6, {{2, 1}, {1, 1}, {1, 2}}}, {12, {{2, 1}, {1, 1}, {1, 2}}}}},
        {"StepBackOnAnUnmovedSnakeDoesNothing",
         {bent},
         {},
         {Down(1, 1, 1), Move(2, 1, 2)},
         4,
         0,
         {{4, {{1, 1}, {1, 2}, {1, 3}}}}},
        {"HeadClosesOntoItsOwnTailEnd",
         {{"orange", {{2, 2}, {2, 3}, {3, 3}, {3, 2}}}},
         {},
         {Down(1, 2, 2), Move(2, 3, 2)},
         3,
         0,
         {{2, {{3, 2}, {2, 2}, {2, 3}, {3, 3}}}}},
        {"HeadMayNotEnterItsOwnMiddle",
         {{"orange", {{2, 2}, {2, 3}, {3, 3}, {3, 2}, {4, 2}}}},
         {},
         {Down(1, 2, 2), Move(2, 3, 2)},
         3,
         0,
         {{3, {{2, 2}, {2, 3}, {3, 3}, {3, 2}, {4, 2}}}}},
        {"TailTakenWhenAllowed",
         {{"orange", {{1, 1}, {1, 2}, {1, 3}}, true}},
         {},
         {Down(1, 1, 3), Move(2, 2, 3)},
         3,
         0,
         {{2, {{1, 2}, {1, 3}, {2, 3}}}}},
        {"TailStopsAtAWall",
         {{"orange", {{1, 1}, {1, 2}}}},
         {{1, 3}},
         {Down(1, 1, 2), Move(2, 1, 5)},
         5,
         0,
         {{5, {{1, 1}, {1, 2}}}}},
        {"TailRefusedWhenNotAllowed",
         {{"orange", {{1, 1}, {1, 2}, {1, 3}}, false}},
         {},
         {Down(1, 1, 3), Move(2, 2, 3)},
         3,
         0,
         {{3, {{1, 1}, {1, 2}, {1, 3}}}}},
        {"BodyPressStartsNoDrag",
         {bent},
         {},
         {Down(1, 1, 2), Move(2, 3, 2)},
         3,
         0,
         {{3, {{1, 1}, {1, 2}, {1, 3}}}}},
        {"OtherColourHoleDoesNotCapture",
         {{"pink", {{1, 6}, {1, 5}}}},
         {},
         {Down(1, 1, 6), Move(2, 3, 6)},
         8,
         0,
         {{4, {{3, 6}, {2, 6}}}}},
    };
}

// The parameter comes in through WithParamInterface because the fixture is already a googletest
// test class; TestWithParam would bring in a second Test base.
class DragRules : public GameplayFixture, public ::testing::WithParamInterface<DragCase> {};

// Plays each case as the only level of a fresh session and compares the snake's cells in the
// chosen frames.
TEST_P(DragRules, SnakeEndsWhereTheRulesSay) {
    const DragCase& c = GetParam();
    // Holes the cases never reach, and an orange one on the pink snake's path.
    std::vector<HoleSpec> holes{kFarHole, kFarPinkHole, {"orange", 2, 6}};
    // The hole at (2,6) matters to the pink snake alone: it is dragged from (1,6) to (3,6) and
    // must still be lying across that hole in frame 4. The level has to be on disk before Play
    // starts the session.
    WriteLevels({LevelJson(6, 8, 90, c.snakes, holes, c.walls)});
    const auto frames = Play(c.events, c.frames);
    // Fatal on purpose, because the loop below indexes the trace without a bounds check.
    ASSERT_EQ(frames.size(), static_cast<size_t>(c.frames));
    for (const auto& [frame, cells] : c.expected) {
        // Frame 1 is the first trace entry, hence the minus one.
        EXPECT_EQ(Segments(frames[frame - 1], c.snake), cells) << "frame " << frame;
    }
}

// The case name becomes part of the test name, so it must be unique in the list and use only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, DragRules, ::testing::ValuesIn(DragCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A board with one held end and the sides of that end that must be reported as closed; true means
// closed.
struct LeanFlagsCase {
    const char* name;
    std::vector<SnakeSpec> snakes;  // the first one is held
    Cells walls;
    std::pair<int, int> pressed;  // the held end's cell
    bool right, left, up, down;   // the flags the board should set; up is row - 1
};

void PrintTo(const LeanFlagsCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses the same pair of bases as DragRules, but steps the session itself, because the flags are
// read from the live component and not from the trace.
class LeanFlags : public GameplayFixture, public ::testing::WithParamInterface<LeanFlagsCase> {};

// The board tells the held snake which sides of its end are closed, for the drawn lean.
TEST_P(LeanFlags, HeldEndKnowsWhichNeighboursAreClosed) {
    const LeanFlagsCase& c = GetParam();
    WriteLevels({LevelJson(6, 8, 90, c.snakes, {kFarHole, kFarPinkHole}, c.walls)});
    auto session = StartSession();
    const auto [x, y] = c.pressed;
    // Two steps: one delivers the press, and an empty one runs a further frame with the pointer
    // still down. The trace line of the second is the one checked.
    session->Step({Down(1, x, y)});
    const json held = session->Step({});
    // If the press had not picked up the snake, the flags would say nothing about a held end, so
    // the test stops here.
    ASSERT_EQ(held["drag"]["snake"], c.snakes[0].colorKey);
    ASSERT_EQ(held["drag"]["target"], json::array({x, y})) << "the pointer stays on the end";
    // The object is looked up by colour, so the held snake's colour must not occur twice in a
    // case.
    const Engine::GameObject* object = session->world().Find("Snake_" + c.snakes[0].colorKey);
    ASSERT_NE(object, nullptr);
    const auto* snake = object->GetComponent<Brisklane::TangleSnake>();
    ASSERT_NE(snake, nullptr);
    EXPECT_EQ(snake->dragBlockRight, c.right);
    EXPECT_EQ(snake->dragBlockLeft, c.left);
    EXPECT_EQ(snake->dragBlockUp, c.up);
    EXPECT_EQ(snake->dragBlockDown, c.down);
}

// In TopLeftCornerAndOwnBody the head at (0,0) has its own body at (1,0) on the right and the
// board's edge on the left and above, so only down is open. In WallAndOtherSnake the wall at (3,2)
// closes the right and the pink head at (2,1) closes the top.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeanFlags,
    ::testing::Values(
        LeanFlagsCase{
            "OpenAllRound", {{"orange", {{2, 2}}}}, {}, {2, 2}, false, false, false, false},
        LeanFlagsCase{"TopLeftCornerAndOwnBody",
                      {{"orange", {{0, 0}, {1, 0}}}},
                      {},
                      {0, 0},
                      true,
                      true,
                      true,
                      false},
        LeanFlagsCase{
            "BottomRightCorner", {{"orange", {{5, 7}}}}, {}, {5, 7}, true, false, false, true},
        LeanFlagsCase{"WallAndOtherSnake",
                      {{"orange", {{2, 2}}}, {"pink", {{2, 1}, {1, 1}}}},
                      {{3, 2}},
                      {2, 2},
                      true,
                      false,
                      true,
                      false},
        // Unlike a move, which may close the loop onto the own tail end.
        LeanFlagsCase{"OwnTailEndIsClosed",
                      {{"orange", {{2, 2}, {2, 3}, {3, 3}, {3, 2}}}},
                      {},
                      {2, 2},
                      true,
                      false,
                      false,
                      true},
        LeanFlagsCase{"HeldTailLeavesOutOnlyItself",
                      {{"orange", {{2, 2}, {2, 3}}}},
                      {},
                      {2, 3},
                      false,
                      false,
                      true,
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// The step to (1,0) in frame 2 is accepted and sounds once. From frame 3 the pointer is held at
// row -3, above the board, so the head has nowhere to go and those frames must stay silent.
TEST_F(GameplayFixture, RefusedMovePlaysNothingAndAcceptedMovePlaysOnce) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{0, 0}, {0, 1}}}}, {kFarHole})});
    const auto frames = Play({Down(1, 0, 0), Move(2, 1, 0), Move(3, 1, -3)}, 5);
    EXPECT_EQ(SoundCount(frames[1], "PlaySnakeMove"), 1);
    for (int f = 3; f <= 5; ++f)
        EXPECT_TRUE(frames[f - 1]["sounds"].empty()) << "frame " << f;
}

// The traced target is the pointer's cell, not the cell reached so far: it reads (5,2) in frame 2,
// when the head has had time for one step at most. The release in frame 4 clears the drag in that
// same frame.
TEST_F(GameplayFixture, HeldSnakeIsTracedWithItsEndAndTarget) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{2, 2}, {2, 3}}}}, {kFarHole})});
    const auto frames = Play({Down(1, 2, 2), Move(2, 5, 2), Up(4, 5, 2)}, 4);
    EXPECT_EQ(frames[1]["drag"]["snake"], "orange");
    EXPECT_EQ(frames[1]["drag"]["end"], "head");
    EXPECT_EQ(frames[1]["drag"]["target"], json::array({5, 2}));
    EXPECT_TRUE(frames[1]["snakes"][0]["isDragging"].get<bool>());
    EXPECT_TRUE(frames[3]["drag"]["snake"].is_null());
    EXPECT_FALSE(frames[3]["snakes"][0]["isDragging"].get<bool>());
}

// Stretches an image over the whole canvas so that the press on the snake's head at (2,3) lands on
// the interface first.
TEST_F(GameplayFixture, PressOnAnInterfaceElementOverTheBoardStartsNoDrag) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{2, 3}, {2, 4}}}}, {kFarHole})});
    json scene = ShippedScene("Game");
    for (auto& object : scene["objects"]) {
        // The cover goes under the canvas, where anchors from (0,0) to (1,1) make it span its
        // parent.
        if (object["name"] != "Canvas") continue;
        object["children"].push_back(
            {{"name", "BoardCover"},
             {"components",
              {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}},
               {{"type", "Image"}, {"color", {1, 1, 1, 0.1}}}}}});
    }
    // Replaces the scene in this test's data directory only, and must come before Play, which
    // loads it.
    WriteScene("Game", scene);
    const auto frames = Play({Down(1, 2, 3), Move(2, 4, 3)}, 3);
    EXPECT_TRUE(frames[0]["drag"]["snake"].is_null());
    // The move to (4,3) must have no effect either. The extra parentheses keep the macro from
    // splitting the braced list at its commas.
    EXPECT_EQ(Segments(frames[2], 0), (Cells{{2, 3}, {2, 4}}));
}

}  // namespace
}  // namespace TangleHop::Testing
