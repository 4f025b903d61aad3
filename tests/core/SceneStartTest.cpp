// A scene loaded at the end of a frame starts its components in that same frame, so whatever
// is drawn or traced after the frame already shows the started scene.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/core/Recorder.h"
#include "tests/core/TestSupport.h"

namespace {

using TestSupport::Journal;
using TestSupport::Recorder;

constexpr float DT = 0.1f;

// Hides its object when it starts, as a panel component hides its authored panels.
class HideOnStart : public Engine::Component {
public:
    void Start() override { gameObject().SetActive(false); }
};

class SceneStartTest : public ::testing::Test {
protected:
    SceneStartTest() {
        TestSupport::RegisterRecorder();
        Engine::ComponentRegistry::Register<HideOnStart>("HideOnStart");
        world.assets.SetRoot(dir.path());
        Recorder::journal = &journal;
        dir.Write("Scenes/First.json",
                  R"({"objects": [{"name": "Old", "components": [{"type": "Recorder"}]}]})");
        dir.Write("Scenes/Second.json", R"({"objects": [
          {"name": "New", "components": [{"type": "Recorder"}]},
          {"name": "Panel", "components": [{"type": "HideOnStart"}]}]})");
    }
    ~SceneStartTest() override { Recorder::journal = nullptr; }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Journal journal;
    Engine::World world;
};

TEST_F(SceneStartTest, SceneLoadedAtTheEndOfAFrameHasStartedWhenTheFrameEnds) {
    ASSERT_TRUE(world.LoadSceneNow("First"));
    world.Step(DT);
    world.LoadScene("Second");
    world.Step(DT);
    ASSERT_EQ(world.activeSceneName(), "Second");
    EXPECT_TRUE(journal.Has("New.Start"));
    EXPECT_FALSE(journal.Has("New.Update")) << "its first update belongs to the next frame";
    EXPECT_EQ(world.Find("Panel"), nullptr) << "hidden by its own start before any draw";

    world.Step(DT);
    EXPECT_EQ(journal.Count("New.Start"), 1u);
    EXPECT_EQ(journal.Count("New.Update"), 1u);
}

TEST_F(SceneStartTest, SceneLoadedBetweenFramesStartsInTheNextFrameBeforeItsUpdate) {
    ASSERT_TRUE(world.LoadSceneNow("Second"));
    EXPECT_FALSE(journal.Has("New.Start"));
    world.Step(DT);
    EXPECT_LT(journal.IndexOf("New.Start"), journal.IndexOf("New.Update"));
    EXPECT_EQ(world.Find("Panel"), nullptr);
}

}  // namespace
