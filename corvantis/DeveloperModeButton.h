// The developer button: sits on a UI button and shows or hides the developer settings panel.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace Corvantis {

class DeveloperModeButton : public Engine::Component {
public:
    // The panel to show and hide; when not authored, a direct child named
    // "DeveloperSettingsPanel" is taken at start.
    Engine::Handle<Engine::GameObject> developerSettingsPanel;

    // Hides the panel and listens to the Button on the same object.
    void Start() override;
    // Scene field: "developerSettingsPanel" (object path).
    void Deserialize(Engine::FieldReader& reader) override;

    // Shows a hidden panel and hides a shown one; nothing without a panel.
    void TogglePanel();
};

}  // namespace Corvantis
