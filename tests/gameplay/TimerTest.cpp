// The countdown: its text, the alarm colour and pulse, and the loss.
#include "GameplayFixture.h"

namespace TangleHop::Testing {
namespace {

const json kAlarmRed = json::array({1.0, 0.0, 0.0, 1.0});

// Only the time limit varies. The hole at (5,7) lies far from the snake at (1,1) and (1,2), so the
// few events played on this level cannot win it before the clock decides.
json OneSnakeLevel(float timeLimit) {
    return LevelJson(6, 8, timeLimit, {{"orange", {{1, 1}, {1, 2}}}}, {{"orange", 5, 7}});
}

struct TextCase {
    const char* name;
    float timeLimit;
    float dt;
    const char* firstFrameText;
};

// Cases print as their names in test listings.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class CountdownText : public GameplayFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(CountdownText, FirstFrameShowsTheFlooredTime) {
    const TextCase& c = GetParam();
    WriteLevels({OneSnakeLevel(c.timeLimit)});
    // One frame takes dt off the limit before the text is read: 90 - 1/60 is about 89.98, floored
    // to 89 and shown as 1:29. 3600.5 - 0.5 gives 60:00 with no hours part, and 126 - 0.25 gives
    // 125.75, padded to 2:05. 0.5 - 0.1 shows 0:00 while the level is still running.
    const auto frames = Play({}, 1, c.dt);
    EXPECT_EQ(frames[0]["countdown"]["text"], c.firstFrameText);
    EXPECT_FALSE(frames[0]["gameOver"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(Cases, CountdownText,
                         ::testing::Values(TextCase{"NinetySeconds", 90, 1.0f / 60, "1:29"},
                                           TextCase{"MinutesUnbounded", 3600.5f, 0.5f, "60:00"},
                                           TextCase{"TwoMinutesFive", 126.0f, 0.25f, "2:05"},
                                           TextCase{"UnderASecond", 0.5f, 0.1f, "0:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

class ZeroTime : public GameplayFixture, public ::testing::WithParamInterface<float> {};

TEST_P(ZeroTime, LevelIsLostInItsFirstFrame) {
    WriteLevels({OneSnakeLevel(GetParam())});
    // Frame 0 has no input, so the loss there comes from the limit alone. The drag to (2,1)
    // arrives in frame 2, whose segments are compared below.
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 3);
    const json& first = frames[0];
    EXPECT_TRUE(first["gameOver"].get<bool>());
    EXPECT_EQ(first["timeLeft"], 0.0);
    EXPECT_EQ(first["countdown"]["text"], "0:00");
    EXPECT_EQ(SoundCount(first, "PlayGameOver"), 1);
    EXPECT_EQ(first["panels"]["lose"], true);
    EXPECT_EQ(first["panels"]["win"], false);
    // Play has stopped: the press in frame 1 was still handled, but nothing moves after.
    EXPECT_EQ(Segments(frames[2], 0), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));
    EXPECT_EQ(SoundCount(frames[1], "PlayGameOver"), 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, ZeroTime, ::testing::Values(0.0f, -5.0f), [](const auto& info) {
    return std::string(info.param == 0.0f ? "Zero" : "Negative");
});

TEST_F(GameplayFixture, AlarmTurnsRedAtFiveSecondsAndPulsesOnEachNewSecond) {
    WriteLevels({OneSnakeLevel(6.0f)});
    const float dt = 0.05f;
    // 130 frames of 0.05 s make 6.5 s, enough to run past the loss at 6 s.
    const auto frames = Play({}, 130, dt);
    const json defaultColor = frames[0]["countdown"]["color"];
    ASSERT_NE(defaultColor, kAlarmRed);
    for (const json& f : frames) {
        const float left = f["timeLeft"].get<float>();
        if (f["gameOver"].get<bool>()) break;
        // Exactly 5.0 already counts as red.
        if (left > 5.0f) {
            EXPECT_EQ(f["countdown"]["color"], defaultColor) << "at " << left;
            EXPECT_EQ(f["countdown"]["scale"], 1.0) << "at " << left;
        } else {
            EXPECT_EQ(f["countdown"]["color"], kAlarmRed) << "at " << left;
        }
    }
    // A pulse peaks above 1 shortly after each whole second begins, and settles back to 1.
    int pulses = 0;
    bool inPulse = false;
    for (const json& f : frames) {
        const bool swollen = f["countdown"]["scale"].get<float>() > 1.01f;
        // Counts rising edges, so a pulse spanning several frames adds one. The scale must fall to
        // 1.01 or below between seconds, or two pulses would merge and the count would come out
        // short.
        if (swollen && !inPulse) pulses++;
        inPulse = swollen;
        EXPECT_LE(f["countdown"]["scale"].get<float>(), 1.25f + 1e-4f);
    }
    EXPECT_EQ(pulses, 5) << "one pulse for each of 4, 3, 2, 1 and 0 seconds left";
    const int lost = FirstFrame(frames, [](const json& f) { return f["gameOver"] == true; });
    ASSERT_GT(lost, 0);
    EXPECT_EQ(frames[lost - 1]["countdown"]["text"], "0:00");
    EXPECT_EQ(frames[lost - 1]["panels"]["lose"], true);
}

TEST_F(GameplayFixture, SnakeSlidingInWhenTimeRunsOutStaysWhereItIs) {
    WriteLevels({LevelJson(6, 8, 0.2f, {{"orange", {{1, 1}, {1, 2}, {1, 3}, {1, 4}}}},
                           {{"orange", 2, 1}})});
    // The 0.2 s limit runs out about four frames in, soon after the move in frame 2 drags the head
    // from (1,1) towards the hole at (2,1). Playing on to 2 s gives a snake that kept sliding time
    // to show it.
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 40, 0.05f);
    const int lost = FirstFrame(frames, [](const json& f) { return f["gameOver"] == true; });
    ASSERT_GT(lost, 0);
    const auto atLoss = Segments(frames[lost - 1], 0);
    // Cells left on the board show that the entry was cut short; an already drained snake would
    // otherwise pass the comparison below.
    EXPECT_FALSE(atLoss.empty());
    EXPECT_EQ(Segments(frames.back(), 0), atLoss);
    EXPECT_FALSE(frames.back()["snakes"][0]["inHole"].get<bool>());
}

}  // namespace
}  // namespace TangleHop::Testing
