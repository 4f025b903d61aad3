// Delayed routines: waits in seconds of frame time and in frames, and routines dying with
// their owner however the owner goes away.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "engine/core/World.h"
#include "tests/core/TestSupport.h"

namespace {

using Engine::Component;
using Engine::GameObject;
using Engine::NextFrame;
using Engine::Routine;
using Engine::WaitSeconds;
using Engine::World;

class Host : public Component {};

// Sets a flag when the routine's frame is destroyed, finished or not.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

Routine WaitSecondsThenNote(float seconds, const World* world, uint64_t* resumedAtFrame) {
    co_await WaitSeconds{seconds};
    *resumedAtFrame = world->time.frameCount;
}

Routine CountFrames(int* ticks, int limit) {
    for (int i = 0; i < limit; ++i) {
        ++*ticks;
        co_await NextFrame{};
    }
}

Routine WaitWithGuard(float seconds, bool* frameDestroyed, bool* ranOn) {
    FrameGuard guard{frameDestroyed};
    co_await WaitSeconds{seconds};
    *ranOn = true;
}

Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
}

class RoutineTest : public ::testing::Test {
protected:
    TestSupport::LogCapture log;
    World world;
    Host* host = world.CreateObject("Host")->AddComponent<Host>();
};

struct WaitCase {
    float dt;
    float seconds;
    uint64_t frames;  // frames after the one in which the wait began
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << "dt " << c.dt << ", wait " << c.seconds;
}

class WaitSecondsTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitSecondsTest, ResumesInTheFirstFrameThatReachesTheWaitedTime) {
    const WaitCase c = GetParam();
    world.Step(c.dt);
    const uint64_t begun = world.time.frameCount;
    uint64_t resumedAt = 0;
    host->StartRoutine(WaitSecondsThenNote(c.seconds, &world, &resumedAt));
    for (int i = 0; i < 1000 && resumedAt == 0; ++i)
        world.Step(c.dt);
    EXPECT_EQ(resumedAt - begun, c.frames);
    EXPECT_EQ(world.routineCount(), 0u) << "a finished routine is dropped";
}

// Time steps and waits that are exact multiples in decimal but not in binary floats must not
// cost an extra frame; a zero wait still yields until the next frame.
INSTANTIATE_TEST_SUITE_P(Steps, WaitSecondsTest,
                         ::testing::Values(WaitCase{0.1f, 0.3f, 3}, WaitCase{0.02f, 0.1f, 5},
                                           WaitCase{1.0f / 60.0f, 0.3f, 18},
                                           WaitCase{1.0f / 60.0f, 3.0f, 180},
                                           WaitCase{0.25f, 1.0f, 4}, WaitCase{0.1f, 0.05f, 1},
                                           WaitCase{0.1f, 0.0f, 1}, WaitCase{0.5f, 0.75f, 2}));

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    int ticks = 0;
    host->StartRoutine(CountFrames(&ticks, 3));
    EXPECT_EQ(ticks, 1) << "the code before the first wait runs inside StartRoutine";
    world.Step(0.1f);
    EXPECT_EQ(ticks, 2);
    world.Step(0.1f);
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineWithALogLine) {
    int ticks = 0;
    host->StartRoutine(Throws());
    host->StartRoutine(CountFrames(&ticks, 5));
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_TRUE(log.Has("boom"));
    EXPECT_EQ(ticks, 3);
}

// Each way in which an owner goes away; the routine never resumes and its frame is freed.
struct OwnerEnd {
    const char* name;
    std::function<void(World&, Host&)> end;
};

void PrintTo(const OwnerEnd& c, std::ostream* os) {
    *os << c.name;
}

class RoutineOwnerTest : public RoutineTest, public ::testing::WithParamInterface<OwnerEnd> {};

TEST_P(RoutineOwnerTest, TheRoutineDiesWithItsOwner) {
    GameObject* parent = world.CreateObject("Parent");
    host->gameObject().SetParent(parent);
    bool frameDestroyed = false;
    bool ranOn = false;
    // Due in the fourth frame: well after the frame at whose end the owner goes.
    host->StartRoutine(WaitWithGuard(0.35f, &frameDestroyed, &ranOn));
    world.Step(0.1f);

    GetParam().end(world, *host);
    for (int i = 0; i < 5; ++i)
        world.Step(0.1f);

    EXPECT_FALSE(ranOn);
    EXPECT_TRUE(frameDestroyed);
    EXPECT_EQ(world.routineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RoutineOwnerTest,
    ::testing::Values(
        OwnerEnd{"ObjectDestroyed", [](World& w, Host& h) { w.Destroy(&h.gameObject()); }},
        OwnerEnd{"ParentDestroyed", [](World& w, Host& h) { w.Destroy(h.gameObject().parent()); }},
        OwnerEnd{"ComponentDestroyed", [](World& w, Host& h) { w.Destroy(&h); }},
        OwnerEnd{"ObjectDeactivatedAndBack",
                 [](World& w, Host& h) {
                     h.gameObject().SetActive(false);
                     w.Step(0.1f);
                     h.gameObject().SetActive(true);
                 }},
        OwnerEnd{"ParentDeactivated",
                 [](World&, Host& h) { h.gameObject().parent()->SetActive(false); }},
        OwnerEnd{"Stopped", [](World&, Host& h) { h.StopAllRoutines(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, RoutinesOfOtherOwnersKeepRunning) {
    Host* other = world.CreateObject("Other")->AddComponent<Host>();
    int mine = 0;
    int theirs = 0;
    host->StartRoutine(CountFrames(&mine, 10));
    other->StartRoutine(CountFrames(&theirs, 10));
    world.Destroy(&host->gameObject());
    world.Step(0.1f);  // the owner lives to the end of this frame
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(theirs, 4);
}

TEST_F(RoutineTest, DestroyingTheWorldFreesRoutinesThatNeverFinished) {
    bool frameDestroyed = false;
    bool ranOn = false;
    {
        World local;
        Host* h = local.CreateObject("H")->AddComponent<Host>();
        h->StartRoutine(WaitWithGuard(100.0f, &frameDestroyed, &ranOn));
        local.Step(0.1f);
    }
    EXPECT_TRUE(frameDestroyed);
    EXPECT_FALSE(ranOn);
}

}  // namespace
