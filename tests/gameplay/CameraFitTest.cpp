// The camera fit keeps every shipped board, walls included, inside the free band between the
// top bar and the booster bar at every portrait aspect the game supports, also when a banner
// reserves a band along the top or bottom edge (and the bars move out of its way).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "apps/tanglehop/GameSetup.h"
#include "engine/core/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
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

enum class Banner { None, Bottom, Top };

void PrintTo(const Aspect& aspect, std::ostream* os) {
    *os << aspect.name;
}
void PrintTo(Banner banner, std::ostream* os) {
    static const char* const NAMES[] = {"None", "Bottom", "Top"};
    *os << NAMES[static_cast<int>(banner)];
}

// The test banner's band in pixels: 84 units of a 1080x1920 layout matched half by width and
// half by height.
float BannerHeight(const Aspect& aspect) {
    Engine::CanvasScaler scaler;
    scaler.uiScaleMode = Engine::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080.0f, 1920.0f};
    scaler.matchWidthOrHeight = 0.5f;
    return 84.0f * scaler.ScaleFor(Engine::Vec2(aspect.width, aspect.height));
}

class CameraFit : public ::testing::TestWithParam<std::tuple<Aspect, Banner>> {};

TEST_P(CameraFit, EveryShippedBoardFitsBetweenTheInterfaceBands) {
    const auto& [aspect, banner] = GetParam();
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
    const float band = banner == Banner::None ? 0.0f : BannerHeight(aspect);
    const float reservedTop = banner == Banner::Top ? band : 0.0f;
    const float reservedBottom = banner == Banner::Bottom ? band : 0.0f;
    const float top = aspect.height * (1.0f - fit.topMargin) - reservedTop;
    const float bottom = aspect.height * fit.bottomMargin + reservedBottom;

    for (int i = 0; i < Brisklane::LevelManager::LevelCount(); ++i) {
        const Brisklane::LevelData* level = Brisklane::LevelManager::GetLevel(i);
        ASSERT_NE(level, nullptr);
        cameraObject->transform.localPosition =
            fit.FitPosition(level->cols, level->rows, camera->aspect(), camera->fieldOfView,
                            reservedTop / aspect.height, reservedBottom / aspect.height);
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

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Aspect, Banner>>& info) {
    static const char* const BANNERS[] = {"NoBanner", "BannerAtBottom", "BannerAtTop"};
    return std::string(std::get<0>(info.param).name) +
           BANNERS[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Portrait, CameraFit,
                         ::testing::Combine(::testing::Values(Aspect{"Tall9x21", 540, 1260},
                                                              Aspect{"Phone9x16", 540, 960},
                                                              Aspect{"Tablet3x4", 720, 960}),
                                            ::testing::Values(Banner::None, Banner::Bottom,
                                                              Banner::Top)),
                         CaseName);

}  // namespace
