// The module's bootstrap, on an object of the first scene: when the scene loads it copies the
// settings into the front and starts the ads manager. Keeps no state of its own.
//
//   {"type": "MonetizationInitModule", "settings": "MonetizationSettings"}
//
// `settings` names the asset Settings/<name>.json of the data folder (SettingsAssets.h).
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "quillmoor/Monetization/MonetizationSettings.h"

namespace Quillmoor {

class MonetizationInitModule : public Engine::Component {
public:
    // Empty when the scene names none or the asset could not be loaded.
    std::shared_ptr<const MonetizationSettings> settings;

    void Awake() override;
    void Deserialize(Engine::FieldReader& reader) override;

    // Starts the module with `settings`; without them logs an error and leaves it inactive.
    void CreateComponent();
};

}  // namespace Quillmoor
