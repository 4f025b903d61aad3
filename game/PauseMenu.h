// Pausing the game scene. The top bar's "PauseButton", the Escape key (a phone's Back arrives as
// Escape), the app going to the background and its window losing the focus all pause: game time
// stands still (no countdown, no routine waits, no flight), the board skips its frame steps and
// sound is paused. The child "PausePanel" then offers "ResumeButton", "RestartButton" (the same
// level from its start), "PauseHomeButton" (the home screen) and "SettingsButton" (the scene's
// SettingsPanel). Only the player resumes: the focus or the foreground coming back does not.
#pragma once

#include "engine/core/AppState.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace Brisklane {

class SettingsPanel;

class PauseMenu : public Engine::Component {
public:
    static constexpr const char* HOME_SCENE = "Home";

    // Whether the live pause menu of the current scene has paused the game.
    static bool IsGamePaused();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnEvent(const Engine::InputEvent& event) override;

    void Pause();
    void Resume();
    bool paused() const { return paused_; }

private:
    void OnBackButton();
    void Restart();
    void GoHome();
    void OpenSettings();
    void ListenToTheApp();

    static Engine::Handle<PauseMenu> instance_;
    Engine::Handle<Engine::GameObject> panel_;
    Engine::Handle<SettingsPanel> settings_;
    bool paused_ = false;
    int lifecycleListener_ = 0;
    int focusListener_ = 0;
};

}  // namespace Brisklane
