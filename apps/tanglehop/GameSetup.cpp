#include "apps/tanglehop/GameSetup.h"

#include <cstdlib>
#include <filesystem>

#include "apps/tanglehop/AdComponents.h"
#include "corvantis/DeveloperComponents.h"
#include "engine/core/ClockServices.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/platform/Audio.h"
#include "engine/render/Renderers.h"
#include "engine/ui/EventSystem.h"
#include "game/GameComponents.h"
#include "quillmoor/Monetization/MonetizationComponents.h"
#include "quillmoor/Sdk/AdNetworkStandIn.h"
#include "quillmoor/Sdk/ConsentStandIn.h"

namespace TangleHop {

void RegisterAllComponents() {
    Engine::RegisterCoreComponents();
    Engine::RegisterRenderComponents();
    Engine::RegisterUiComponents();
    Engine::RegisterAudioComponents();
    Brisklane::RegisterGameComponents();
    Quillmoor::RegisterMonetizationComponents();
    RegisterAdComponents();
    Corvantis::RegisterDeveloperComponents();
}

std::string DefaultDataDir() {
    // The environment variable takes precedence over the path compiled in, and is looked up on
    // each call.
    if (const char* env = std::getenv("TANGLEHOP_DATA")) return env;
    return TANGLEHOP_DEFAULT_DATA_DIR;
}

std::optional<std::string> MissingSceneError(const AppOptions& options) {
    // A default first scene is not checked here; if it is missing, that shows when it is loaded.
    if (!options.firstSceneGiven) return std::nullopt;
    const std::filesystem::path root = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    const std::filesystem::path file = root / "Scenes" / (options.firstScene + ".json");
    // With an error_code is_regular_file does not throw, so a path that cannot be examined counts
    // as a missing scene. Root "assets" and scene "Menu" give assets/Scenes/Menu.json.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return "option --scene: there is no scene '" + options.firstScene + "' (no file " +
           file.string() + ")";
}

std::optional<std::string> UnusablePrefsError(const AppOptions& options) {
    if (options.prefsFile.empty()) return std::nullopt;
    using Kind = Engine::PrefsFileSystem::Kind;
    const Kind kind = Engine::PrefsFileSystem::Native().KindOf(options.prefsFile);
    // A path with nothing at it passes, so a new preferences file can be named.
    if (kind == Kind::Missing || kind == Kind::Regular) return std::nullopt;
    return "option --prefs: " + options.prefsFile +
           (kind == Kind::Folder ? " is a folder, not a file" : " is not a regular file");
}

Engine::IOneShotTimer& WallClockTimer() {
    // Alive as long as the installed services, which are process-wide too.
    static Engine::WallClockOneShotTimer timer;
    return timer;
}

void ConfigureWorld(Engine::World& world, const std::string& dataDir,
                    const std::string& prefsFile) {
    world.assets.SetRoot(dataDir.empty() ? DefaultDataDir() : dataDir);
    world.prefs.Open(prefsFile.empty() ? UserPrefsFile() : prefsFile);
}

SdkStandIns InstallSdkStandIns(Engine::World& world, bool headless, Engine::IOneShotTimer& timer) {
    return {Quillmoor::Sdk::InstallConsentStandIn(world, headless, timer),
            Quillmoor::Sdk::InstallAdNetworkStandIn(world, timer)};
}

}  // namespace TangleHop
