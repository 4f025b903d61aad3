/*
 * Hides both end panels at start, ties their buttons to scene loads and shows one panel when told
 * of a win or a loss. A win either starts a delayed reload or, if the level noted at start was the
 * last, turns the win panel into the ending. Nothing here changes the stored level index: retry
 * and next both reload the active scene, so which level follows depends on the index stored by
 * then.
 */
#include "game/LoseWinPanelManager.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "game/LevelManager.h"
#include "game/UiLookup.h"

namespace Brisklane {
namespace {

// Looks one level down only, unlike FindDescendant; null when no child has the name.
Engine::GameObject* DirectChild(Engine::GameObject& parent, const char* name) {
    for (Engine::GameObject* child : parent.children()) {
        if (child->name == name) return child;
    }
    return nullptr;
}

}  // namespace

void LoseWinPanelManager::Deserialize(Engine::FieldReader& reader) {
    reader.Read("winPanel", winPanel);
    reader.Read("losePanel", losePanel);
    reader.ReadComponent("retryButton", retryButton);
    reader.ReadComponent("nextLevelButton", nextLevelButton);
    reader.Read("autoLoadDelay", autoLoadDelay);
    reader.Read("autoLoadNextLevel", autoLoadNextLevel);
}

void LoseWinPanelManager::Start() {
    // Noted now because the stored index may have moved on by the time the win is shown, and the
    // ending must be judged by the level that was played.
    levelAtStart_ = LevelManager::CurrentLevelIndex();
    // A panel set in the scene data takes precedence; the name is tried only when none was set.
    if (!winPanel) winPanel = DirectChild(gameObject(), "WinPanel");
    if (!losePanel) losePanel = DirectChild(gameObject(), "LosePanel");
    // Searched while the panel is still shown, so only its active buttons count.
    if (!retryButton && losePanel)
        retryButton = losePanel->GetComponentInChildren<Engine::Button>();
    if (winPanel) winPanel->SetActive(false);
    if (losePanel) losePanel->SetActive(false);
    // The listeners hold a weak handle: a button may outlive this component.
    const Engine::Handle<LoseWinPanelManager> self(this);
    BindOnly(retryButton.Get(), [self] {
        if (LoseWinPanelManager* manager = self.Get()) manager->OnRetryClicked();
    });
    BindOnly(nextLevelButton.Get(), [self] {
        if (LoseWinPanelManager* manager = self.Get()) manager->LoadNextLevel();
    });
}

void LoseWinPanelManager::BindOnly(Engine::Button* button, std::function<void()> action) {
    // A missing button is no error, so callers pass the result of a lookup unchecked.
    if (!button) return;
    button->onClick.RemoveAllListenersIncludingPersistent();
    button->onClick.AddListener(std::move(action));
}

void LoseWinPanelManager::ShowWin() {
    if (!winPanel) return;
    winPanel->SetActive(true);
    if (IsLastLevelWon()) {
        // Returning here keeps the automatic load from starting, so the ending stays up until the
        // player leaves it.
        ShowEnding();
        return;
    }
    if (autoLoadNextLevel) StartRoutine(AutoLoadAfterDelay());
}

bool LoseWinPanelManager::IsLastLevelWon() const {
    const int count = LevelManager::LevelCount();
    // With five levels only a start index of 4 counts. The count check keeps an empty catalogue,
    // where count - 1 is -1, from matching a stored index of -1.
    return count > 0 && levelAtStart_ == count - 1;
}

// Nothing comes after the last level: the panel says so and offers the way home instead of
// loading the same level again.
void LoseWinPanelManager::ShowEnding() {
    endingShown_ = true;
    Engine::GameObject& panel = *winPanel;
    if (Engine::GameObject* message = FindDescendant(panel, "Message")) {
        if (auto* text = message->GetComponent<Engine::Text>()) text->text = ENDING_MESSAGE;
    }
    if (Engine::GameObject* subtitle = FindDescendant(panel, "Subtitle")) {
        if (auto* text = subtitle->GetComponent<Engine::Text>()) text->text = ENDING_SUBTITLE;
    }
    if (Engine::GameObject* next = FindDescendant(panel, "NextButton")) next->SetActive(false);
    Engine::GameObject* home = FindDescendant(panel, "EndingHomeButton");
    if (!home) return;
    home->SetActive(true);
    Engine::Button* button = home->GetComponent<Engine::Button>();
    const Engine::Handle<LoseWinPanelManager> self(this);
    BindOnly(button, [self] {
        if (LoseWinPanelManager* manager = self.Get()) manager->world().LoadScene(HOME_SCENE);
    });
}

void LoseWinPanelManager::ShowLose() {
    if (losePanel) losePanel->SetActive(true);
}

Engine::Routine LoseWinPanelManager::AutoLoadAfterDelay() {
    // The wait runs on game time, so a pause holds the automatic load back as well.
    co_await Engine::WaitSeconds{autoLoadDelay};
    LoadNextLevel();
}

void LoseWinPanelManager::LoadNextLevel() {
    world().LoadScene(world().activeSceneName());
}

void LoseWinPanelManager::OnRetryClicked() {
    world().LoadScene(world().activeSceneName());
}

}  // namespace Brisklane
