// Loading the module's two settings assets: JSON files named Settings/<name>.json in the data
// folder. Every member is optional and keeps its default when missing; an enumeration member
// takes the value's name or its number. A file that cannot be read, is not valid JSON or has
// a member of the wrong type is one error line naming the file and the member, and the asset
// counts as missing. Unknown members are reported as warnings and ignored.
//
//   Settings/MonetizationSettings.json: {"adsSettings": "AdsSettings", "isModuleActive": true,
//       "verboseLogging": false, "debugMode": false, "testDevices": [], "privacyLink": "",
//       "termsOfUseLink": ""}
//   Settings/AdsSettings.json: {"bannerType": "Dummy", ..., "adMobContainer": {...},
//       "dummyContainer": {"bannerPosition": "Bottom"}}
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Assets.h"
#include "quillmoor/Monetization/AdsSettings.h"
#include "quillmoor/Monetization/MonetizationSettings.h"

namespace Quillmoor {

class SettingsAssets {
public:
    // The file of the asset `name`, relative to the data folder.
    static std::string FileOf(const std::string& name);

    // The module settings with the advertising settings asset that their "adsSettings" names
    // (a name, or null for none). An advertising asset that fails to load is reported and left
    // empty; the module settings still load.
    static std::shared_ptr<const MonetizationSettings> LoadMonetizationSettings(
        const Engine::Assets& assets, const std::string& name);
    static std::shared_ptr<const AdsSettings> LoadAdsSettings(const Engine::Assets& assets,
                                                              const std::string& name);

    // From JSON text; `file` names the source in the error line.
    static std::shared_ptr<const AdsSettings> ParseAdsSettings(std::string_view text,
                                                               const std::string& file);
};

}  // namespace Quillmoor
