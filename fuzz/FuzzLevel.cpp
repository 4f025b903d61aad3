// The level reader on any bytes, and every level it accepts set up on a board and played for
// a few frames of presses and drags across the screen.
#include "FuzzSupport.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "game/GameComponents.h"
#include "game/LevelData.h"
#include "game/LevelManager.h"

namespace {

constexpr const char* BOARD_SCENE = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6.2, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1}]},
  {"name": "Board", "components": [{"type": "TangleHopGame"}]}]})";
constexpr int FRAMES = 12;
constexpr float DT = 1.0f / 30.0f;

void PlayOnABoard(const std::string& text, const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Fuzz::ScratchFolder();
    Fuzz::WriteFile(folder / "Levels/Level_1.json", text);
    Engine::World world;
    world.screen = {540, 960};
    world.assets.SetRoot(folder);
    Brisklane::LevelManager::ForceReload();
    if (!world.LoadSceneNow("Board")) std::abort();
    // Presses and drags wander over the screen, steered by the input's bytes.
    float x = 270.0f, y = 480.0f;
    for (int frame = 0; frame < FRAMES; ++frame) {
        const uint8_t byte = size ? data[static_cast<size_t>(frame) % size] : 0;
        x = static_cast<float>((static_cast<int>(x) + byte * 7) % 540);
        y = static_cast<float>((static_cast<int>(y) + byte * 13) % 960);
        world.input.BeginFrame();
        if (frame % 4 == 0) world.input.PointerDown({x, y});
        world.input.PointerMove({x, y});
        if (frame % 4 == 3) world.input.PointerUp({x, y});
        world.Step(DT);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::RegisterCoreComponents();
    Brisklane::RegisterGameComponents();
    Fuzz::WriteFile(Fuzz::ScratchFolder() / "Scenes/Board.json", BOARD_SCENE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = Fuzz::Text(data, size);
    std::string error;
    std::vector<std::string> warnings;
    if (!Brisklane::ParseLevel(text, &error, &warnings)) {
        if (error.empty()) std::abort();  // a refused file always says why
        return 0;
    }
    PlayOnABoard(text, data, size);
    return 0;
}
