// Hole entry, the segment drops, hole completion, the win and the level-cleared panel.
#include "GameplayFixture.h"
#include "engine/core/World.h"

namespace TangleHop::Testing {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// Indexing const json with a missing key is undefined behaviour, so these two helpers need a trace
// line that lists snake `s`.
bool Entering(const json& f, size_t s) {
    return f["snakes"][s]["enteringHole"].get<bool>();
}
bool InHole(const json& f, size_t s) {
    return f["snakes"][s]["inHole"].get<bool>();
}

// The head is pressed in frame 1 and steps onto the hole in frame 2. Everything after that must
// run without player input, since the entry itself ends the drag.
TEST_F(GameplayFixture, HeadFirstEntryDropsTailCellsOnEachTickThenSlidesIn) {
    // Four segments; the head steps onto the hole in frame 2.
    WriteLevels(
        {LevelJson(6, 8, 90, {{"orange", {{1, 1}, {1, 2}, {1, 3}, {1, 4}}}}, {{"orange", 2, 1}})});
    // Frame n of the script is `frames[n - 1]`, so the move of frame 2 shows in `frames[1]`. At
    // the default 1/60 s step, 90 frames last 1.5 s, which leaves room for four ticks and the
    // slide.
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 90);
    const json& entry = frames[1];
    EXPECT_TRUE(Entering(entry, 0));
    EXPECT_EQ(entry["snakes"][0]["enteringHoleFrom"], "head");
    EXPECT_EQ(SoundCount(entry, "PlaySnakeMove"), 1);
    EXPECT_EQ(SoundCount(entry, "PlaySnakeFlyToHole"), 1);
    EXPECT_TRUE(entry["drag"]["snake"].is_null()) << "the player loses hold at once";
    // Segments are listed head first. The step puts (2,1) in front and gives up (1,4), so the
    // snake still has four cells before the first drop.
    EXPECT_EQ(Segments(entry, 0), (Cells{{2, 1}, {1, 1}, {1, 2}, {1, 3}}));

    // Cells drop from the far end, one per 0.1 s tick, each with its sound.
    std::vector<int> dropFrames;
    // Starts at frame 3, after the entry, and stores 1-based frame numbers. A frame with two drops
    // would not be counted, so the size check below also catches drops that bunch up.
    for (size_t i = 2; i < frames.size(); ++i) {
        if (SoundCount(frames[i], "PlaySegmentSucked") == 1) dropFrames.push_back(int(i) + 1);
    }
    // This has to be an assertion that stops the test, because `dropFrames[0]` and
    // `dropFrames.back()` are read below. The cell on the hole counts as a drop too, which makes
    // four for four segments.
    ASSERT_EQ(dropFrames.size(), 4u);
    EXPECT_EQ(Segments(frames[dropFrames[0] - 1], 0), (Cells{{2, 1}, {1, 1}, {1, 2}}));
    // At 1/60 s a frame, 0.1 s is six frames. The tolerance of one frame absorbs float rounding in
    // the summed time.
    for (size_t i = 1; i < dropFrames.size(); ++i) {
        EXPECT_NEAR(dropFrames[i] - dropFrames[i - 1], 6, 1) << "ticks are 0.1 s apart";
    }
    const int inHole = FirstFrame(frames, [](const json& f) { return InHole(f, 0); });
    // Being in the hole comes strictly after the last drop, because the slide still has to run.
    // The completed colour and the win must both show in that same frame.
    ASSERT_GT(inHole, dropFrames.back());
    EXPECT_EQ(frames[inHole - 1]["completedHoleColors"], json::array({"orange"}));
    EXPECT_TRUE(frames[inHole - 1]["levelComplete"].get<bool>());
}

TEST_F(GameplayFixture, DropsKeepTheirPaceWhenTheFrameStepDoesNotDivideTheInterval) {
    // At 0.093 s a frame a tick falls due in most frames; a timer that dropped its remainder
    // instead of carrying it would tick only every second frame.
    const float dt = 0.093f;
    // Six segments give five gaps between drops, enough for a lost remainder to add up to a
    // visible delay.
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}}},
                           {{"orange", 2, 1}})});
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 30, dt);
    std::vector<int> dropFrames;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (SoundCount(frames[i], "PlaySegmentSucked") == 1) dropFrames.push_back(int(i) + 1);
    }
    ASSERT_EQ(dropFrames.size(), 6u) << "one drop per segment";
    // Five frames between the first and last drop give 0.465 s and six give 0.558 s, both within
    // one frame of 0.5 s. Ticking every second frame would take ten frames, or 0.93 s, and fail.
    const float span = static_cast<float>(dropFrames.back() - dropFrames.front()) * dt;
    EXPECT_NEAR(span, 5 * 0.1f, dt) << "six drops, 0.1 s apart";
}

TEST_F(GameplayFixture, TailFirstEntryDrainsFromTheHead) {
    // The tail at (1,3) lies next to the hole at (1,4). The press on it relies on the default
    // `canMoveByTail = true`.
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}, {1, 2}, {1, 3}}}}, {{"orange", 1, 4}})});
    const auto frames = Play({Down(1, 1, 3), Move(2, 1, 4)}, 12);
    EXPECT_EQ(frames[1]["snakes"][0]["enteringHoleFrom"], "tail");
    const int drop =
        FirstFrame(frames, [](const json& f) { return SoundCount(f, "PlaySegmentSucked") > 0; });
    ASSERT_GT(drop, 0);
    // The step shifts the body to (1,2), (1,3), (1,4), still listed head first. The first drop
    // takes (1,2), the end away from the hole, so the tail on the hole stays.
    EXPECT_EQ(Segments(frames[drop - 1], 0), (Cells{{1, 3}, {1, 4}}));
}

TEST_F(GameplayFixture, EnteringSnakeKeepsBlockingWithItsRemainingCells) {
    // Orange enters at (3,1) in frame 2 and keeps (2,1) until its second drop; pink pushes
    // towards (2,1) from frame 5 on.
    WriteLevels(
        {LevelJson(6, 8, 90, {{"orange", {{2, 1}, {2, 2}, {2, 3}}}, {"pink", {{1, 1}, {0, 1}}}},
                   {{"orange", 3, 1}, {"pink", 5, 7}})});
    // After its entry orange covers (3,1), (2,1) and (2,2). Its first drop frees (2,2) and the
    // second frees (2,1), the cell pink is waiting for. Pink's own hole at (5,7) is out of reach,
    // so it cannot interfere.
    const auto frames =
        Play({Down(1, 2, 1), Move(2, 3, 1), Up(3, 3, 1), Down(4, 1, 1), Move(5, 2, 1)}, 40);
    // Frame 8 is three frames after pink's push began, and pink must not have moved.
    EXPECT_EQ(Segments(frames[7], 1), (Cells{{1, 1}, {0, 1}}));
    // One cell left means the second drop has happened and (2,1) is empty.
    const int freed = FirstFrame(frames, [](const json& f) { return Segments(f, 0).size() <= 1; });
    const int moved = FirstFrame(frames, [](const json& f) {
        return Segments(f, 1)[0] == std::pair{2, 1};
    });
    ASSERT_GT(freed, 8);
    EXPECT_EQ(moved, freed + 1) << "the held end steps in on the frame after the cell is freed";
}

TEST_F(GameplayFixture, TwoSnakesOfOneColourCompleteTheHoleTogether) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{2, 1}, {2, 2}}}, {"orange", {{4, 1}, {4, 2}}}},
                           {{"orange", 3, 1}})});
    // The second snake is not touched until frame 40, so the first can finish alone. The check
    // that `firstIn` is below 40 guards that separation.
    const auto frames =
        Play({Down(1, 2, 1), Move(2, 3, 1), Up(3, 3, 1), Down(40, 4, 1), Move(41, 3, 1)}, 90);
    const int firstIn = FirstFrame(frames, [](const json& f) { return InHole(f, 0); });
    ASSERT_GT(firstIn, 0);
    ASSERT_LT(firstIn, 40);
    // One orange snake is still on the board, so neither the colour nor the level may count as
    // done yet.
    EXPECT_TRUE(frames[firstIn - 1]["completedHoleColors"].empty());
    EXPECT_FALSE(frames[firstIn - 1]["levelComplete"].get<bool>());
    const int secondIn = FirstFrame(frames, [](const json& f) { return InHole(f, 1); });
    ASSERT_GT(secondIn, 41);
    EXPECT_EQ(frames[secondIn - 1]["completedHoleColors"], json::array({"orange"}));
    EXPECT_TRUE(frames[secondIn - 1]["levelComplete"].get<bool>());
}

TEST_F(GameplayFixture, TwoSnakesDroppingOnOneTickPlayTwoSounds) {
    // Each snake has its own hole one step away, on opposite sides, so the two entries do not get
    // in each other's way.
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}, {1, 2}}}, {"pink", {{4, 1}, {4, 2}}}},
                           {{"orange", 0, 1}, {"pink", 5, 1}})});
    // Both enter within one 0.1 s tick: orange in frame 2, pink in frame 5.
    const auto frames =
        Play({Down(1, 1, 1), Move(2, 0, 1), Up(3, 0, 1), Down(4, 4, 1), Move(5, 5, 1)}, 30);
    // Ticks are six frames apart and the entries three, so timers started at each entry would not
    // coincide. A count of 2 in one frame also shows that equal sounds are not merged.
    EXPECT_GE(
        FirstFrame(frames, [](const json& f) { return SoundCount(f, "PlaySegmentSucked") == 2; }),
        1);
}

struct WinCase {
    const char* name;
    int levels;
    // Zero-based, while the labels are one-based: index 2 is shown as "LEVEL 3".
    int storedIndex;
    // Stays equal to `storedIndex` when the last level is won.
    int indexAfterWin;
    const char* clearedLabel;
    bool ending;  // the last level: the ending stays up instead of a reload
};

// Cases print as their names in test listings.
void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

class WinFlow : public GameplayFixture, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinFlow, IndexAdvancesAtOncePanelFollowsAndTheNextLevelOrTheEndingFollows) {
    const WinCase& c = GetParam();
    std::vector<json> levels;
    // A one-cell snake beside its hole wins with a single step, so the timing below starts early
    // in the run.
    for (int i = 0; i < c.levels; ++i) {
        levels.push_back(LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 2, 1}}));
    }
    WriteLevels(levels);
    SetStoredLevel(c.storedIndex);
    const float dt = 0.05f;
    // 100 frames of 0.05 s are 5 s, which covers the win, the 0.3 s before the panel and the 3 s
    // before the reload.
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 100, dt);
    const int won = FirstFrame(frames, [](const json& f) { return f["levelComplete"] == true; });
    ASSERT_GT(won, 0);
    // `frames[won - 2]` is the frame before the win and `frames[won - 1]` the win itself, so the
    // index must change in exactly that frame, ahead of the panel.
    EXPECT_EQ(frames[won - 2]["levelIndex"], c.storedIndex);
    EXPECT_EQ(frames[won - 1]["levelIndex"], c.indexAfterWin);
    EXPECT_EQ(SoundCount(frames[won - 1], "PlayGameWin"), 1);

    const int panel = FirstFrame(frames, [](const json& f) { return f["panels"]["win"] == true; });
    // 0.3 s is six frames here. The extra 1e-4 keeps a result exactly one frame off from failing
    // on float rounding.
    EXPECT_NEAR((panel - won) * dt, 0.3f, dt + 1e-4f);
    EXPECT_EQ(frames[panel - 1]["levelClearedLabel"], c.clearedLabel);
    EXPECT_EQ(frames[panel - 1]["panels"]["levelCleared"], true);
    EXPECT_EQ(frames[panel - 1]["ending"], c.ending);

    // A line has a `scene` key when a scene was loaded in that frame. The lower bound `won` skips
    // the load at start-up.
    const int reload =
        FirstFrame(frames, [&](const json& f) { return f["frame"] > won && f.contains("scene"); });
    if (c.ending) {
        EXPECT_EQ(reload, -1) << "nothing comes after the last level";
        EXPECT_EQ(frames.back()["levelIndex"], c.storedIndex);
        EXPECT_EQ(frames.back()["panels"]["win"], true);
        return;
    }
    ASSERT_GT(reload, 0);
    // Counted from the panel and not from the win: 3 s is 60 frames after it appears.
    EXPECT_NEAR((reload - panel) * dt, 3.0f, dt + 1e-4f);
    // `reload` is 1-based, so this is the second frame after the reload, when the new board has
    // started.
    const json& next = frames[reload + 1];
    EXPECT_EQ(next["levelLabel"], "Level " + std::to_string(c.indexAfterWin + 1));
    EXPECT_FALSE(next["levelComplete"].get<bool>());
    EXPECT_EQ(next["panels"]["win"], false);
}

// Index 2 of five levels moves on to 3, while index 2 of three levels has no successor and stays.
INSTANTIATE_TEST_SUITE_P(Cases, WinFlow,
                         ::testing::Values(WinCase{"ThirdOfFive", 5, 2, 3, "LEVEL 3", false},
                                           WinCase{"LastLevelEnds", 3, 2, 2, "LEVEL 3", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameplayFixture, BoardWithoutSnakesIsWonInItsFirstFrame) {
    WriteLevels({LevelJson(6, 8, 90, {}, {{"orange", 2, 1}})});
    const auto frames = Play({}, 2);
    EXPECT_TRUE(frames[0]["levelComplete"].get<bool>());
    EXPECT_TRUE(frames[0]["completedHoleColors"].empty())
        << "a hole without snakes never completes";
}

}  // namespace
}  // namespace TangleHop::Testing

namespace TangleHop::Testing {
namespace {

TEST_F(GameplayFixture, CameraKeepsFramingTheWonBoardUntilTheNextOneStarts) {
    // The boards differ in size so that framing the second one has to move the camera.
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 2, 1}}),
                 LevelJson(9, 13, 90, {{"pink", {{0, 0}}}}, {{"pink", 8, 12}})});
    auto session = StartSession(0.05f);
    Engine::World& world = session->world();
    // Looks the camera up on each call, so the reading after the reload does not use a pointer
    // from the earlier scene. It returns a copy, which `first` can keep.
    auto cameraPosition = [&]() -> Engine::Vec3 {
        return world.Find("Main Camera")->transform.localPosition;
    };
    // The banner that the first advertisements show moves the board; it is up from here on.
    StepUntilAdsStarted(*session);
    session->Step({Down(0, 1, 1)});
    const Engine::Vec3 first = cameraPosition();
    json f = session->Step({Move(0, 2, 1)});
    for (int i = 0; i < 40 && f["levelComplete"] != true; ++i)
        f = session->Step({});
    ASSERT_EQ(f["levelIndex"], 1) << "the win has moved the stored index on";
    // 20 frames are 1 s, past the 0.3 s until the win panel and short of the 3 s until the reload,
    // so the comparison is made with the panel up.
    for (int i = 0; i < 20; ++i)
        session->Step({});
    EXPECT_EQ(cameraPosition(), first) << "the old board stays framed behind the win panel";
    for (int i = 0; i < 200 && !f.contains("scene"); ++i)
        f = session->Step({});
    ASSERT_TRUE(f.contains("scene")) << "the win panel loads the next level";
    // Gives the newly loaded scene one frame to place its camera before the position is read.
    session->Step({});
    EXPECT_GT(cameraPosition().y, first.y) << "the bigger next board is framed from further away";
}

}  // namespace
}  // namespace TangleHop::Testing
