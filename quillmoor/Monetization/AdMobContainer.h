// The ad network's configuration, stored inside the ads settings. Identifiers are in the
// network's own format: an application is the publisher number, "~" and a ten-digit number;
// a unit is the publisher number, "/" and a ten-digit number. The defaults are the network's
// published test identifiers, which always serve test advertisements.
#pragma once

#include <cstdint>
#include <string>

#include "quillmoor/Monetization/Enums.h"

namespace Quillmoor {

class AdMobContainer {
public:
    // Banner size asked of the ad network.
    enum class BannerPlacementType : int32_t {
        Banner = 0,
        MediumRectangle = 1,
        IABBanner = 2,
        Leaderboard = 3
    };

    static constexpr const char* ANDROID_BANNER_TEST_ID = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* IOS_BANNER_TEST_ID = "ca-app-pub-3940256099942544/2934735716";
    static constexpr const char* ANDROID_INTERSTITIAL_TEST_ID =
        "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* IOS_INTERSTITIAL_TEST_ID =
        "ca-app-pub-3940256099942544/4411468910";
    static constexpr const char* ANDROID_REWARDED_VIDEO_TEST_ID =
        "ca-app-pub-3940256099942544/5224354917";
    static constexpr const char* IOS_REWARDED_VIDEO_TEST_ID =
        "ca-app-pub-3940256099942544/1712485313";
    static constexpr const char* ANDROID_OPEN_TEST_ID = "ca-app-pub-3940256099942544/9257395921";
    static constexpr const char* IOS_OPEN_TEST_ID = "ca-app-pub-3940256099942544/5575463023";
    static constexpr const char* TEST_APP_ID = "ca-app-pub-3940256099942544~3347511713";

    // The application identifiers are build configuration; no code of the module reads them.
    const std::string& AndroidAppId() const { return androidAppId; }
    const std::string& IOSAppId() const { return iosAppId; }
    const std::string& AndroidBannerID() const { return androidBannerID; }
    const std::string& IOSBannerID() const { return iOSBannerID; }
    const std::string& AndroidInterstitialID() const { return androidInterstitialID; }
    const std::string& IOSInterstitialID() const { return iOSInterstitialID; }
    const std::string& AndroidRewardedVideoID() const { return androidRewardedVideoID; }
    const std::string& IOSRewardedVideoID() const { return iOSRewardedVideoID; }
    bool UseAppOpenAd() const { return useAppOpenAd; }
    const std::string& AndroidAppOpenAdID() const { return androidAppOpenAdID; }
    const std::string& IOSAppOpenAdID() const { return iOSAppOpenAdID; }
    // How long a loaded app-open advertisement may still be shown, in hours.
    int AppOpenAdExpirationHoursTime() const { return appOpenAdExpirationHoursTime; }
    BannerPlacementType BannerType() const { return bannerType; }
    Quillmoor::BannerPosition BannerPosition() const { return bannerPosition; }

private:
    friend class SettingsParser;

    std::string androidAppId = TEST_APP_ID;
    std::string iosAppId = TEST_APP_ID;
    std::string androidBannerID = ANDROID_BANNER_TEST_ID;
    std::string iOSBannerID = IOS_BANNER_TEST_ID;
    std::string androidInterstitialID = ANDROID_INTERSTITIAL_TEST_ID;
    std::string iOSInterstitialID = IOS_INTERSTITIAL_TEST_ID;
    std::string androidRewardedVideoID = ANDROID_REWARDED_VIDEO_TEST_ID;
    std::string iOSRewardedVideoID = IOS_REWARDED_VIDEO_TEST_ID;
    bool useAppOpenAd = false;
    std::string androidAppOpenAdID = ANDROID_OPEN_TEST_ID;
    std::string iOSAppOpenAdID = IOS_OPEN_TEST_ID;
    int appOpenAdExpirationHoursTime = 4;
    BannerPlacementType bannerType = BannerPlacementType::Banner;
    Quillmoor::BannerPosition bannerPosition = Quillmoor::BannerPosition::Bottom;
};

template <>
struct EnumNames<AdMobContainer::BannerPlacementType> {
    static constexpr std::array<std::string_view, 4> names{"Banner", "MediumRectangle", "IABBanner",
                                                           "Leaderboard"};
};

}  // namespace Quillmoor
