// The developer settings panel's actions for testers: level stepping, forced win and loss,
// and the advertising manager driven by hand. Every action logs a "[DevSettings] " line first.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"

namespace Corvantis {

class DeveloperSettingsController : public Engine::Component {
public:
    // Level Control Buttons
    Engine::Handle<Engine::Button> nextLevelButton;
    Engine::Handle<Engine::Button> previousLevelButton;
    Engine::Handle<Engine::Button> reloadLevelButton;
    Engine::Handle<Engine::Button> triggerWinButton;
    Engine::Handle<Engine::Button> triggerLoseButton;

    // Visual Theme Control
    Engine::Handle<Engine::Button> previousVisualButton;
    Engine::Handle<Engine::Button> nextVisualButton;
    Engine::Handle<Engine::Text> visualsIndexText;  // authored only; nothing writes it

    // Ad Control Buttons
    Engine::Handle<Engine::Button> showBannerButton;
    Engine::Handle<Engine::Button> hideBannerButton;
    Engine::Handle<Engine::Button> showInterstitialButton;
    Engine::Handle<Engine::Button> requestInterstitialButton;
    Engine::Handle<Engine::Button> showRewardedButton;
    Engine::Handle<Engine::Button> requestRewardedButton;

    // Adds each set button's handler as a click listener, in field order.
    void Start() override;
    // Scene fields: the fields above by name, each an object path.
    void Deserialize(Engine::FieldReader& reader) override;

    void OnNextLevelClicked();
    void OnPreviousLevelClicked();
    void OnReloadLevelClicked();
    void OnTriggerWinClicked();
    void OnTriggerLoseClicked();
    void OnPreviousVisualClicked();
    void OnNextVisualClicked();
    void OnShowBannerClicked();
    void OnHideBannerClicked();
    void OnShowInterstitialClicked();
    void OnRequestInterstitialClicked();
    void OnShowRewardedClicked();
    void OnRequestRewardedClicked();

private:
    // Loads the active scene again, so the board starts afresh on the then current level.
    void ReloadLevel();
    // The advertising manager's answers; they may arrive after this panel's scene is gone, so
    // they touch nothing of it.
    static void OnInterstitialClosed(bool result);
    static void OnRewardedClosed(bool result);
};

}  // namespace Corvantis
