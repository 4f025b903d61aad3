// A level ends in exactly one state: when the countdown runs out in the frame in which the last
// snake reaches its hole, the level is lost and stays lost.
#include "GameplayFixture.h"

namespace TangleHop::Testing {
namespace {

constexpr float DT = 0.05f;
constexpr int FRAMES = 60;

json EndOfOneLevel(float timeLimit) {
    return LevelJson(6, 8, timeLimit, {{"orange", {{1, 1}}}}, {{"orange", 2, 1}});
}

// A one-cell snake dragged onto its hole.
const std::vector<ScriptEvent> DRAG_IN = {Down(1, 1, 1), Move(2, 2, 1)};

int CountOver(const std::vector<json>& frames, const std::string& sound) {
    int n = 0;
    for (const json& frame : frames)
        n += SoundCount(frame, sound);
    return n;
}

struct EndCase {
    const char* name;
    float framesOfTime;  // the time limit, in frames from the landing frame (0 = that frame)
    bool lost;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndState : public GameplayFixture, public ::testing::WithParamInterface<EndCase> {
protected:
    // The frame in which the snake is in its hole when time is plenty.
    int LandingFrame() {
        WriteLevels({EndOfOneLevel(90), EndOfOneLevel(90)});
        const auto frames = Play(DRAG_IN, FRAMES, DT);
        return FirstFrame(frames, [](const json& f) { return f["snakes"][0]["inHole"] == true; });
    }
};

TEST_P(EndState, TheLevelEndsOnceEitherWonOrLost) {
    const EndCase& c = GetParam();
    const int landing = LandingFrame();
    ASSERT_GT(landing, 2);
    // Half a frame's slack keeps the frame in which the countdown reaches zero clear of float
    // rounding: it is the landing frame plus `framesOfTime`, rounded up.
    WriteLevels({EndOfOneLevel((static_cast<float>(landing) + c.framesOfTime - 0.5f) * DT),
                 EndOfOneLevel(90)});
    SetStoredLevel(0);
    const auto frames = Play(DRAG_IN, FRAMES, DT);

    const bool won =
        FirstFrame(frames, [](const json& f) { return f["levelComplete"] == true; }) > 0;
    const bool lost = FirstFrame(frames, [](const json& f) { return f["gameOver"] == true; }) > 0;
    EXPECT_EQ(lost, c.lost);
    EXPECT_EQ(won, !c.lost);
    EXPECT_EQ(CountOver(frames, "PlayGameOver"), c.lost ? 1 : 0);
    EXPECT_EQ(CountOver(frames, "PlayGameWin"), c.lost ? 0 : 1);
    EXPECT_EQ(FirstFrame(frames, [](const json& f) { return f["panels"]["win"] == true; }) > 0,
              !c.lost);
    EXPECT_EQ(FirstFrame(frames, [](const json& f) { return f["panels"]["lose"] == true; }) > 0,
              c.lost);
    if (c.lost) {
        EXPECT_EQ(frames.back()["levelIndex"], 0) << "a lost level does not advance";
        EXPECT_EQ(
            FirstFrame(frames, [](const json& f) { return f["frame"] > 1 && f.contains("scene"); }),
            -1)
            << "nothing loads after a loss";
        EXPECT_TRUE(frames.back()["snakes"][0]["inHole"].get<bool>())
            << "the snake still finishes sliding in";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EndState,
                         ::testing::Values(EndCase{"TimeRunsOutTheFrameBefore", -1, true},
                                           EndCase{"TimeRunsOutInTheLandingFrame", 0, true},
                                           EndCase{"TimeRunsOutTheFrameAfter", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameplayFixture, BoardWithoutSnakesAndWithoutTimeIsLostOnly) {
    WriteLevels({LevelJson(6, 8, 0, {}, {{"orange", 2, 1}}), EndOfOneLevel(90)});
    const auto frames = Play({}, 3, DT);
    EXPECT_TRUE(frames[0]["gameOver"].get<bool>());
    for (const json& frame : frames)
        EXPECT_FALSE(frame["levelComplete"].get<bool>()) << frame["frame"];
    EXPECT_EQ(CountOver(frames, "PlayGameWin"), 0);
    EXPECT_EQ(frames.back()["levelIndex"], 0);
}

}  // namespace
}  // namespace TangleHop::Testing
