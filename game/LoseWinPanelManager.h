// The two end-of-level panels: the win panel, which loads the next level by itself after a
// delay, and the lose panel with its retry button. Moving on is always a reload of the scene.
// Winning the last level shows the ending instead: "All levels cleared" on the win panel, no
// automatic load, and its "EndingHomeButton" leading to the home screen.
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
    // The win panel shows the ending (the last level was won).
    bool endingShown() const { return endingShown_; }

    static constexpr const char* ENDING_MESSAGE = "All levels cleared";
    static constexpr const char* ENDING_SUBTITLE = "You have played every level";
    static constexpr const char* HOME_SCENE = "Home";

private:
    void LoadNextLevel();
    void OnRetryClicked();
    Engine::Routine AutoLoadAfterDelay();
    // The board plays the level stored when the scene started; a win of the last one ends.
    bool IsLastLevelWon() const;
    void ShowEnding();

    int levelAtStart_ = 0;
    bool endingShown_ = false;
    // Replaces every click listener of the button (authored ones too) with `action`.
    static void BindOnly(Engine::Button* button, std::function<void()> action);
};

}  // namespace Brisklane
