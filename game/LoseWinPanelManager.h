// The two end-of-level panels: the win panel, which loads the next level by itself after a
// delay, and the lose panel with its retry button. Moving on is always a reload of the scene.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

namespace Brisklane {

class LoseWinPanelManager : public Engine::Component {
public:
    Engine::Handle<Engine::GameObject> winPanel;
    Engine::Handle<Engine::GameObject> losePanel;
    Engine::Handle<Engine::Button> retryButton;      // found on the lose panel when not set
    Engine::Handle<Engine::Button> nextLevelButton;  // never searched for
    float autoLoadDelay = 3.0f;
    bool autoLoadNextLevel = true;

    void Start() override;
    void Deserialize(Engine::FieldReader& reader) override;

    void ShowWin();
    void ShowLose();

private:
    void LoadNextLevel();
    void OnRetryClicked();
    Engine::Routine AutoLoadAfterDelay();
    // Replaces every click listener of the button (authored ones too) with `action`.
    static void BindOnly(Engine::Button* button, std::function<void()> action);
};

}  // namespace Brisklane
