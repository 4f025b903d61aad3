// The first frame of a scene, at launch and after every level change, already shows the
// started board: its level, its countdown, and no panel that the game did not open.
#include "GameplayFixture.h"

#include "engine/core/World.h"
#include "engine/ui/Graphics.h"

namespace TangleHop::Testing {
namespace {

class FirstFrame : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 2, 1}}),
                     LevelJson(6, 8, 45, {{"pink", {{0, 0}}}}, {{"pink", 5, 7}})});
        // Both end panels authored as shown, as a designer editing them leaves them; the
        // panel component hides them when it starts.
        json scene = ShippedScene("Game");
        for (json& object : scene["objects"]) {
            if (object["name"] != "LoseWinPanelManager") continue;
            for (json& panel : object["children"])
                panel["active"] = true;
        }
        WriteScene("Game", scene);
    }
};

TEST_F(FirstFrame, TheGameSceneHasStartedWhenTheStartUpSceneHandsOverToIt) {
    auto session = StartSession();
    Engine::World& world = session->world();
    EXPECT_EQ(world.Find("WinPanel"), nullptr);
    EXPECT_EQ(world.Find("LosePanel"), nullptr);
    EXPECT_NE(world.Find("Snake_orange"), nullptr) << "the board is built before it is drawn";
    const Engine::GameObject* countdown = world.Find("CountBackText");
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->GetComponent<Engine::Text>()->text, "1:30");
}

TEST_F(FirstFrame, EverySceneLoadIsTracedAsTheStartedBoard) {
    // The win at frame 2 loads level 2 by itself 3.3 seconds later.
    const auto frames = Play({Down(1, 1, 1), Move(2, 2, 1)}, 80, 0.05f);
    struct Expected {
        const char* levelLabel;
        const char* snake;
        const char* countdown;
    };
    const Expected expected[] = {{"Level 1", "orange", "1:29"}, {"Level 2", "pink", "0:45"}};
    size_t loads = 0;
    for (const json& frame : frames) {
        if (!frame.contains("scene")) continue;
        ASSERT_LT(loads, std::size(expected)) << frame.dump();
        const Expected& e = expected[loads++];
        SCOPED_TRACE("scene load in frame " + frame["frame"].dump());
        EXPECT_EQ(frame["panels"],
                  json({{"win", false}, {"lose", false}, {"levelCleared", false}}));
        EXPECT_EQ(frame["levelLabel"], e.levelLabel);
        ASSERT_EQ(frame["snakes"].size(), 1u);
        EXPECT_EQ(frame["snakes"][0]["colorKey"], e.snake);
        EXPECT_EQ(frame["countdown"]["text"], e.countdown);
    }
    EXPECT_EQ(loads, std::size(expected));
}

}  // namespace
}  // namespace TangleHop::Testing
