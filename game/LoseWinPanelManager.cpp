#include "game/LoseWinPanelManager.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Brisklane {
namespace {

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
    if (!button) return;
    button->onClick.RemoveAllListenersIncludingPersistent();
    button->onClick.AddListener(std::move(action));
}

void LoseWinPanelManager::ShowWin() {
    if (!winPanel) return;
    winPanel->SetActive(true);
    if (autoLoadNextLevel) StartRoutine(AutoLoadAfterDelay());
}

void LoseWinPanelManager::ShowLose() {
    if (losePanel) losePanel->SetActive(true);
}

Engine::Routine LoseWinPanelManager::AutoLoadAfterDelay() {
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
