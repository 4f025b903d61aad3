// A held end that cannot step towards the pointer nudges towards what blocks it, once per
// blocked attempt, without moving the snake and without a sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "GameplayFixture.h"
#include "game/TangleHopGame.h"
#include "game/TangleSnake.h"

namespace TangleHop::Testing {
namespace {

struct NudgeCase {
    const char* name;
    std::vector<SnakeSpec> snakes;
    std::vector<std::pair<int, int>> walls;
    std::pair<int, int> pointer;  // where the held head is pulled
};

void PrintTo(const NudgeCase& c, std::ostream* os) {
    *os << c.name;
}

// The orange snake's head is held at (2, 2) and pulled to the right or off the board.
std::vector<NudgeCase> NudgeCases() {
    const SnakeSpec orange{"orange", {{2, 2}, {2, 3}}};
    const SnakeSpec atEdge{"orange", {{0, 2}, {0, 3}}};
    return {{"Wall", {orange}, {{3, 2}}, {5, 2}},
            {"Edge", {atEdge}, {}, {-3, 2}},
            {"OtherSnake", {orange, {"pink", {{3, 2}, {3, 1}}}}, {}, {5, 2}}};
}

// Levels played with the tutorial already seen, so that nothing but the drag is on the board.
class SeenTutorialFixture : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        std::ofstream(prefsFile_)
            << json{{"TutorialSeen_Drag", 1}, {"TutorialSeen_DraggableTail", 1}}.dump();
    }
};

class NudgeTest : public SeenTutorialFixture, public ::testing::WithParamInterface<NudgeCase> {
protected:
    // Nudges started in the frames: the board starts one at its full time.
    static int NudgesStarted(const std::vector<json>& frames) {
        int started = 0;
        for (const json& frame : frames)
            started += frame["snakes"][0]["nudge"] == Brisklane::TangleSnake::NUDGE_DURATION;
        return started;
    }
    // How far the drawn head gets from its resting point along x, towards `sign`.
    static float FurthestPush(const std::vector<json>& frames, float sign) {
        const float rest = frames.front()["snakes"][0]["looks"]["realWorldPositions"][0][0];
        float furthest = 0.0f;
        for (const json& frame : frames) {
            const float x = frame["snakes"][0]["looks"]["realWorldPositions"][0][0];
            furthest = std::max(furthest, (x - rest) * sign);
        }
        return furthest;
    }
};

TEST_P(NudgeTest, BlockedPullNudgesOnceSilentlyAndMovesNothing) {
    const NudgeCase& c = GetParam();
    WriteLevels({LevelJson(6, 8, 90, c.snakes, {{"orange", 5, 7}, {"pink", 0, 7}}, c.walls)});
    const auto [x, y] = c.snakes[0].cells[0];
    // Held for a second, then a second press on the same end pulls the same way again.
    const auto frames =
        Play({Down(2, x, y), Move(3, c.pointer.first, c.pointer.second), Up(60, x, y),
              Down(70, x, y), Move(71, c.pointer.first, c.pointer.second)},
             100);
    const std::vector<json> firstHold(frames.begin(), frames.begin() + 60);
    EXPECT_EQ(NudgesStarted(firstHold), 1);
    EXPECT_EQ(NudgesStarted(frames), 2) << "every new press is a new attempt";
    bool seen = false;
    for (const json& frame : frames) {
        EXPECT_EQ(Segments(frame, 0), Segments(frames.front(), 0));
        EXPECT_EQ(frame["sounds"], json::array());
        seen = seen || frame["snakes"][0]["nudge"].get<float>() > 0.0f;
    }
    EXPECT_TRUE(seen);
    // Past the little lean a held end has towards a blocked side (0.15 of a cell).
    const float sign = c.pointer.first > x ? 1.0f : -1.0f;
    EXPECT_GT(FurthestPush(firstHold, sign), 0.2f * Brisklane::TangleHopGame::CELL_SIZE);
    // The push ends by itself within its short time.
    EXPECT_EQ(frames[40]["snakes"][0]["nudge"], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, NudgeTest, ::testing::ValuesIn(NudgeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Pulling along the free axis after a blocked one moves and gives no nudge; a step that only
// slides along the other axis is no blocked attempt either.
TEST_F(SeenTutorialFixture, FreeSlideAlongTheOtherAxisIsNoBlockedAttempt) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 3}, {1, 4}, {1, 5}}}}, {{"orange", 5, 0}},
                           {{2, 3}})});
    const auto frames = Play({Down(1, 1, 3), Move(2, 4, 2)}, 8);
    EXPECT_EQ(Segments(frames[2], 0), (std::vector<std::pair<int, int>>{{2, 2}, {1, 2}, {1, 3}}));
    for (const json& frame : frames)
        EXPECT_EQ(frame["snakes"][0]["nudge"], 0.0f);
}

}  // namespace
}  // namespace TangleHop::Testing
