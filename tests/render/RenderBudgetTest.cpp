// The game scene drawn offscreen as the window draws it: the draw calls and state changes of a
// frame stay within a fixed budget whatever the board holds (every shipped level, a crowded
// 30 x 40 board), resting, during a drag, while a snake slides in and while a booster runs;
// and drawing a steady frame makes no heap allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameplayFixture.h"
#include "apps/tanglehop/HeadlessSession.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "tests/platform/AllocationCounter.h"

namespace RenderTest {
namespace {

namespace fs = std::filesystem;
using TangleHop::HeadlessSession;
using TangleHop::ScriptEvent;
using TangleHop::Testing::Click;
using TangleHop::Testing::Down;
using TangleHop::Testing::json;
using TangleHop::Testing::Move;
using TangleHop::Testing::Up;

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;
constexpr int LEVEL_DRAW_BUDGET = 24;
constexpr int STRESS_DRAW_BUDGET = 32;
// Program, texture, buffer, blend, depth and scissor changes of one frame.
constexpr int STATE_CHANGE_BUDGET = 100;

const char* const COLOURS[] = {"red", "blue", "green", "yellow", "pink", "orange", "darkblue"};

json Cell(int x, int y) {
    return {{"x", x}, {"y", y}};
}

// 30 x 40 cells; 60 snakes of 8 cells, each a U in a 4 x 2 block, three blocks to a band of
// two rows; 34 single walls in the columns between the blocks; a hole of each colour, the red
// one next to the first snake's head.
json StressLevel() {
    json snakes = json::array();
    for (int s = 0; s < 60; ++s) {
        const int left = 1 + 10 * (s % 3);
        const int top = 2 * (s / 3);
        json segments = json::array();
        for (int i = 0; i < 4; ++i)
            segments.push_back(Cell(left + i, top));
        for (int i = 3; i >= 0; --i)
            segments.push_back(Cell(left + i, top + 1));
        snakes.push_back(
            {{"colorKey", COLOURS[s % 7]}, {"canMoveByTail", s % 2 == 0}, {"segments", segments}});
    }
    json walls = json::array();
    for (int w = 0; w < 34; ++w)
        walls.push_back(Cell(7 + 10 * (w % 3), 1 + 3 * (w / 3) + w % 2));
    json holes = json::array({{{"colorKey", COLOURS[0]}, {"position", Cell(0, 0)}}});
    for (int h = 1; h < 7; ++h)
        holes.push_back({{"colorKey", COLOURS[h]}, {"position", Cell(9 + 10 * (h % 2), 5 * h)}});
    return {{"cols", 30},     {"rows", 40},       {"timeLimit", 600},
            {"holes", holes}, {"snakes", snakes}, {"obstacles", walls}};
}

// For the test report (--gtest_output=xml).
std::string Describe(const Engine::RenderStats& stats) {
    return std::to_string(stats.drawCalls) + " draws, " + std::to_string(stats.stateChanges) +
           " state changes";
}

class RenderBudgetTest : public TangleHop::Testing::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        std::string error;
        context_ = Engine::OffscreenGl::Create(WIDTH, HEIGHT, &error);
        if (!context_) GTEST_SKIP() << "no GL ES 3 context can be created here: " << error;
        renderer_ = std::make_unique<Engine::GlRenderer>();
        ASSERT_TRUE(renderer_->Init(&error)) << error;
    }
    void TearDown() override {
        renderer_.reset();
        context_.reset();
        GameplayFixture::TearDown();
    }

    // The shipped level files in the fixture's data folder; their names in play order.
    std::vector<std::string> CopyShippedLevels() {
        const fs::path from = fs::path(TANGLEHOP_SOURCE_DIR) / "assets" / "Levels";
        std::vector<std::pair<int, std::string>> ordered;
        for (const auto& entry : fs::directory_iterator(from)) {
            const std::string stem = entry.path().stem().string();
            ordered.emplace_back(std::stoi(stem.substr(stem.rfind('_') + 1)), stem);
        }
        std::sort(ordered.begin(), ordered.end());
        fs::create_directories(dataDir_ / "Levels");
        std::vector<std::string> names;
        for (const auto& [number, stem] : ordered) {
            fs::copy_file(from / (stem + ".json"), dataDir_ / "Levels" / (stem + ".json"));
            names.push_back(stem);
        }
        return names;
    }

    // A session on level `index`, every booster's introduction already seen, run until the
    // advertisements show (the banner is part of the frame) and the board has settled.
    std::unique_ptr<HeadlessSession> StartOnLevel(int index) {
        std::ofstream(prefsFile_) << json{
            {"TangleHop_CurrentLevel", index},
            {"BoosterSeen_Freeze", 1},
            {"BoosterSeen_WallDestroy", 1},
            {"BoosterSeen_Wing", 1}}.dump();
        Quillmoor::Testing::ResetModule();  // as a new process would start it
        auto session = StartSession();
        TangleHop::Testing::StepUntilAdsStarted(*session);
        for (int i = 0; i < 30; ++i)
            session->Step({});
        return session;
    }

    const Engine::RenderStats& Draw(HeadlessSession& session) {
        context_->Bind();
        renderer_->RenderFrame(session.world(), WIDTH, HEIGHT);
        return renderer_->stats();
    }

    // Runs `frames` frames with these events, drawing each; the most draw calls and state
    // changes of any of them.
    Engine::RenderStats PlayAndDraw(HeadlessSession& session,
                                    const std::vector<ScriptEvent>& events, int frames) {
        Engine::RenderStats most;
        std::vector<ScriptEvent> now;
        for (int frame = 1; frame <= frames; ++frame) {
            now.clear();
            for (const ScriptEvent& e : events) {
                if (e.frame == frame) now.push_back(e);
            }
            session.Step(now);
            const Engine::RenderStats& stats = Draw(session);
            most.drawCalls = std::max(most.drawCalls, stats.drawCalls);
            most.stateChanges = std::max(most.stateChanges, stats.stateChanges);
        }
        return most;
    }

    std::unique_ptr<Engine::OffscreenGl> context_;
    std::unique_ptr<Engine::GlRenderer> renderer_;
};

TEST_F(RenderBudgetTest, EveryShippedLevelDrawsWithinTheBudget) {
    const std::vector<std::string> names = CopyShippedLevels();
    ASSERT_GE(names.size(), 21u);
    for (size_t i = 0; i < names.size(); ++i) {
        auto session = StartOnLevel(static_cast<int>(i));
        const Engine::RenderStats& stats = Draw(*session);
        RecordProperty(names[i], Describe(stats));
        EXPECT_LE(stats.drawCalls, LEVEL_DRAW_BUDGET) << names[i];
        EXPECT_LE(stats.stateChanges, STATE_CHANGE_BUDGET) << names[i];
        // At least a snake (shadow, body, two eyes, two pupils, tail marker) and its hole.
        EXPECT_GE(stats.blendedItems, 9) << names[i] << ": the board is drawn";
        EXPECT_GE(stats.uiElements, 10) << names[i] << ": the interface is drawn";
    }
}

// Level 21's blue snake steps its head up from (7, 3) and back.
TEST_F(RenderBudgetTest, Level21DragDrawsWithinTheBudget) {
    const std::vector<std::string> names = CopyShippedLevels();
    const auto level21 = std::find(names.begin(), names.end(), "Level_21");
    ASSERT_NE(level21, names.end());
    auto session = StartOnLevel(static_cast<int>(level21 - names.begin()));
    const auto most =
        PlayAndDraw(*session, {Down(1, 7, 3), Move(2, 7, 2), Move(4, 7, 3), Up(6, 7, 3)}, 20);
    RecordProperty("drag", Describe(most));
    EXPECT_LE(most.drawCalls, LEVEL_DRAW_BUDGET);
    EXPECT_LE(most.stateChanges, STATE_CHANGE_BUDGET);
}

// The crowded board, played in its second place so that the wall breaker is unlocked.
class StressBoardTest : public RenderBudgetTest {
protected:
    std::unique_ptr<HeadlessSession> StartStress() {
        WriteLevels({StressLevel(), StressLevel()});
        return StartOnLevel(1);
    }
};

TEST_F(StressBoardTest, RestingDragSlideAndWallBreakDrawWithinTheBudget) {
    auto session = StartStress();
    const Engine::RenderStats& resting = Draw(*session);
    RecordProperty("resting", Describe(resting));
    EXPECT_LE(resting.drawCalls, STRESS_DRAW_BUDGET);
    EXPECT_LE(resting.stateChanges, STATE_CHANGE_BUDGET);
    EXPECT_GE(resting.blendedItems, 60 * 6) << "every snake is drawn";

    struct Phase {
        const char* name;
        std::vector<ScriptEvent> events;
        int frames;
    };
    const Phase phases[] = {
        {"a drag that moves a head back and forth",
         {Down(1, 11, 0), Move(2, 10, 0), Move(3, 9, 0), Move(5, 10, 0), Move(6, 11, 0),
          Up(7, 11, 0)},
         20},
        {"the red snake sliding into its hole", {Down(1, 1, 0), Move(2, 0, 0), Up(3, 0, 0)}, 60},
        {"a wall broken into flying pieces",
         {Click(1, "WallDestroyer_PowerUp"), Down(2, 7, 1), Up(3, 7, 1)},
         30},
    };
    for (const Phase& phase : phases) {
        const Engine::RenderStats most = PlayAndDraw(*session, phase.events, phase.frames);
        RecordProperty(phase.name, Describe(most));
        EXPECT_LE(most.drawCalls, STRESS_DRAW_BUDGET) << phase.name;
        EXPECT_LE(most.stateChanges, STATE_CHANGE_BUDGET) << phase.name;
    }
}

// Counts only the drawing: the game's step before each frame is not part of the count.
TEST_F(StressBoardTest, SteadyFramesDrawWithoutHeapAllocations) {
    auto session = StartStress();
    struct Phase {
        const char* name;
        std::vector<ScriptEvent> events;  // frames from 1
    };
    const Phase phases[] = {
        {"resting", {}},
        {"a held head leaning out of its cell", {Down(1, 11, 0), Up(40, 11, 0)}},
        {"the red snake sliding into its hole", {Down(1, 1, 0), Move(2, 0, 0), Up(3, 0, 0)}},
        {"a wall breaking", {Click(1, "WallDestroyer_PowerUp"), Down(2, 7, 1), Up(3, 7, 1)}},
    };
    std::vector<ScriptEvent> now;
    for (const Phase& phase : phases) {
        long allocations = 0;
        for (int frame = 1; frame <= 40; ++frame) {
            now.clear();
            for (const ScriptEvent& e : phase.events) {
                if (e.frame == frame) now.push_back(e);
            }
            session->Step(now);
            context_->Bind();
            // The first frames of a phase may meet new glyphs, meshes and textures.
            if (frame <= 5) {
                renderer_->RenderFrame(session->world(), WIDTH, HEIGHT);
                continue;
            }
            PlatformTest::StartCountingAllocations();
            renderer_->RenderFrame(session->world(), WIDTH, HEIGHT);
            allocations += PlatformTest::StopCountingAllocations();
        }
        EXPECT_EQ(allocations, 0) << phase.name;
    }
}

}  // namespace
}  // namespace RenderTest
