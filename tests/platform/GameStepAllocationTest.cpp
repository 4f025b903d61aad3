// A steady frame of the whole game makes no heap allocations of its own: the game scene's step
// (input, updates, routines, the board and its visuals) and, where a GL context can be made,
// the frame drawn as the window draws it. Steady frames: idle, a held drag that cannot move,
// a running booster, and on a shipped level a snake stepping cell by cell and a snake sliding
// into its hole (their flashes and dots come from the board's pools). Allocations inside the GL
// driver's C code (malloc) are not operator new and are not counted; its worker threads are
// not this thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"
#include "tests/gameplay/GameplayFixture.h"
#include "tests/platform/AllocationCounter.h"
#include "tests/platform/RunningBoosters.h"

namespace PlatformTest {
namespace {

using TangleHop::ScriptEvent;
using namespace TangleHop::Testing;

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

struct Counts {
    long logic = 0;
    long render = 0;
};

class GameStepAllocationTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        // Blue's head is boxed in by walls and its own body: a held drag on it cannot move.
        WriteLevels({LevelJson(
            7, 12, 600, {{"blue", {{3, 8}, {3, 9}, {3, 10}}, false}, {"green", {{6, 11}, {5, 11}}}},
            {{"blue", 0, 11}, {"green", 0, 0}}, {{2, 8}, {4, 8}, {3, 7}})});
        StartGame();
    }

    // Starts the written levels, the first one far into its countdown.
    void StartGame() {
        MarkBoostersSeen();
        session_ = StartSession(1.0f / 60.0f, "Boot", false);
        StepUntilAdsStarted(*session_);
        std::string error;
        context_ = Engine::OffscreenGl::Create(WIDTH, HEIGHT, &error);
        if (context_) {
            renderer_ = std::make_unique<Engine::GlRenderer>();
            ASSERT_TRUE(renderer_->Init(&error)) << error;
        }
        session_->world().screen = {WIDTH, HEIGHT};
        // Eleven seconds of the countdown, drawn twice a second: every digit has been laid out
        // once, and the board's first frames and uploads are behind.
        for (int i = 0; i < 22; ++i)
            Frames({}, 30, nullptr, 29);
    }

    // Runs frames with these events in the first one, each drawn but the first `undrawn`;
    // counted when `counts` is given.
    void Frames(const std::vector<ScriptEvent>& first, int frames, Counts* counts = nullptr,
                int undrawn = 0) {
        for (int i = 0; i < frames; ++i) {
            const std::vector<ScriptEvent>& events = i == 0 ? first : none_;
            if (counts) StartCountingAllocations();
            session_->Advance(events);
            if (counts) counts->logic += StopCountingAllocations();
            if (!renderer_ || i < undrawn) continue;
            context_->Bind();
            if (counts) StartCountingAllocations();
            renderer_->RenderFrame(session_->world(), WIDTH, HEIGHT);
            if (counts) counts->render += StopCountingAllocations();
        }
    }

    void ExpectNone(const Counts& counts, const char* situation) {
        EXPECT_EQ(counts.logic, 0) << situation << ": allocations in the game's step";
        if (renderer_) {
            EXPECT_EQ(counts.render, 0) << situation << ": allocations in the frame drawn";
        }
    }

    std::unique_ptr<TangleHop::HeadlessSession> session_;
    std::unique_ptr<Engine::OffscreenGl> context_;
    std::unique_ptr<Engine::GlRenderer> renderer_;
    const std::vector<ScriptEvent> none_{};
};

json ShippedLevel(int number) {
    std::ifstream in(std::filesystem::path(TANGLEHOP_SOURCE_DIR) / "assets/Levels" /
                     ("Level_" + std::to_string(number) + ".json"));
    return json::parse(in);
}

// Shipped levels 2 and 1, in this order: one orange snake, head (1, 5) and tail (1, 7), its hole
// on (4, 1) and on (1, 1).
class ShippedLevelAllocationTest : public GameStepAllocationTest {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        WriteLevels({ShippedLevel(2), ShippedLevel(1)});
        StartGame();
    }

    // Drags the snake's head to its hole on (col, row) and runs the frames up to the first
    // swallowed segment.
    void SlideInUpToTheFirstBurst(int col, int row) {
        Frames({Down(1, 1, 5)}, 1);
        Frames({Move(1, col, row)}, 1);
        for (int i = 0; i < 60 && Line()["particles"] == 0; ++i)
            Frames({}, 1);
        ASSERT_EQ(Line()["particles"], 10) << "the first burst";
        Frames({Up(1, col, row)}, 1);
    }

    json Line() {
        json line;
        session_->Describe(line);
        return line;
    }
};

TEST_F(GameStepAllocationTest, IdleFramesDoNotAllocate) {
    Counts counts;
    Frames({}, 120, &counts);
    ExpectNone(counts, "idle");
}

TEST_F(GameStepAllocationTest, FramesOfAHeldDragDoNotAllocate) {
    Frames({Down(1, 3, 8)}, 10);
    json line;
    session_->Describe(line);
    ASSERT_EQ(line["drag"]["snake"], "blue") << "the press holds the snake";
    const json segments = line["snakes"][0]["segments"];
    Counts counts;
    // The pointer wanders around the boxed-in head; the drag follows it and cannot step.
    for (const auto& [col, row] : std::vector<std::pair<int, int>>{{3, 6}, {1, 7}, {5, 7}, {3, 5}})
        Frames({Move(1, col, row)}, 15, &counts);
    ExpectNone(counts, "held drag");
    session_->Describe(line);
    EXPECT_EQ(line["drag"]["snake"], "blue") << "still held";
    EXPECT_EQ(line["snakes"][0]["segments"], segments) << "the boxed-in snake did not move";
    Frames({Up(1, 3, 5)}, 5);
}

TEST_F(ShippedLevelAllocationTest, FramesOfASnakeSteppingDoNotAllocate) {
    // Warm-up: the head four cells to the right, flashed and faded.
    Frames({Down(1, 1, 5)}, 2);
    Frames({Move(1, 5, 5)}, 40);
    Frames({Up(1, 5, 5)}, 2);
    ASSERT_EQ(Segments(Line(), 0).front(), std::make_pair(5, 5)) << "the warm-up steps";
    Counts counts;
    Frames({Down(1, 5, 5)}, 2, &counts);
    // Four cells up, one a frame, each flashing its cell.
    Frames({Move(1, 5, 1)}, 6, &counts);
    const json line = Line();
    EXPECT_EQ(line["tileFlashes"], 4) << "every step flashes and the flashes are still fading";
    EXPECT_EQ(Segments(line, 0).front(), std::make_pair(5, 1)) << "the head went all the way";
    Frames({}, 30, &counts);
    Frames({Up(1, 5, 1)}, 2, &counts);
    ExpectNone(counts, "stepping snake");
    EXPECT_EQ(Line()["tileFlashes"], 0) << "all faded";
}

TEST_F(ShippedLevelAllocationTest, FramesOfASnakeSlidingIntoItsHoleDoNotAllocate) {
    // Warm-up: the first level won the same way, on a longer path, so that the drawing has seen
    // three bursts at once among more tile flashes.
    SlideInUpToTheFirstBurst(4, 1);
    Frames({}, 150);
    Frames({Click(1, "NextButton")}, 1);
    for (int i = 0; i < 300 && Line()["levelIndex"] != 1; ++i)
        Frames({}, 1);
    ASSERT_EQ(Line()["levelIndex"], 1) << "on the second level";
    Frames({}, 60);
    SlideInUpToTheFirstBurst(1, 1);
    // Every frame up to the one in which the snake is all in; that frame finishes the level.
    Counts counts;
    int frames = 0;
    int mostParticles = 0;
    for (; frames < 120; ++frames) {
        Counts frame;
        Frames({}, 1, &frame);
        const json line = Line();
        if (line["snakes"][0]["inHole"].get<bool>()) break;
        counts.logic += frame.logic;
        counts.render += frame.render;
        mostParticles = std::max(mostParticles, line["particles"].get<int>());
    }
    ASSERT_LT(frames, 120) << "the snake reached its hole";
    EXPECT_GE(frames, 12) << "the two other segments were swallowed in the frames counted";
    EXPECT_EQ(mostParticles, 30) << "three bursts flying at once";
    ExpectNone(counts, "snake sliding in");
}

class RunningBoosterTest : public GameStepAllocationTest,
                           public ::testing::WithParamInterface<BoosterCase> {};

TEST_P(RunningBoosterTest, FramesWhileTheBoosterRunsDoNotAllocate) {
    Frames({KeyPress(1, Engine::Key::U)}, 10);  // every booster unlocked
    Frames({Click(1, GetParam().button)}, 30);
    json line;
    session_->Describe(line);
    ASSERT_EQ(line[GetParam().traceKey], true) << "the booster runs";
    Counts counts;
    Frames({}, 90, &counts);
    ExpectNone(counts, GetParam().button);
}

INSTANTIATE_TEST_SUITE_P(Boosters, RunningBoosterTest, RunningBoosters(), BoosterName);

}  // namespace
}  // namespace PlatformTest
