/*
 * Ties the names used in scene files to C++ code: component names to classes, and action names to
 * CameraSwitcher methods or to a function that loads a scene. The strings are the contract with
 * the scene files: a class can be renamed freely, but changing its string breaks the scenes that
 * use it. RegisterGameComponents is the one entry point and may be called again.
 */
#include "game/GameComponents.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/BoardCameraFit.h"
#include "game/CameraSwitcher.h"
#include "game/HomeScreen.h"
#include "game/InfiniteRotator.h"
#include "game/LoseWinPanelManager.h"
#include "game/PauseMenu.h"
#include "game/SettingsPanel.h"
#include "game/SoundManager.h"
#include "game/TangleHopGame.h"
#include "game/TitleCardSnake.h"

namespace Brisklane {
namespace {

// "LoadScene" with the scene's name as the argument: a button that leads to another screen.
bool LoadSceneAction(Engine::GameObject& target, const nlohmann::json& argument) {
    // The type is checked first because get<std::string>() throws on JSON that is not a string. A
    // number, a null or an empty string is logged and answered with false, and no scene is loaded.
    if (!argument.is_string() || argument.get<std::string>().empty()) {
        Engine::Log::Error("LoadScene on '" + target.name + "' needs a scene name as argument");
        return false;
    }
    target.world().LoadScene(argument.get<std::string>());
    return true;
}

void RegisterSceneActions() {
    using Engine::SceneActions;
    SceneActions::RegisterMethod<CameraSwitcher>("NextGame", &CameraSwitcher::NextGame);
    SceneActions::RegisterMethod<CameraSwitcher>("PreviousGame", &CameraSwitcher::PreviousGame);
    SceneActions::Register("LoadScene", LoadSceneAction);
}

// Scene actions add up under one name, so they are registered once however often the
// components are.
void RegisterSceneActionsOnce() {
    // The initialiser of a function-local static runs on the first call only, so calling
    // RegisterGameComponents again repeats the component registrations but adds no action twice.
    static const bool registered = [] {
        RegisterSceneActions();
        return true;
    }();
    (void)registered;
}

}  // namespace

void RegisterGameComponents() {
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<TangleHopGame>("TangleHopGame");
    ComponentRegistry::Register<LoseWinPanelManager>("LoseWinPanelManager");
    ComponentRegistry::Register<SoundManager>("SoundManager");
    ComponentRegistry::Register<BoardCameraFit>("BoardCameraFit");
    ComponentRegistry::Register<CameraSwitcher>("CameraSwitcher");
    ComponentRegistry::Register<InfiniteRotator>("InfiniteRotator");
    ComponentRegistry::Register<TitleCardSnake>("TitleCardSnake");
    ComponentRegistry::Register<PauseMenu>("PauseMenu");
    ComponentRegistry::Register<HomeScreen>("HomeScreen");
    ComponentRegistry::Register<SettingsPanel>("SettingsPanel");
    RegisterSceneActionsOnce();
}

}  // namespace Brisklane
