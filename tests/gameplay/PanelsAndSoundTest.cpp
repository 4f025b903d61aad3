// The end-of-level panels, their buttons and the sound component's single-instance rule.
#include "GameplayFixture.h"

#include "engine/core/World.h"

namespace TangleHop::Testing {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// Searches the top level of the scene only. The reference points into `scene`, so edits write
// through, and it must not be used after the `objects` array grows or shrinks.
json& SceneObject(json& scene, const std::string& name) {
    for (auto& object : scene["objects"]) {
        if (object["name"] == name) return object;
    }
    // Throwing fails the test with the missing name, where returning a default would let it go on
    // with an unedited scene.
    throw std::runtime_error("no object " + name);
}

// Returns the first component of that type, again as a reference into the object passed in.
json& ComponentOf(json& object, const std::string& type) {
    for (auto& component : object["components"]) {
        if (component["type"] == type) return component;
    }
    throw std::runtime_error("no component " + type);
}

// The board is changed before the time runs out, so a retry that kept the old state would show.
TEST_F(GameplayFixture, RetryAfterALossRestoresTheLevel) {
    // The limit of 1 s lasts 20 frames of 0.05 s, so the loss comes well before the click in frame
    // 30. The pink second level would give away a retry that moved on to the next level.
    WriteLevels({LevelJson(6, 8, 1.0f, {{"orange", {{1, 1}, {1, 2}}}}, {{"orange", 5, 7}}),
                 LevelJson(6, 8, 90, {{"pink", {{0, 0}}}}, {{"pink", 5, 7}})});
    const float dt = 0.05f;
    std::vector<ScriptEvent> events = Drag(1, {1, 1}, {{2, 1}, {3, 1}});
    events.push_back(Click(30, "RetryButton"));
    const auto frames = Play(events, 32, dt);
    const int lost = FirstFrame(frames, [](const json& f) { return f["gameOver"] == true; });
    ASSERT_GT(lost, 0);
    EXPECT_EQ(frames[lost - 1]["panels"]["lose"], true);
    // Two steps took the head from (1,1) to (3,1), and the second segment followed to (2,1).
    EXPECT_EQ(Segments(frames[lost - 1], 0), (Cells{{3, 1}, {2, 1}}));
    // Nothing reloads by itself after a loss.
    EXPECT_EQ(
        FirstFrame(frames, [](const json& f) { return f["frame"] > 1 && f.contains("scene"); }),
        30);
    // `frames[30]` is frame 31, the first one after the reload in frame 30.
    const json& retried = frames[30];
    EXPECT_EQ(retried["levelIndex"], 0);
    EXPECT_EQ(Segments(retried, 0), (Cells{{1, 1}, {1, 2}}));
    EXPECT_FALSE(retried["gameOver"].get<bool>());
    // The fresh clock has lost exactly one frame: 1.0 - 0.05 = 0.95 s.
    EXPECT_NEAR(retried["timeLeft"].get<float>(), 1.0f - dt, 1e-4f);
    EXPECT_EQ(retried["panels"]["lose"], false);
}

TEST_F(GameplayFixture, WithoutAutoLoadTheWinPanelWaitsForTheNextButton) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 2, 1}}),
                 LevelJson(6, 8, 90, {{"pink", {{0, 0}}}}, {{"pink", 5, 7}})});
    // The shipped scene is edited and written to the fixture's data folder, so this must happen
    // before `Play` loads it.
    json scene = ShippedScene("Game");
    ComponentOf(SceneObject(scene, "LoseWinPanelManager"),
                "LoseWinPanelManager")["autoLoadNextLevel"] = false;
    WriteScene("Game", scene);
    const float dt = 0.05f;
    // With automatic loading the reload would come 3.3 s, or 66 frames, after the win and long
    // before frame 110. A first reload in frame 110 therefore has to come from the click.
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1), Click(110, "NextButton")}, 112, dt);
    EXPECT_GT(FirstFrame(frames, [](const json& f) { return f["panels"]["win"] == true; }), 0);
    EXPECT_EQ(
        FirstFrame(frames, [](const json& f) { return f["frame"] > 1 && f.contains("scene"); }),
        110);
    EXPECT_EQ(frames[111]["snakes"][0]["colorKey"], "pink");
    EXPECT_EQ(frames[111]["levelLabel"], "Level 2");
}

// Removes every descendant of `object` with that name.
void RemoveDescendants(json& object, const std::string& name) {
    // An object without children ends the recursion. Checking first also avoids adding an empty
    // `children` entry to it.
    if (!object.contains("children")) return;
    auto& children = object["children"];
    // Runs backwards because an erase shifts just the elements behind it, which have been visited
    // already. A removed child takes its own subtree along.
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i]["name"] == name) {
            children.erase(i);
        } else {
            RemoveDescendants(children[i], name);
        }
    }
}

TEST_F(GameplayFixture, AClearedPanelWithoutItsLabelStillShowsAndPlayGoesOn) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 2, 1}})});
    json scene = ShippedScene("Game");
    RemoveDescendants(SceneObject(scene, "LoseWinPanelManager"), "CurrentLevelText");
    WriteScene("Game", scene);
    const float dt = 0.05f;
    // 20 frames are 1 s, enough for the win and the 0.3 s until the panel.
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 20, dt);
    ASSERT_EQ(frames.size(), 20u);
    const int panel = FirstFrame(frames, [](const json& f) { return f["panels"]["win"] == true; });
    ASSERT_GT(panel, 0);
    EXPECT_EQ(frames[panel - 1]["panels"]["levelCleared"], true);
    // The label is reported as null when its text object is gone, while the panel itself still
    // counts as shown.
    EXPECT_TRUE(frames[panel - 1]["levelClearedLabel"].is_null());
}

TEST_F(GameplayFixture, AuthoredButtonListenersAreReplaced) {
    // An authored listener on the retry button that would hide the timer; the panel
    // component replaces it, so a click only reloads.
    WriteLevels({LevelJson(6, 8, 0.0f, {{"orange", {{1, 1}}}}, {{"orange", 5, 7}})});
    json scene = ShippedScene("Game");
    for (auto& child : SceneObject(scene, "LoseWinPanelManager")["children"]) {
        if (child["name"] != "LosePanel") continue;
        auto& retry = child["children"][0]["children"][2];
        // The button is reached by child positions. This stops the test if the scene's layout
        // changes, before a listener is put on some other object.
        ASSERT_EQ(retry["name"], "RetryButton");
        // Assigns a whole new listener list with one entry, discarding whatever the shipped scene
        // had there.
        ComponentOf(retry,
                    "Button")["onClick"] = {{{"target", "Canvas/TopBar/TimerBack/CountBackText"},
                                             {"method", "SetActive"},
                                             {"argument", false}}};
    }
    WriteScene("Game", scene);
    const auto frames = Play({Click(3, "RetryButton")}, 4);
    EXPECT_TRUE(frames[2].contains("scene")) << "the click reloaded the scene";
    EXPECT_FALSE(frames[3]["countdown"].is_null());
}

TEST_F(GameplayFixture, SceneWithoutSoundComponentPlaysNothingAndStillWins) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 2, 1}})});
    json scene = ShippedScene("Game");
    auto& objects = scene["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]["name"] == "SoundManager") objects.erase(i);
    }
    WriteScene("Game", scene);
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 30);
    // This includes the frames of the move and the win, which name sounds when the component is
    // present.
    for (const json& f : frames)
        EXPECT_TRUE(f["sounds"].empty());
    EXPECT_GT(FirstFrame(frames, [](const json& f) { return f["levelComplete"] == true; }), 0);
}

TEST_F(GameplayFixture, SecondSoundComponentRemovesItsOwnObject) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}, {1, 2}}}}, {{"orange", 5, 7}})});
    json scene = ShippedScene("Game");
    // A deep copy, not a reference: the `push_back` below may move the array's elements, and
    // renaming must leave the original alone.
    json second = SceneObject(scene, "SoundManager");
    second["name"] = "SecondSoundManager";
    scene["objects"].push_back(second);
    WriteScene("Game", scene);
    auto session = StartSession();
    session->Step({Down(1, 1, 1)});
    // One step is enough for the duplicate to start and go. The original has to be the one that
    // survives.
    EXPECT_EQ(session->world().Find("SecondSoundManager"), nullptr);
    ASSERT_NE(session->world().Find("SoundManager"), nullptr);
    const json moved = session->Step({Move(2, 2, 1)});
    // Two live components would be able to report the move twice, so the count must be exactly
    // one.
    EXPECT_EQ(SoundCount(moved, "PlaySnakeMove"), 1);
}

}  // namespace
}  // namespace TangleHop::Testing
