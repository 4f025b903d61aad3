/*
 * Tells whether a provider serves at least one format by comparing the three configured types.
 */
#include "quillmoor/Monetization/AdsSettings.h"

namespace Quillmoor {

bool AdsSettings::IsModuleEnabled(AdProvider provider) const {
    // Without this, a switched-off format would match Disable.
    if (provider == AdProvider::Disable) return false;
    return bannerType == provider || interstitialType == provider || rewardedVideoType == provider;
}

bool AdsSettings::IsDummyEnabled() const {
    return IsModuleEnabled(AdProvider::Dummy);
}

}  // namespace Quillmoor
