#include "apps/tanglehop/GameSetup.h"

#include <SDL.h>

#include <cstdlib>

#include "corvantis/DeveloperComponents.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/platform/Audio.h"
#include "engine/render/Renderers.h"
#include "engine/ui/EventSystem.h"
#include "game/GameComponents.h"
#include "quillmoor/Monetization/MonetizationComponents.h"

namespace TangleHop {

void RegisterAllComponents() {
    Engine::RegisterCoreComponents();
    Engine::RegisterRenderComponents();
    Engine::RegisterUiComponents();
    Engine::RegisterAudioComponents();
    Brisklane::RegisterGameComponents();
    Quillmoor::RegisterMonetizationComponents();
    Corvantis::RegisterDeveloperComponents();
}

std::string DefaultDataDir() {
    if (const char* env = std::getenv("TANGLEHOP_DATA")) return env;
    return TANGLEHOP_DEFAULT_DATA_DIR;
}

namespace {

std::string UserPrefsFile() {
    char* dir = SDL_GetPrefPath("Brisklane", "TangleHop");
    if (!dir) return "tanglehop-prefs.json";
    std::string path = std::string(dir) + "prefs.json";
    SDL_free(dir);
    return path;
}

}  // namespace

void ConfigureWorld(Engine::World& world, const std::string& dataDir,
                    const std::string& prefsFile) {
    world.assets.SetRoot(dataDir.empty() ? DefaultDataDir() : dataDir);
    world.prefs.Open(prefsFile.empty() ? UserPrefsFile() : prefsFile);
}

}  // namespace TangleHop
