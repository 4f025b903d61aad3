/*
 * Toggles a panel from clicks on a Button that shares its object. Start settles which panel is
 * meant, hides it and subscribes to the button. Each later click passes through a weak handle to
 * TogglePanel, which flips the panel's own active flag.
 */
#include "corvantis/DeveloperModeButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

namespace Corvantis {
namespace {

constexpr const char* PANEL_NAME = "DeveloperSettingsPanel";

// Looks one level down only and takes the first match in child order; a deeper object of that name
// is not found.
Engine::GameObject* DirectChild(const Engine::GameObject& parent, const char* name) {
    for (Engine::GameObject* child : parent.children()) {
        if (child->name == name) return child;
    }
    return nullptr;
}

}  // namespace

void DeveloperModeButton::Deserialize(Engine::FieldReader& reader) {
    reader.Read("developerSettingsPanel", developerSettingsPanel);
}

void DeveloperModeButton::Start() {
    // An authored panel wins; the search by name runs only while the handle is empty.
    if (!developerSettingsPanel) developerSettingsPanel = DirectChild(gameObject(), PANEL_NAME);
    // Done before the button check, so the panel starts hidden even when there is no Button to
    // open it.
    if (developerSettingsPanel) developerSettingsPanel->SetActive(false);
    Engine::Button* button = gameObject().GetComponent<Engine::Button>();
    if (!button) {
        Engine::Log::Warning("Scene '" + world().activeSceneName() + "': DeveloperModeButton on '" +
                             gameObject().name + "' needs a Button on the same object");
        return;
    }
    // A weak handle: the button may outlive this component.
    const Engine::Handle<DeveloperModeButton> self(this);
    button->onClick.AddListener([self] {
        if (DeveloperModeButton* developerButton = self.Get()) developerButton->TogglePanel();
    });
}

void DeveloperModeButton::TogglePanel() {
    // The handle is resolved afresh on each click, so a panel destroyed since Start makes the
    // click do nothing.
    if (Engine::GameObject* panel = developerSettingsPanel.Get())
        panel->SetActive(!panel->activeSelf());
}

}  // namespace Corvantis
