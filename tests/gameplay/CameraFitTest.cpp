// The camera fit keeps every shipped board, walls included, inside the free band between the
// top bar and the booster bar at every portrait aspect the game supports.
#include <gtest/gtest.h>

#include <ostream>

#include "apps/tanglehop/GameSetup.h"
#include "engine/core/Camera.h"
#include "engine/core/World.h"
#include "game/BoardCameraFit.h"
#include "game/LevelManager.h"
#include "game/TangleHopGame.h"

namespace {

using Brisklane::TangleHopGame;
using Engine::Vec3;

struct Aspect {
    const char* name;
    int width, height;
};

// Cases print as their names in test listings.
void PrintTo(const Aspect& c, std::ostream* os) {
    *os << c.name;
}

class CameraFit : public ::testing::TestWithParam<Aspect> {};

TEST_P(CameraFit, EveryShippedBoardFitsBetweenTheInterfaceBands) {
    const Aspect& aspect = GetParam();
    Engine::World world;
    world.screen = {aspect.width, aspect.height};
    TangleHop::ConfigureWorld(world, std::string(TANGLEHOP_SOURCE_DIR) + "/assets", "");
    Brisklane::LevelManager::ForceReload();
    ASSERT_GE(Brisklane::LevelManager::LevelCount(), 20);

    Engine::GameObject* cameraObject = world.CreateObject("Main Camera");
    cameraObject->transform.SetLocalEulerAngles(Vec3(90.0f, 0.0f, 0.0f));
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->fieldOfView = 60.0f;
    Brisklane::BoardCameraFit fit;  // the shipped scene's margins are the defaults
    const float top = aspect.height * (1.0f - fit.topMargin);
    const float bottom = aspect.height * fit.bottomMargin;

    for (int i = 0; i < Brisklane::LevelManager::LevelCount(); ++i) {
        const Brisklane::LevelData* level = Brisklane::LevelManager::GetLevel(i);
        ASSERT_NE(level, nullptr);
        cameraObject->transform.localPosition =
            fit.FitPosition(level->cols, level->rows, camera->aspect(), camera->fieldOfView);
        // The outer corners of the board's border, on the ground and at a wall's top.
        const float halfW = (level->cols * 0.5f + fit.borderCells) * TangleHopGame::CELL_SIZE;
        const float halfD = (level->rows * 0.5f + fit.borderCells) * TangleHopGame::CELL_SIZE;
        for (float height : {0.0f, 0.2f}) {
            for (float sx : {-1.0f, 1.0f}) {
                for (float sz : {-1.0f, 1.0f}) {
                    const Vec3 screen =
                        camera->WorldToScreenPoint(Vec3(sx * halfW, height, sz * halfD));
                    EXPECT_GE(screen.x, 0.0f) << "level " << i + 1;
                    EXPECT_LE(screen.x, aspect.width) << "level " << i + 1;
                    EXPECT_GE(screen.y, bottom - 1.0f)
                        << "level " << i + 1 << " under the boosters";
                    EXPECT_LE(screen.y, top + 1.0f) << "level " << i + 1 << " under the top bar";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Portrait, CameraFit,
                         ::testing::Values(Aspect{"Tall9x21", 540, 1260},
                                           Aspect{"Phone9x16", 540, 960},
                                           Aspect{"Tablet3x4", 720, 960}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
