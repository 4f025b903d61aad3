// The game in a web page: the canvas and its WebGL 2 context, OpenAL sound, the preferences on
// IndexedDB, and the frame loop on the browser's animation frames. The page may read the game's
// state through the exported functions below (for its tests); nothing there changes the game.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/tanglehop/GameSetup.h"
#include "apps/tanglehop/MonetizationTrace.h"
#include "apps/tanglehop/NetworkAdPause.h"
#include "apps/tanglehop/ScreenTrace.h"
#include "engine/core/AppState.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Audio.h"
#include "engine/platform/WebApp.h"
#include "engine/platform/WebAudio.h"
#include "engine/platform/WebStorage.h"
#include "engine/ui/UiLayout.h"
#include "game/LevelManager.h"

namespace TangleHop {
namespace {

constexpr const char* CANVAS = "#canvas";
constexpr const char* FIRST_SCENE = "Boot";
constexpr int STORAGE_POLL_MS = 10;

// Everything of the page's game; it lives as long as the page.
struct WebGame {
    Engine::WebApp app;
    Engine::World world;
    std::unique_ptr<MonetizationTrace> monetization;
    std::unique_ptr<NetworkAdPause> adPause;
    int frames = 0;
    std::string state;  // the last answer of tanglehop_state, kept for the caller to read
};

WebGame* game = nullptr;

EM_JS(void, ShowStartError, (const char* text), {
    if (Module.showError) Module.showError(UTF8ToString(text));
});

void Fail(const std::string& problem) {
    Engine::Log::Error("tanglehop: " + problem);
    ShowStartError(problem.c_str());
}

// The first frame starts once the saved preferences are loaded.
void StartWhenStorageLoaded(void*) {
    if (!Engine::WebStorage::Loaded()) {
        emscripten_async_call(&StartWhenStorageLoaded, nullptr, STORAGE_POLL_MS);
        return;
    }
    Engine::World& world = game->world;
    // Effects vary from run to run, as on the desktop.
    world.random.Seed(static_cast<uint64_t>(emscripten_get_now() * 1000.0));
    game->app.UpdateScreenSize(world);
    ConfigureWorld(world, "", "");
    const SdkStandIns sdks = InstallSdkStandIns(world, false, WallClockTimer());
    game->adPause = std::make_unique<NetworkAdPause>(sdks.adNetwork);
    game->app.SetGameStep([](float step) { return game->adPause->GameStep(step); });
    game->monetization = std::make_unique<MonetizationTrace>();
    if (!world.LoadSceneNow(FIRST_SCENE)) {
        Fail(std::string("the first scene '") + FIRST_SCENE + "' could not be loaded");
        return;
    }
    game->app.Run(world, [] { ++game->frames; });
}

nlohmann::json DescribeHoles() {
    nlohmann::json holes = nlohmann::json::array();
    if (const Brisklane::LevelData* level = Brisklane::LevelManager::GetCurrentLevel()) {
        for (const Brisklane::LevelHole& hole : level->holes)
            holes.push_back(
                {{"colorKey", hole.colorKey}, {"position", {hole.position.x, hole.position.y}}});
    }
    return holes;
}

// A screen point (pixels from the bottom-left) in CSS pixels from the canvas's top-left.
Engine::Vec2 ScreenToCanvas(Engine::Vec2 screen) {
    const Engine::Vec2 css = game->app.cssSize();
    const Engine::Vec2 drawable = game->app.drawableSize();
    const float toCss = css.x / std::max(drawable.x, 1.0f);
    return {screen.x * toCss, (drawable.y - screen.y) * toCss};
}

const char* PointAnswer(Engine::Vec2 point) {
    game->state = nlohmann::json::array({point.x, point.y}).dump();
    return game->state.c_str();
}

}  // namespace
}  // namespace TangleHop

// The page's read-only view of the game: the headless trace's members for the frame last drawn
// (the board with its snakes, drag and boosters, the panels, the overlay, the ads manager), the
// current level's holes, the stored level, and the page's own members under `page`: `frames`
// drawn, `hidden` (the tab is hidden and the game paused), `screen` (the drawing buffer's size)
// and `saveFlushed` (every save is in IndexedDB). Returns JSON text that stays valid until the next
// call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tanglehop_state() {
    using namespace TangleHop;
    if (!game) return "{}";
    Engine::World& world = game->world;
    nlohmann::json line = Engine::JsonDocument([&](Engine::JsonWriter& out) {
        out.Member("scene", world.activeSceneName());
        DescribeScreen(world, out);
        if (game->monetization) game->monetization->Describe(out);
    });
    line["holes"] = DescribeHoles();
    line["storedLevel"] = world.prefs.GetInt("TangleHop_CurrentLevel", 0);
    line["app"] = Engine::AppLifecycleName(Engine::AppState::Current());
    line["page"] = {
        {"frames", game->frames},
        {"hidden", game->app.paused()},
        {"screen", {{"width", world.screen.width}, {"height", world.screen.height}}},
        {"saveFlushed", Engine::WebStorage::Flushed()},
    };
    game->state = line.dump();
    return game->state.c_str();
}

// Where a board cell's centre is on the page: CSS pixels from the canvas's top-left corner, as
// JSON "[x, y]".
extern "C" EMSCRIPTEN_KEEPALIVE const char* tanglehop_cell_point(int x, int y) {
    using namespace TangleHop;
    if (!game) return "null";
    return PointAnswer(ScreenToCanvas(CellToScreen(game->world, {x, y})));
}

// The same for the centre of the first active interface element of that name; "null" when
// there is none on screen.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tanglehop_element_point(const char* name) {
    using namespace TangleHop;
    const Engine::GameObject* object = game ? game->world.Find(name) : nullptr;
    if (!object) return "null";
    Engine::UiLayout layout;
    layout.Build(game->world);
    for (size_t c = 0; c < layout.count(); ++c) {
        const Engine::CanvasLayout& canvas = layout.canvases()[c];
        for (const Engine::UiElement& element : canvas.elements) {
            if (&element.graphic->gameObject() == object)
                return PointAnswer(ScreenToCanvas(canvas.ToScreen(element.rect.center())));
        }
    }
    return "null";
}

int main() {
    using namespace TangleHop;
    RegisterAllComponents();
    Engine::WebStorage::Start();
    game = new WebGame;  // lives as long as the page: the browser runs its frames after main
    std::string error;
    if (!game->app.Open(CANVAS, &error)) {
        Fail("the game cannot start: " + error);
        return 1;
    }
    Engine::Audio::SetBackend(std::make_unique<Engine::WebAudioBackend>());
    StartWhenStorageLoaded(nullptr);
    return 0;
}
