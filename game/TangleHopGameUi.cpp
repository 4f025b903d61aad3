// Interface glue of the board: the event system, the authored labels and indicator, and the
// pointer-over-interface test.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "game/TangleHopGame.h"

namespace Brisklane {

void TangleHopGame::CreateGameUI() {
    // Authored buttons receive clicks only through an event system.
    if (!world().FindObjectOfType<Engine::EventSystem>()) {
        GameObject* events = world().CreateObject("EventSystem");
        events->AddComponent<Engine::EventSystem>();
        events->AddComponent<Engine::StandaloneInputModule>();
    }
    currentLevelText_ = LabelOf(world().Find("CurrentLevelText"));
    UpdateLevelText();
    CreateBoosterButtons();
}

void TangleHopGame::FindCountdownLabel() {
    Engine::Text* label = LabelOf(world().Find("CountBackText"));
    _countBackText = label;
    if (label) _countBackDefaultColor = label->color;
}

void TangleHopGame::FindFrozenIndicator() {
    GameObject* frozen = world().Find("FrozenImage");
    if (!frozen) frozen = FindInactiveByName("FrozenImage");
    _frozenImage = frozen;
    if (frozen) frozen->SetActive(false);
}

bool TangleHopGame::IsPointerOverInterface() {
    return Engine::EventSystem::IsPointerOverUI();
}

Engine::Text* TangleHopGame::LabelOf(GameObject* object) {
    return object ? object->GetComponent<Engine::Text>() : nullptr;
}

}  // namespace Brisklane
