// With --trace, a steady frame of a shipped level makes no heap allocations either: the frame's
// step and its trace line, written by one writer kept for the run and sent to the trace file as
// the runner sends it. Steady frames: idle, a held drag, freeze time running, the wall breaker
// armed. (A frame in which something new happens, a log line or a sound, allocates for what is
// new.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/JsonWriter.h"
#include "tests/gameplay/GameplayFixture.h"
#include "tests/platform/AllocationCounter.h"
#include "tests/platform/RunningBoosters.h"

namespace PlatformTest {
namespace {

using TangleHop::ScriptEvent;
using namespace TangleHop::Testing;

class TracedFrameAllocationTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        std::ifstream level(std::filesystem::path(TANGLEHOP_SOURCE_DIR) /
                            "assets/Levels/Level_21.json");
        WriteLevels({json::parse(level)});
        MarkBoostersSeen();
        session_ = StartSession(1.0f / 60.0f, "Boot", true);
        StepUntilAdsStarted(*session_);
        trace_.open(dataDir_ / "trace.jsonl", std::ios::trunc);
        // Warm-up: the writer's buffers grow to the size of a line of this board.
        Frames({}, 60);
    }

    // Runs traced frames with these events in the first one; their allocations are added to
    // `allocations` when it is given.
    void Frames(const std::vector<ScriptEvent>& first, int frames, long* allocations = nullptr) {
        for (int i = 0; i < frames; ++i) {
            if (allocations) StartCountingAllocations();
            session_->Advance(i == 0 ? first : none_);
            const std::string& text = session_->WriteLine(writer_);
            trace_.write(text.data(), static_cast<std::streamsize>(text.size()));
            trace_.put('\n');
            if (allocations) *allocations += StopCountingAllocations();
        }
    }

    json Line() { return json::parse(writer_.text()); }

    std::unique_ptr<TangleHop::HeadlessSession> session_;
    Engine::JsonWriter writer_;
    std::ofstream trace_;
    const std::vector<ScriptEvent> none_{};
};

TEST_F(TracedFrameAllocationTest, IdleFramesDoNotAllocate) {
    long allocations = 0;
    Frames({}, 120, &allocations);
    EXPECT_EQ(allocations, 0) << "idle";
    EXPECT_GT(Line()["snakes"].size(), 1u) << "the level's snakes are traced";
}

TEST_F(TracedFrameAllocationTest, FramesOfAHeldDragDoNotAllocate) {
    const json first = Line()["snakes"][0];
    const int col = first["segments"][0][0];
    const int row = first["segments"][0][1];
    Frames({Down(1, col, row)}, 10);
    ASSERT_EQ(Line()["drag"]["snake"], first["colorKey"]) << "the press holds the snake";
    long allocations = 0;
    // The pointer stays on the snake's end, so the drag holds it where it is.
    for (int i = 0; i < 4; ++i)
        Frames({Move(1, col, row)}, 15, &allocations);
    EXPECT_EQ(allocations, 0) << "held drag";
    const json line = Line();
    EXPECT_EQ(line["drag"]["snake"], first["colorKey"]) << "still held";
    EXPECT_EQ(line["snakes"][0]["segments"], first["segments"]) << "the snake did not move";
}

class TracedBoosterTest : public TracedFrameAllocationTest,
                          public ::testing::WithParamInterface<BoosterCase> {};

TEST_P(TracedBoosterTest, FramesWhileTheBoosterRunsDoNotAllocate) {
    Frames({KeyPress(1, Engine::Key::U)}, 10);  // every booster unlocked
    Frames({Click(1, GetParam().button)}, 30);
    ASSERT_EQ(Line()[GetParam().traceKey], true) << "the booster runs";
    long allocations = 0;
    Frames({}, 90, &allocations);
    EXPECT_EQ(allocations, 0) << GetParam().button;
    EXPECT_EQ(Line()[GetParam().traceKey], true) << "still running";
}

INSTANTIATE_TEST_SUITE_P(Boosters, TracedBoosterTest, RunningBoosters(), BoosterName);

}  // namespace
}  // namespace PlatformTest
