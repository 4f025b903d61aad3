/*
 * Turns the settings name from a scene into a loaded asset, then starts the module with it; Awake
 * relies on `settings` having been filled by then.
 */
#include "quillmoor/Monetization/MonetizationInitModule.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/SettingsAssets.h"

namespace Quillmoor {

void MonetizationInitModule::Awake() {
    CreateComponent();
}

void MonetizationInitModule::Deserialize(Engine::FieldReader& reader) {
    std::string name;
    reader.Read("settings", name);
    if (!name.empty()) settings = SettingsAssets::LoadMonetizationSettings(world().assets, name);
}

void MonetizationInitModule::CreateComponent() {
    if (!settings) {
        // Written straight to the engine log, because MonetizationLog stays silent until Init has
        // copied the verbose switch.
        Engine::Log::Error("[Monetization]: MonetizationSettings is not assigned!");
        return;
    }
    // The front goes first, so its switches and settings are in place when the ads manager starts.
    Monetization::Init(settings);
    AdsManager::Init(settings);
}

}  // namespace Quillmoor
