// The advertising settings asset: the provider of each format, interstitial pacing, the
// loading pause, the consent step and the two provider configurations. Loaded from
// Settings/<name>.json (SettingsAssets.h); nothing in the module changes it.
#pragma once

#include <string>

#include "quillmoor/Monetization/AdDummyContainer.h"
#include "quillmoor/Monetization/AdMobContainer.h"
#include "quillmoor/Monetization/Enums.h"

namespace Quillmoor {

class AdsSettings {
public:
    AdProvider BannerType() const { return bannerType; }
    AdProvider InterstitialType() const { return interstitialType; }
    AdProvider RewardedVideoType() const { return rewardedVideoType; }
    // Load the first advertisements once the providers are initialised.
    bool LoadAdsOnStart() const { return loadAdsOnStart; }

    // Interstitial timing, in seconds of the unscaled clock.
    // The lock after start on the very first launch, and on later launches.
    float InterstitialFirstStartDelay() const { return interstitialFirstStartDelay; }
    float InterstitialStartDelay() const { return interstitialStartDelay; }
    // The lock after a full-screen advertisement was displayed or closed; the auto-show period.
    float InterstitialShowingDelay() const { return interstitialShowingDelay; }
    bool AutoShowInterstitial() const { return autoShowInterstitial; }

    // Loading screen: the pause (frame time) before a full-screen advertisement is shown;
    // 0 or less shows it at once. The message is logged during the pause.
    float LoadingAdDuration() const { return loadingAdDuration; }
    const std::string& LoadingMessage() const { return loadingMessage; }

    // UMP (GDPR): the consent step before the providers start.
    bool IsUMPEnabled() const { return isUMPEnabled; }
    bool UMPTagForUnderAgeOfConsent() const { return umpTagForUnderAgeOfConsent; }
    // Send the debug geography and the test devices with the consent request.
    bool UMPDebugMode() const { return umpDebugMode; }
    DebugGeography UMPDebugGeography() const { return umpDebugGeography; }

    // IDFA: the tracking prompt of platforms that have one; nothing reads these here.
    bool IsIDFAEnabled() const { return isIDFAEnabled; }
    const std::string& TrackingDescription() const { return trackingDescription; }

    const Quillmoor::AdMobContainer& AdMobContainer() const { return adMobContainer; }
    const AdDummyContainer& DummyContainer() const { return dummyContainer; }

    // Whether any format is served by `provider`; never for Disable.
    bool IsModuleEnabled(AdProvider provider) const;
    // Whether any format is served by the test provider.
    bool IsDummyEnabled() const;

private:
    friend class SettingsParser;

    AdProvider bannerType = AdProvider::Dummy;
    AdProvider interstitialType = AdProvider::Dummy;
    AdProvider rewardedVideoType = AdProvider::Dummy;
    bool loadAdsOnStart = true;
    float interstitialFirstStartDelay = 40.0f;
    float interstitialStartDelay = 40.0f;
    float interstitialShowingDelay = 30.0f;
    bool autoShowInterstitial = false;
    float loadingAdDuration = 0.0f;
    std::string loadingMessage = "Ad is loading..";
    bool isUMPEnabled = true;
    bool umpTagForUnderAgeOfConsent = false;
    bool umpDebugMode = false;
    DebugGeography umpDebugGeography = DebugGeography::Disabled;
    bool isIDFAEnabled = false;
    std::string trackingDescription = "Your data will be used to deliver personalized ads to you.";
    Quillmoor::AdMobContainer adMobContainer;
    AdDummyContainer dummyContainer;
};

}  // namespace Quillmoor
