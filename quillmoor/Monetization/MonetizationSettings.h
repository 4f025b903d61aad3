// The module-wide settings asset: the switches copied into the front (Monetization.h), the
// test devices, the host's links, and the advertising settings it names. Loaded from
// Settings/<name>.json (SettingsAssets.h); nothing in the module changes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quillmoor/Monetization/AdsSettings.h"

namespace Quillmoor {

class MonetizationSettings {
public:
    // The advertising settings; empty when the asset names none or it could not be loaded.
    const std::shared_ptr<const Quillmoor::AdsSettings>& AdsSettings() const { return adsSettings; }
    bool IsModuleActive() const { return isModuleActive; }
    bool VerboseLogging() const { return verboseLogging; }
    bool DebugMode() const { return debugMode; }
    // Devices that the ad network and, in consent debug mode, the consent step treat as test
    // devices.
    const std::vector<std::string>& TestDevices() const { return testDevices; }
    // Addresses for the host application's screens; the module does not read them.
    const std::string& PrivacyLink() const { return privacyLink; }
    const std::string& TermsOfUseLink() const { return termsOfUseLink; }

private:
    friend class SettingsParser;

    std::shared_ptr<const Quillmoor::AdsSettings> adsSettings;
    bool isModuleActive = true;
    bool verboseLogging = false;
    bool debugMode = false;
    std::vector<std::string> testDevices;
    std::string privacyLink;
    std::string termsOfUseLink;
};

}  // namespace Quillmoor
