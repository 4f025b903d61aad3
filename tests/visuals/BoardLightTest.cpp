// The light the board aims is an active one: an authored light that is switched off is left
// alone, and the board lights itself with the next active light or one of its own.
#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "apps/tanglehop/HeadlessSession.h"
#include "engine/core/World.h"
#include "engine/render/Renderers.h"

namespace TangleHop::Testing {
namespace {

using Engine::Vec3;

const Vec3 BOARD_LIGHT_DIRECTION{-0.3214f, -0.7660f, 0.5567f};

json Sun(const std::string& name, bool active) {
    return {{"name", name},
            {"active", active},
            {"rotation", {10, 20, 0}},
            {"components", {{{"type", "Light"}}}}};
}

struct LightCase {
    const char* name;
    std::vector<json> authored;  // root objects added to the game scene
    const char* litBy;           // the object whose light the board aims
};

void PrintTo(const LightCase& c, std::ostream* os) {
    *os << c.name;
}

class BoardLight : public GameplayFixture, public ::testing::WithParamInterface<LightCase> {};

TEST_P(BoardLight, OnlyAnActiveLightIsAimed) {
    const LightCase& c = GetParam();
    json scene = ShippedScene("Game");
    for (const json& object : c.authored)
        scene["objects"].push_back(object);
    WriteScene("Game", scene);
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 5, 0}})});
    auto session = StartSession();
    session->Step({});

    const Vec3 authored = Engine::QuatFromEuler(Vec3(10, 20, 0)) * Vec3(0, 0, 1);
    int aimed = 0;
    for (Engine::Component* component : session->world().AllComponents()) {
        const auto* light = dynamic_cast<const Engine::Light*>(component);
        if (!light) continue;
        const Vec3 d = light->direction();
        const bool isBoards = light->gameObject().name == c.litBy;
        SCOPED_TRACE(light->gameObject().name);
        EXPECT_EQ(light->isActiveAndEnabled(), isBoards);
        const Vec3 expected = isBoards ? BOARD_LIGHT_DIRECTION : authored;
        EXPECT_NEAR(d.x, expected.x, 1e-4f);
        EXPECT_NEAR(d.y, expected.y, 1e-4f);
        EXPECT_NEAR(d.z, expected.z, 1e-4f);
        aimed += isBoards;
    }
    EXPECT_EQ(aimed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardLight,
    ::testing::Values(
        LightCase{"InactiveLight", {Sun("Sun", false)}, "DirectionalLight"},
        LightCase{"LightUnderAnInactiveParent",
                  {{{"name", "Rig"}, {"active", false}, {"children", {Sun("Sun", true)}}}},
                  "DirectionalLight"},
        LightCase{"InactiveLightBeforeAnActiveOne", {Sun("Off", false), Sun("On", true)}, "On"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace TangleHop::Testing
