// What every way of running the game shares: component registration and default paths.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "apps/tanglehop/AppOptions.h"

namespace Engine {
class IOneShotTimer;
class World;
}  // namespace Engine

namespace Quillmoor::Sdk {
class AdNetworkStandIn;
class ConsentStandIn;
}  // namespace Quillmoor::Sdk

namespace TangleHop {

void RegisterAllComponents();
// The assets folder used when --data is not given.
std::string DefaultDataDir();
// The error for --scene NAME when the assets folder has no scene file of that name; none when
// it has one or --scene was not given.
std::optional<std::string> MissingSceneError(const AppOptions& options);
// The problem with --prefs when something other than a regular file is at its path (a folder,
// say), which the store would refuse to touch.
std::optional<std::string> UnusablePrefsError(const AppOptions& options);
// The player's preferences file on this platform (SdlUserFiles.cpp, WebUserFiles.cpp).
std::string UserPrefsFile();
// Where the renderer keeps its linked programs between runs: the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache) on the desktop; none in the browser, whose GL has no
// program binaries. Empty for none.
std::string UserProgramCacheFile();
// Points the world at its assets and preferences file (the player's when `prefsFile` is empty).
void ConfigureWorld(Engine::World& world, const std::string& dataDir, const std::string& prefsFile);
struct SdkStandIns {
    std::shared_ptr<Quillmoor::Sdk::ConsentStandIn> consent;
    std::shared_ptr<Quillmoor::Sdk::AdNetworkStandIn> adNetwork;
};
// Installs the stand-ins of the outside SDKs (the consent SDK, the advertising SDK) for a
// configured world; without a window (`headless`) the consent stand-in answers its form from its
// settings. `timer` delivers their callbacks and must outlive them.
SdkStandIns InstallSdkStandIns(Engine::World& world, bool headless, Engine::IOneShotTimer& timer);
// The windowed game's timer for the stand-ins: one wall-clock worker for the whole process.
Engine::IOneShotTimer& WallClockTimer();

}  // namespace TangleHop
