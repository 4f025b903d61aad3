// The two end-of-level panels: the win panel, which loads the next level by itself after a
// delay, and the lose panel with its retry button. Moving on is always a reload of the scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace Brisklane {

class LoseWinPanelManager : public Engine::Component {
public:
    Engine::Handle<Engine::GameObject> winPanel;
    Engine::Handle<Engine::GameObject> losePanel;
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
};

}  // namespace Brisklane
