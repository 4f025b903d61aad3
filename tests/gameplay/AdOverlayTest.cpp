// The test provider's overlay in the real game: the game's interface and board keep clear of
// the banner and of each other at every supported aspect and window shape and at either edge, and a
// full-screen panel blocks the board beneath it without pausing the level.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "GameplayFixture.h"
#include "engine/core/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiLayout.h"
#include "game/BoardCameraFit.h"
#include "game/TangleHopGame.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Advertisement/Providers/Dummy/AdDummyController.h"

namespace TangleHop::Testing {
namespace {

namespace fs = std::filesystem;
using Brisklane::TangleHopGame;
using Engine::UiRect;
using Engine::Vec2;
using Engine::Vec3;

struct Aspect {
    const char* name;
    int width, height;
};

void PrintTo(const Aspect& aspect, std::ostream* os) {
    *os << aspect.name;
}

// Whether two pixel rectangles share more than a rounding sliver.
bool Overlap(const UiRect& a, const UiRect& b) {
    constexpr float SLIVER = 0.5f;
    return a.min.x < b.max.x - SLIVER && b.min.x < a.max.x - SLIVER && a.min.y < b.max.y - SLIVER &&
           b.min.y < a.max.y - SLIVER;
}

std::string Describe(const UiRect& r) {
    // Streamed, not "literal" + std::string, on which GCC 12 at -O2 reports a false -Wrestrict.
    std::ostringstream text;
    text << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
    return text.str();
}

UiRect Bounds(const Vec3* points, int count) {
    UiRect r{Vec2(points[0]), Vec2(points[0])};
    for (int i = 1; i < count; ++i) {
        r.min = glm::min(r.min, Vec2(points[i]));
        r.max = glm::max(r.max, Vec2(points[i]));
    }
    return r;
}

// An element's rectangle in screen pixels; a world-space canvas's through its camera.
UiRect ScreenRectOf(const Engine::CanvasLayout& canvas, const Engine::UiElement& element) {
    if (canvas.canvas->renderMode == Engine::RenderMode::ScreenSpaceOverlay) {
        return {canvas.ToScreen(element.rect.min), canvas.ToScreen(element.rect.max)};
    }
    const Engine::Camera* camera = canvas.canvas->eventCamera();
    const Engine::Mat4 toWorld = canvas.canvas->transform().LocalToWorldMatrix();
    const UiRect& r = element.rect;
    Vec3 corners[4];
    const Vec2 local[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    for (int i = 0; i < 4; ++i) {
        corners[i] = camera->WorldToScreenPoint(Vec3(toWorld * Engine::Vec4(local[i], 0, 1)));
    }
    return Bounds(corners, 4);
}

// The board's outer border on screen, from the ground up to the wall tops.
UiRect BoardOnScreen(const TangleHopGame& board, const Brisklane::BoardCameraFit& fit) {
    const Engine::Camera* camera = Engine::Camera::main();
    const float halfW = (board.cols() * 0.5f + fit.borderCells) * TangleHopGame::CELL_SIZE;
    const float halfD = (board.rows() * 0.5f + fit.borderCells) * TangleHopGame::CELL_SIZE;
    Vec3 corners[8];
    int n = 0;
    for (float height : {0.0f, fit.topHeight}) {
        for (float sx : {-1.0f, 1.0f}) {
            for (float sz : {-1.0f, 1.0f}) {
                corners[n++] = camera->WorldToScreenPoint(Vec3(sx * halfW, height, sz * halfD));
            }
        }
    }
    return Bounds(corners, n);
}

// An aspect, the banner's edge and the stored level index.
using ClearanceCase = std::tuple<Aspect, std::string, int>;

class BannerClearance : public GameplayFixture,
                        public ::testing::WithParamInterface<ClearanceCase> {
protected:
    // The shipped levels and settings, the test banner at `edge`.
    void UseShippedDataWithBannerAt(const std::string& edge) {
        const fs::path assets = fs::path(TANGLEHOP_SOURCE_DIR) / "assets";
        fs::create_directory_symlink(assets / "Levels", dataDir_ / "Levels");
        fs::remove(dataDir_ / "Settings");
        fs::create_directories(dataDir_ / "Settings");
        fs::copy_file(assets / "Settings" / "MonetizationSettings.json",
                      dataDir_ / "Settings" / "MonetizationSettings.json");
        std::ifstream in(assets / "Settings" / "AdsSettings.json");
        json ads = json::parse(in);
        ads["dummyContainer"]["bannerPosition"] = edge;
        std::ofstream(dataDir_ / "Settings" / "AdsSettings.json") << ads.dump(1);
    }
};

TEST_P(BannerClearance, NothingOfTheGameLiesUnderTheBanner) {
    const auto& [aspect, edge, level] = GetParam();
    UseShippedDataWithBannerAt(edge);
    SetStoredLevel(level);
    SessionConfig config;
    config.dataDir = dataDir_.string();
    config.prefsFile = prefsFile_.string();
    config.screenWidth = aspect.width;
    config.screenHeight = aspect.height;
    HeadlessSession session;
    std::ostringstream errors;
    ASSERT_TRUE(session.Start(config, errors)) << errors.str();
    const json line = StepUntilAdsStarted(session);
    ASSERT_EQ(line["overlay"]["banner"], edge) << "the first advertisements show the banner";
    Engine::World& world = session.world();

    const auto* overlay = world.FindObjectOfType<Quillmoor::AdDummyController>();
    ASSERT_NE(overlay, nullptr);
    UiRect banner;
    ASSERT_TRUE(Engine::ElementRect(*overlay->bannerObject.Get(), banner));
    const float scale = overlay->gameObject().GetComponent<Engine::Canvas>()->scaleFactor();
    banner = {banner.min * scale, banner.max * scale};
    EXPECT_GT(banner.size().y, 10.0f);

    Engine::UiLayout layout;
    layout.Build(world);
    int checked = 0;
    for (size_t i = 0; i < layout.count(); ++i) {
        const Engine::CanvasLayout& canvas = layout.canvases()[i];
        if (&canvas.canvas->gameObject() == &overlay->gameObject()) continue;
        for (const Engine::UiElement& element : canvas.elements) {
            const UiRect rect = ScreenRectOf(canvas, element);
            EXPECT_FALSE(Overlap(rect, banner))
                << element.graphic->gameObject().name << " at " << Describe(rect)
                << " under the banner at " << Describe(banner);
            ++checked;
        }
    }
    EXPECT_GT(checked, 20) << "the game's interface was laid out";

    const auto* board = world.FindObjectOfType<TangleHopGame>();
    const auto* fit = world.FindObjectOfType<Brisklane::BoardCameraFit>();
    ASSERT_TRUE(board && fit);
    ASSERT_GT(board->cols(), 0);
    const UiRect onScreen = BoardOnScreen(*board, *fit);
    EXPECT_FALSE(Overlap(onScreen, banner))
        << "board at " << Describe(onScreen) << ", banner at " << Describe(banner);
    // Fitted to the band the banner leaves: clear of the bars, which moved out of its way too
    // (the fit itself is checked for every shipped level in CameraFitTest).
    const UiRect screen{Vec2(0.0f), Vec2(aspect.width, aspect.height)};
    auto inside = [&](const UiRect& r) {
        return r.min.x >= screen.min.x - 0.5f && r.min.y >= screen.min.y - 0.5f &&
               r.max.x <= screen.max.x + 0.5f && r.max.y <= screen.max.y + 0.5f;
    };
    EXPECT_TRUE(inside(onScreen)) << "board at " << Describe(onScreen);
    auto rectOf = [&](const char* name) {
        Engine::GameObject* object = world.Find(name);
        UiRect rect;
        EXPECT_TRUE(object && Engine::ElementRect(*object, rect)) << name;
        if (!object) return rect;
        const float barScale = Engine::FindCanvasAbove(*object)->scaleFactor();
        return UiRect{rect.min * barScale, rect.max * barScale};
    };
    const UiRect topBar = rectOf("TopBar");
    const UiRect boosterBar = rectOf("BoosterBar");
    for (const UiRect& bar : {topBar, boosterBar}) {
        EXPECT_FALSE(Overlap(onScreen, bar))
            << "board at " << Describe(onScreen) << ", bar at " << Describe(bar);
        EXPECT_TRUE(inside(bar)) << Describe(bar);
        // The portrait layout keeps its shape: no wider than 3:4, pillar-boxed beyond that.
        EXPECT_LE(bar.size().x, 0.75f * aspect.height + 1.0f) << Describe(bar);
    }
    EXPECT_FALSE(Overlap(topBar, boosterBar));
    for (const char* button : {"TimeFreezer_PowerUp", "WallDestroyer_PowerUp", "Wing_PowerUp",
                               "HintButton", "PauseButton", "HomeButton"}) {
        const UiRect rect = rectOf(button);
        EXPECT_TRUE(inside(rect)) << button << " at " << Describe(rect);
        EXPECT_TRUE(inside(rect) &&
                    (topBar.Contains(rect.center()) || boosterBar.Contains(rect.center())))
            << button << " lies on its bar";
    }
    // Readable on the narrowest phone: the level and the countdown at 16 pixels or more.
    for (const char* label : {"CurrentLevelText", "CountBackText"}) {
        Engine::GameObject* object = world.Find(label);
        ASSERT_NE(object, nullptr) << label;
        const float pixels = static_cast<float>(object->GetComponent<Engine::Text>()->fontSize) *
                             Engine::FindCanvasAbove(*object)->scaleFactor();
        EXPECT_GE(pixels, 16.0f) << label;
    }
}

std::string ClearanceName(const ::testing::TestParamInfo<ClearanceCase>& info) {
    return std::string(std::get<0>(info.param).name) + "BannerAt" + std::get<1>(info.param) +
           "Level" + std::to_string(std::get<2>(info.param) + 1);
}

INSTANTIATE_TEST_SUITE_P(Portrait, BannerClearance,
                         ::testing::Combine(::testing::Values(Aspect{"Tall9x21", 540, 1260},
                                                              Aspect{"Phone9x16", 540, 960},
                                                              Aspect{"Tablet3x4", 720, 960}),
                                            ::testing::Values(std::string("Bottom"),
                                                              std::string("Top")),
                                            // The first level and the tallest one.
                                            ::testing::Values(0, 22)),
                         ClearanceName);

// Windows of other shapes: landscape and square desktop windows, the narrowest phone, a tall
// phone at full resolution and a tablet.
INSTANTIATE_TEST_SUITE_P(
    AnyShape, BannerClearance,
    ::testing::Combine(::testing::Values(Aspect{"Window810x600", 810, 600},
                                         Aspect{"Window1024x768", 1024, 768},
                                         Aspect{"Square800", 800, 800},
                                         Aspect{"Narrow360x800", 360, 800},
                                         Aspect{"Phone1080x2400", 1080, 2400},
                                         Aspect{"Tablet1536x2048", 1536, 2048}),
                       ::testing::Values(std::string("Bottom")), ::testing::Values(0, 22)),
    ClearanceName);

// How a full-screen advertisement is put on screen, and how it is closed: by the runner's click
// on the name, or by a real press and release on the button.
struct Panel {
    const char* name;
    void (*show)();
    const char* overlayMember;
    const char* closeButton;  // below the overlay's root
    bool closeByPointer;
};

// A pointer event at the centre of the overlay's element at `path`.
ScriptEvent PointerOn(const Quillmoor::AdDummyController& overlay, const std::string& path,
                      ScriptEvent::Pointer kind) {
    const Engine::Canvas* canvas = overlay.gameObject().GetComponent<Engine::Canvas>();
    const Engine::Transform* element = overlay.transform().Find(path);
    UiRect rect;
    EXPECT_TRUE(canvas && element && Engine::ElementRect(element->gameObject(), rect)) << path;
    const Vec2 centre = rect.center() * (canvas ? canvas->scaleFactor() : 1.0f);
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::Pointer;
    event.pointer = kind;
    event.screen = Vec2(centre.x, static_cast<float>(overlay.world().screen.height) - centre.y);
    return event;
}

void PrintTo(const Panel& panel, std::ostream* os) {
    *os << panel.name;
}

class FullScreenPanel : public GameplayFixture, public ::testing::WithParamInterface<Panel> {};

TEST_P(FullScreenPanel, BlocksTheBoardWithoutPausingIt) {
    const Panel& panel = GetParam();
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 5}, {1, 6}}}}, {{"orange", 4, 1}})});
    auto session = StartSession();
    StepUntilAdsStarted(*session);
    panel.show();
    const json shown = session->Step({});
    ASSERT_EQ(shown["overlay"][panel.overlayMember], true);

    // A press on the head while the panel is up takes nothing, and the countdown runs on.
    json line = session->Step({Down(3, 1, 5)});
    EXPECT_TRUE(line["drag"]["snake"].is_null());
    line = session->Step({Move(4, 1, 4)});
    line = session->Step({Up(5, 1, 4)});
    EXPECT_EQ(Segments(line, 0), (std::vector<std::pair<int, int>>{{1, 5}, {1, 6}}));
    EXPECT_LT(line["timeLeft"].get<float>(), shown["timeLeft"].get<float>());

    if (panel.closeByPointer) {
        const auto* overlay = session->world().FindObjectOfType<Quillmoor::AdDummyController>();
        ASSERT_NE(overlay, nullptr);
        session->Step({PointerOn(*overlay, panel.closeButton, ScriptEvent::Pointer::Down)});
        session->Step({PointerOn(*overlay, panel.closeButton, ScriptEvent::Pointer::Up)});
    } else {
        session->Step({Click(6, "Button_CLOSE")});
    }
    line = session->Step({Down(7, 1, 5)});
    EXPECT_EQ(line["overlay"][panel.overlayMember], false);
    EXPECT_EQ(line["drag"]["snake"], "orange") << "closed: the board takes presses again";
    line = session->Step({Move(8, 1, 4)});
    line = session->Step({});
    EXPECT_EQ(Segments(line, 0), (std::vector<std::pair<int, int>>{{1, 4}, {1, 5}}));
}

INSTANTIATE_TEST_SUITE_P(
    Overlay, FullScreenPanel,
    ::testing::Values(Panel{"Interstitial",
                            [] { Quillmoor::AdsManager::ShowInterstitial({}, true); },
                            "interstitial", "Dummy Interstitial/Button_CLOSE", true},
                      Panel{"RewardedVideo",
                            [] { Quillmoor::AdsManager::ShowRewardBasedVideo({}); }, "rewarded",
                            "Dummy Rewarded Video/Button_CLOSE", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace TangleHop::Testing
