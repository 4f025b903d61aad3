/*
 * Turns clicks on the developer panel's buttons into calls on the level manager, the win and lose
 * panels and the advertising manager. Start pairs the button handles with member functions in one
 * table and subscribes them in a loop. Level steps change the current level first and then load
 * the active scene again. Showing an interstitial or rewarded ad hands over a static callback,
 * which logs the result and requests the next ad of that kind. The class keeps no state of its own
 * beyond the handles.
 */
#include "corvantis/DeveloperSettingsController.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "game/LevelManager.h"
#include "game/LoseWinPanelManager.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"

namespace Corvantis {
namespace {

using Brisklane::LevelManager;
using Quillmoor::AdsManager;

void DevLog(const std::string& action) {
    Engine::Log::Info("[DevSettings] " + action);
}

// Returns string literals, so the pointer stays valid for good; callers join it to a std::string,
// as two C strings cannot be added.
const char* TrueOrFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void DeveloperSettingsController::Deserialize(Engine::FieldReader& reader) {
    reader.ReadComponent("nextLevelButton", nextLevelButton);
    reader.ReadComponent("previousLevelButton", previousLevelButton);
    reader.ReadComponent("reloadLevelButton", reloadLevelButton);
    reader.ReadComponent("triggerWinButton", triggerWinButton);
    reader.ReadComponent("triggerLoseButton", triggerLoseButton);
    reader.ReadComponent("previousVisualButton", previousVisualButton);
    reader.ReadComponent("nextVisualButton", nextVisualButton);
    reader.ReadComponent("visualsIndexText", visualsIndexText);
    reader.ReadComponent("showBannerButton", showBannerButton);
    reader.ReadComponent("hideBannerButton", hideBannerButton);
    reader.ReadComponent("showInterstitialButton", showInterstitialButton);
    reader.ReadComponent("requestInterstitialButton", requestInterstitialButton);
    reader.ReadComponent("showRewardedButton", showRewardedButton);
    reader.ReadComponent("requestRewardedButton", requestRewardedButton);
}

// The handles are read once, here: a button assigned after Start gets no listener. A second call
// would add every listener again, and one click would then run its handler twice.
void DeveloperSettingsController::Start() {
    using Handler = void (DeveloperSettingsController::*)();
    // A new button needs a row here as well as its field and its Deserialize line; without the row
    // its clicks go unheard.
    const struct {
        // Refers to the member handle instead of copying it, which holds because the table lives
        // no longer than this call.
        const Engine::Handle<Engine::Button>& button;
        Handler handler;
    } bindings[] = {
        {nextLevelButton, &DeveloperSettingsController::OnNextLevelClicked},
        {previousLevelButton, &DeveloperSettingsController::OnPreviousLevelClicked},
        {reloadLevelButton, &DeveloperSettingsController::OnReloadLevelClicked},
        {triggerWinButton, &DeveloperSettingsController::OnTriggerWinClicked},
        {triggerLoseButton, &DeveloperSettingsController::OnTriggerLoseClicked},
        {previousVisualButton, &DeveloperSettingsController::OnPreviousVisualClicked},
        {nextVisualButton, &DeveloperSettingsController::OnNextVisualClicked},
        {showBannerButton, &DeveloperSettingsController::OnShowBannerClicked},
        {hideBannerButton, &DeveloperSettingsController::OnHideBannerClicked},
        {showInterstitialButton, &DeveloperSettingsController::OnShowInterstitialClicked},
        {requestInterstitialButton, &DeveloperSettingsController::OnRequestInterstitialClicked},
        {showRewardedButton, &DeveloperSettingsController::OnShowRewardedClicked},
        {requestRewardedButton, &DeveloperSettingsController::OnRequestRewardedClicked},
    };
    // Weak handles: a button may outlive this component.
    const Engine::Handle<DeveloperSettingsController> self(this);
    for (const auto& binding : bindings) {
        Engine::Button* button = binding.button.Get();
        // A button the scene leaves out is skipped without a warning, so a panel may carry just
        // some of the controls.
        if (!button) continue;
        // The handler is captured by value because the table is gone by the time a click arrives;
        // capturing `binding` by reference would dangle.
        button->onClick.AddListener([self, handler = binding.handler] {
            if (DeveloperSettingsController* controller = self.Get()) (controller->*handler)();
        });
    }
}

void DeveloperSettingsController::ReloadLevel() {
    // Reloading goes by the active scene's name, so stepping between levels never switches to
    // another scene; only the level manager's current level differs.
    world().LoadScene(world().activeSceneName());
}

void DeveloperSettingsController::OnNextLevelClicked() {
    DevLog("Next Level");
    // With no next level the click ends here: its log line stands, but neither the level nor the
    // scene changes.
    if (!LevelManager::HasNextLevel()) return;
    // The level has to change before the reload, since the reloaded scene starts on whichever
    // level is then current.
    LevelManager::AdvanceLevel();
    ReloadLevel();
}

void DeveloperSettingsController::OnPreviousLevelClicked() {
    DevLog("Previous Level");
    // Index 0 is the floor: at 0 the click stops after its log line, at 1 it steps back and
    // reloads.
    if (LevelManager::CurrentLevelIndex() <= 0) return;
    LevelManager::GoToPreviousLevel();
    ReloadLevel();
}

void DeveloperSettingsController::OnReloadLevelClicked() {
    DevLog("Reload Level");
    ReloadLevel();
}

void DeveloperSettingsController::OnTriggerWinClicked() {
    DevLog("Trigger Win");
    // Advances whether or not the scene has a panel manager, and before the win panel is shown, so
    // code run by ShowWin already finds the level moved on. Unlike the next level button, this
    // does not reload the scene.
    LevelManager::AdvanceLevel();
    if (auto* panels = world().FindObjectOfType<Brisklane::LoseWinPanelManager>())
        panels->ShowWin();
}

void DeveloperSettingsController::OnTriggerLoseClicked() {
    DevLog("Trigger Lose");
    // A forced loss leaves the current level as it is; without a panel manager in the scene only
    // the log line results.
    if (auto* panels = world().FindObjectOfType<Brisklane::LoseWinPanelManager>())
        panels->ShowLose();
}

// Both visual buttons only write a log line; no theme is looked up or changed.
void DeveloperSettingsController::OnPreviousVisualClicked() {
    DevLog("Previous Visual - no VisualThemeManager found.");
}

void DeveloperSettingsController::OnNextVisualClicked() {
    DevLog("Next Visual - no VisualThemeManager found.");
}

void DeveloperSettingsController::OnShowBannerClicked() {
    DevLog("Show Banner");
    AdsManager::ShowBanner();
}

void DeveloperSettingsController::OnHideBannerClicked() {
    DevLog("Hide Banner");
    AdsManager::HideBanner();
}

void DeveloperSettingsController::OnShowInterstitialClicked() {
    DevLog("Show Interstitial");
    // Testers ask for an interstitial now, whatever the pacing and extra conditions say.
    AdsManager::ShowInterstitial(&DeveloperSettingsController::OnInterstitialClosed, true);
}

void DeveloperSettingsController::OnRequestInterstitialClicked() {
    DevLog("Request Interstitial");
    AdsManager::RequestInterstitial();
}

void DeveloperSettingsController::OnShowRewardedClicked() {
    DevLog("Show Rewarded");
    AdsManager::ShowRewardBasedVideo(&DeveloperSettingsController::OnRewardedClosed, true);
}

void DeveloperSettingsController::OnRequestRewardedClicked() {
    DevLog("Request Rewarded");
    AdsManager::RequestRewardBasedVideo();
}

// Being static, it needs no live controller and can be passed as a plain function pointer.
void DeveloperSettingsController::OnInterstitialClosed(bool result) {
    DevLog(std::string("Interstitial closed. Success: ") + TrueOrFalse(result));
    // Requested whatever the result was, so a failed show is also followed by a new request.
    AdsManager::RequestInterstitial();
}

void DeveloperSettingsController::OnRewardedClosed(bool result) {
    DevLog(std::string("Rewarded closed. Rewarded: ") + TrueOrFalse(result));
    // The next rewarded ad is requested even when `result` is false and no reward was earned.
    AdsManager::RequestRewardBasedVideo();
}

}  // namespace Corvantis
