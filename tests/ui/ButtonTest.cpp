// Buttons authored in a scene file: their listeners written as a target path and a method.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "tests/core/TestSupport.h"

namespace {

class ButtonTest : public ::testing::Test {
protected:
    ButtonTest() {
        Engine::RegisterUiComponents();
        world.assets.SetRoot(dir.path());
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Engine::World world;
};

// A panel authored hidden and shown during a frame: its button can be clicked before the next
// frame has started it.
TEST_F(ButtonTest, AuthoredListenerWorksBeforeTheButtonStarts) {
    dir.Write("Scenes/Main.json", R"({"objects": [
        {"name": "Target"},
        {"name": "Panel", "active": false, "children": [
            {"name": "Close", "components": [{"type": "Button", "onClick": [
                {"target": "Target", "method": "SetActive", "argument": false}]}]}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("Main"));
    Engine::GameObject* target = world.Find("Target");
    ASSERT_NE(target, nullptr);
    world.RootObjects()[1]->SetActive(true);
    ASSERT_TRUE(world.Find("Close")->GetComponent<Engine::Button>()->Press());
    EXPECT_FALSE(target->activeSelf());
}

TEST_F(ButtonTest, MissingTargetIsReportedOnceAndTheClickStillRuns) {
    dir.Write("Scenes/Main.json", R"({"objects": [
        {"name": "Target"},
        {"name": "Buttons", "components": [{"type": "Button", "onClick": [
            {"target": "Nowhere", "method": "SetActive", "argument": false},
            {"target": "Target", "method": "SetActive", "argument": false}]}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("Main"));
    world.Step(0.1f);
    EXPECT_EQ(log.Count("Button Buttons: onClick target 'Nowhere' is not in the scene"), 1u);
    world.Find("Buttons")->GetComponent<Engine::Button>()->Press();
    EXPECT_FALSE(world.Find("Target"));
}

}  // namespace
