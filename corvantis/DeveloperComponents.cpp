/*
 * Binds two component classes to string names in the engine's registry; the strings stand apart
 * from the class names, so renaming a class leaves them unchanged.
 */
#include "corvantis/DeveloperComponents.h"

#include "corvantis/DeveloperModeButton.h"
#include "corvantis/DeveloperSettingsController.h"
#include "engine/core/SceneLoader.h"

namespace Corvantis {

void RegisterDeveloperComponents() {
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<DeveloperModeButton>("DeveloperModeButton");
    ComponentRegistry::Register<DeveloperSettingsController>("DeveloperSettingsController");
}

}  // namespace Corvantis
