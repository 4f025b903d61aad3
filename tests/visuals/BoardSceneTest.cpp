// The board's generated scene, built through the game: the light and the drop-shadow offset,
// the ground, the wall placeholders and the hole sprites with their records.
#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "apps/tanglehop/HeadlessSession.h"
#include "engine/core/World.h"
#include "game/TangleHopGame.h"

namespace TangleHop::Testing {
namespace {

using Brisklane::TangleHopGame;
using Engine::GameObject;
using Engine::Vec3;

constexpr float CELL = TangleHopGame::CELL_SIZE;

// Walks the tree with an explicit stack, taking the last pushed object first, so matches do not
// come back in scene order. Index 0 is meaningful only with a single match or where the checked
// value is the same for all of them. An object marked for destruction is skipped, but its children
// are still visited and judged by their own flag.
std::vector<GameObject*> ObjectsNamed(Engine::World& world, const std::string& name) {
    std::vector<GameObject*> found;
    std::vector<GameObject*> pending = world.RootObjects();
    while (!pending.empty()) {
        GameObject* object = pending.back();
        pending.pop_back();
        if (object->name == name && !object->destroyPending()) found.push_back(object);
        for (GameObject* child : object->children())
            pending.push_back(child);
    }
    return found;
}

// Applies no active or enabled filter, so a size of one in the tests also rules out a second light
// that is merely switched off.
std::vector<Engine::Light*> Lights(Engine::World& world) {
    std::vector<Engine::Light*> lights;
    for (Engine::Component* c : world.AllComponents()) {
        if (auto* light = dynamic_cast<Engine::Light*>(c)) lights.push_back(light);
    }
    return lights;
}

// The tolerance holds for each axis on its own, not for the distance between the points, so a
// failure names the axis that is off.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class BoardSceneTest : public GameplayFixture {
protected:
    // Starts the session on a single level and steps it once, so the board has had a frame to
    // build its scene before a test looks for objects. A test that changes the scene file must
    // write it before this call, because the session starts in here.
    TangleHopGame& Start(const json& level) {
        WriteLevels({level});
        session_ = StartSession();
        session_->Step({});
        TangleHopGame* board = session_->world().FindObjectOfType<TangleHopGame>();
        EXPECT_TRUE(board);
        return *board;
    }
    Engine::World& world() { return session_->world(); }

    // Owns the world. It is null until Start runs, so world() must not be called earlier, and the
    // board reference and object pointers a test holds are good only while this session lives.
    std::unique_ptr<HeadlessSession> session_;
};

TEST_F(BoardSceneTest, WithoutALightTheBoardMakesOneAndDerivesTheShadowOffset) {
    Start(LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 5, 0}}));
    const auto lights = Lights(world());
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->gameObject().name, "DirectionalLight");
    EXPECT_EQ(lights[0]->gameObject().parent()->name, "Board");
    EXPECT_EQ(lights[0]->shadows, Engine::LightShadows::Soft);
    EXPECT_FLOAT_EQ(lights[0]->shadowStrength, 0.6f);
    ExpectNear(lights[0]->direction(), {-0.3214f, -0.7660f, 0.5567f}, 1e-4f);
    // Every snake gets the offset of a point 0.075 above the ground, cast along the light.
    const json frame = session_->Step({});
    const auto& points = frame["snakes"][0]["looks"]["realWorldPositions"];
    ASSERT_EQ(points.size(), 1u);
    const auto snake = world().FindObjectOfType<Brisklane::TangleSnake>();
    ASSERT_TRUE(snake);
    // The cast follows the light down by 0.075: 0.075 / 0.7660 = 0.0979, which gives x = -0.3214 *
    // 0.0979 = -0.0315 and z = 0.5567 * 0.0979 = 0.0545. Changing the light's direction or the
    // height changes these numbers.
    ExpectNear(snake->shadowOffset, {-0.0315f, 0.0f, 0.0545f}, 1e-4f);
    // The shadow takes the drawn point's x and z plus the offset, while its height is fixed at
    // 0.004, just above the ground's 0.001.
    ExpectNear(snake->shadowRenderer->points[0],
               {points[0][0].get<float>() - 0.0315f, 0.004f, points[0][2].get<float>() + 0.0545f},
               1e-4f);
}

TEST_F(BoardSceneTest, AnAuthoredLightIsReAimedButKeepsItsColourAndIntensity) {
    json scene = ShippedScene("Game");
    // The added light gives no rotation, so the direction expected below has to come from the
    // board. Colour and intensity differ from plain white at 1, so a reset to those values would
    // show.
    scene["objects"].push_back(
        {{"name", "Sun"},
         {"components",
          {{{"type", "Light"}, {"color", {1.0, 0.9, 0.8, 1.0}}, {"intensity", 0.7}}}}});
    WriteScene("Game", scene);
    Start(LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 5, 0}}));
    const auto lights = Lights(world());
    ASSERT_EQ(lights.size(), 1u) << "no second light";
    EXPECT_EQ(lights[0]->gameObject().name, "Sun");
    EXPECT_EQ(lights[0]->color, Engine::Color(1.0f, 0.9f, 0.8f, 1.0f));
    EXPECT_FLOAT_EQ(lights[0]->intensity, 0.7f);
    ExpectNear(lights[0]->direction(), {-0.3214f, -0.7660f, 0.5567f}, 1e-4f);
}

TEST_F(BoardSceneTest, GroundCoversTheBoardWithTwentyPixelsPerCell) {
    Start(LevelJson(7, 10, 90, {{"orange", {{1, 1}}}}, {{"orange", 5, 0}}));
    const auto ground = ObjectsNamed(world(), "GridGround");
    ASSERT_EQ(ground.size(), 1u);
    ExpectNear(ground[0]->transform.position(), {0, 0.001f, 0}, 1e-6f);
    // One unit of local scale covers one world unit, so 7 columns and 10 rows give 7 and 10 cells.
    // The mesh is turned to lie flat, which is why the rows go into local y and not z.
    ExpectNear(ground[0]->transform.localScale, {7 * CELL, 10 * CELL, 1}, 1e-6f);
    ExpectNear(ground[0]->transform.forward(), {0, -1, 0}, 1e-6f);  // its face looks up
    const auto* renderer = ground[0]->GetComponent<Engine::MeshRenderer>();
    // Checked left to right and asserted, so the texture reads below never go through a null
    // pointer.
    ASSERT_TRUE(renderer && renderer->material && renderer->material->mainTexture);
    EXPECT_EQ(renderer->material->mainTexture->width(), 140);
    EXPECT_EQ(renderer->material->mainTexture->height(), 200);
    EXPECT_FALSE(renderer->castShadows);
    EXPECT_TRUE(renderer->receiveShadows);
}

// A wall listed again is the same wall: one placeholder, so that a level listing one cell
// thousands of times costs no more than listing it once.
TEST_F(BoardSceneTest, TwoWallsOnOneCellMakeOnePlaceholderAndOneWallCell) {
    // Three wall entries name two different cells, so both counts below are 2, not 3.
    TangleHopGame& board = Start(
        LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 5, 0}}, {{2, 3}, {2, 3}, {4, 4}}));
    const auto placeholders = ObjectsNamed(world(), "Obstacle_2_3");
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(board.obstacles().size(), 2u);
    EXPECT_TRUE(placeholders[0]->components().empty()) << "nothing drawn, nothing hit";
    const Vec3 cell = board.GridToWorld(2, 3);
    ExpectNear(placeholders[0]->transform.position(), {cell.x, 0.0675f, cell.z}, 1e-6f);
    EXPECT_EQ(board.wallPositions().size(), 2u);
    EXPECT_TRUE(board.wallPositions().contains({2, 3}));
}

TEST_F(BoardSceneTest, HoleIsARingUnderADarkCentreAndTheLaterHoleOfAColourKeepsTheRecord) {
    // Two orange snakes and two orange holes, at (5, 0) and then (0, 7): the holes share a colour,
    // which is the key of the records.
    TangleHopGame& board = Start(LevelJson(6, 8, 90, {{"orange", {{1, 1}}}, {"orange", {{3, 3}}}},
                                           {{"orange", 5, 0}, {"orange", 0, 7}}));
    const auto rings = ObjectsNamed(world(), "HoleRing_orange");
    const auto centres = ObjectsNamed(world(), "HoleCenter_orange");
    ASSERT_EQ(rings.size(), 2u) << "both holes are drawn";
    ASSERT_EQ(centres.size(), 2u);
    // The search order does not say which hole index 0 belongs to, so the checks on these two
    // cover just what both holes have in common.
    const auto* ring = rings[0]->GetComponent<Engine::SpriteRenderer>();
    const auto* centre = centres[0]->GetComponent<Engine::SpriteRenderer>();
    ASSERT_TRUE(ring && centre);
    EXPECT_EQ(ring->sortingOrder, 2);
    EXPECT_EQ(centre->sortingOrder, 3);
    // The centre is 0.65 of a cell across on a ring of 0.85, which leaves a visible band of (0.85
    // - 0.65) / 2 = 0.1 of a cell all round.
    EXPECT_NEAR(rings[0]->transform.localScale.value().x, 0.85f * CELL, 1e-6f);
    EXPECT_NEAR(centres[0]->transform.localScale.value().x, 0.65f * CELL, 1e-6f);
    EXPECT_NEAR(centre->color.x, 30 / 255.0f, 1e-6f);

    // One record for two drawn holes: the second orange entry replaces the first, so the positions
    // below must be those of (0, 7).
    ASSERT_EQ(board.holeRecords().size(), 1u);
    const auto& record = board.holeRecords().at("orange");
    const Vec3 later = board.GridToWorld(0, 7);
    ExpectNear(record.ring->transform.position(), {later.x, 0.03f, later.z}, 1e-6f);
    ExpectNear(record.center->transform.position(), {later.x, 0.034f, later.z}, 1e-6f);
    EXPECT_EQ(record.ringBaseScale, record.ring->transform.localScale);
    EXPECT_EQ(record.bounceTimer, -1.0f);
}

}  // namespace
}  // namespace TangleHop::Testing
