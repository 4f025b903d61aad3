#include "game/PauseMenu.h"

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/platform/Audio.h"
#include "game/SettingsPanel.h"
#include "game/UiLookup.h"

namespace Brisklane {

Engine::Handle<PauseMenu> PauseMenu::instance_;

bool PauseMenu::IsGamePaused() {
    const PauseMenu* menu = instance_.Get();
    return menu && menu->paused_;
}

void PauseMenu::Awake() {
    instance_ = this;
}

void PauseMenu::Start() {
    panel_ = FindDescendant(gameObject(), "PausePanel");
    settings_ = world().FindObjectOfType<SettingsPanel>();
    const Engine::Handle<PauseMenu> self(this);
    auto call = [self](void (PauseMenu::*action)()) {
        return [self, action] {
            if (PauseMenu* menu = self.Get()) (menu->*action)();
        };
    };
    if (Engine::GameObject* button = world().Find("PauseButton"))
        OnClick(button->GetComponent<Engine::Button>(), call(&PauseMenu::Pause));
    if (panel_) {
        OnClick(FindButton(*panel_, "ResumeButton"), call(&PauseMenu::Resume));
        OnClick(FindButton(*panel_, "RestartButton"), call(&PauseMenu::Restart));
        OnClick(FindButton(*panel_, "PauseHomeButton"), call(&PauseMenu::GoHome));
        OnClick(FindButton(*panel_, "SettingsButton"), call(&PauseMenu::OpenSettings));
        panel_->SetActive(false);
    }
    ListenToTheApp();
}

void PauseMenu::ListenToTheApp() {
    const Engine::Handle<PauseMenu> self(this);
    lifecycleListener_ = Engine::AppState::Changed().Add([self](Engine::AppLifecycle state) {
        PauseMenu* menu = self.Get();
        if (!menu) return;
        if (state == Engine::AppLifecycle::Background) {
            menu->Pause();
        } else if (menu->paused_) {
            // The platform resumes sound as the app comes back; the game stays paused.
            Engine::Audio::SetPaused(true);
        }
    });
    focusListener_ = Engine::AppState::FocusChanged().Add([self](bool focused) {
        if (PauseMenu* menu = self.Get(); menu && !focused) menu->Pause();
    });
}

void PauseMenu::OnDestroy() {
    Engine::AppState::Changed().Remove(lifecycleListener_);
    Engine::AppState::FocusChanged().Remove(focusListener_);
    // A scene left while paused (Restart, Home) leaves no stopped clock behind.
    if (paused_) {
        world().time.timeScale = 1.0f;
        Engine::Audio::SetPaused(false);
    }
}

void PauseMenu::OnEvent(const Engine::InputEvent& event) {
    if (event.type == Engine::InputEvent::Type::KeyDown && event.key == Engine::Key::Escape)
        OnBackButton();
}

// Back closes the settings over the pause panel first, then resumes; in play it pauses.
void PauseMenu::OnBackButton() {
    if (!paused_) {
        Pause();
    } else if (SettingsPanel* settings = settings_.Get(); settings && settings->IsOpen()) {
        settings->Close();
    } else {
        Resume();
    }
}

void PauseMenu::Pause() {
    if (panel_) panel_->SetActive(true);
    if (paused_) return;
    paused_ = true;
    // The frame the pause comes in has already been given its step; it is taken back, so that
    // no game time passes from the pause on, whichever component saw the pause first.
    Engine::Time& time = world().time;
    time.time -= time.deltaTime;
    time.deltaTime = 0.0f;
    time.timeScale = 0.0f;
    Engine::Audio::SetPaused(true);
}

void PauseMenu::Resume() {
    if (!paused_) return;
    paused_ = false;
    if (panel_) panel_->SetActive(false);
    if (SettingsPanel* settings = settings_.Get()) settings->Close();
    world().time.timeScale = 1.0f;
    Engine::Audio::SetPaused(Engine::AppState::Current() == Engine::AppLifecycle::Background);
}

void PauseMenu::Restart() {
    world().LoadScene(world().activeSceneName());
}

void PauseMenu::GoHome() {
    world().LoadScene(HOME_SCENE);
}

void PauseMenu::OpenSettings() {
    if (SettingsPanel* settings = settings_.Get()) settings->Open();
}

}  // namespace Brisklane
