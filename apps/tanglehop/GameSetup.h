// What every way of running the game shares: component registration and default paths.
#pragma once

#include <optional>
#include <string>

#include "apps/tanglehop/AppOptions.h"

namespace Engine {
class World;
}

namespace TangleHop {

void RegisterAllComponents();
// The assets folder used when --data is not given.
std::string DefaultDataDir();
// The error for --scene NAME when the assets folder has no scene file of that name; none when
// it has one or --scene was not given.
std::optional<std::string> MissingSceneError(const AppOptions& options);
// Points the world at its assets and preferences file.
void ConfigureWorld(Engine::World& world, const std::string& dataDir, const std::string& prefsFile);
// Installs the stand-ins of the outside SDKs (the consent SDK) for a configured world; without a
// window (`headless`) they answer their forms from their settings.
void InstallSdkStandIns(Engine::World& world, bool headless);

}  // namespace TangleHop
