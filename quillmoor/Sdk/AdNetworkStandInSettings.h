// Settings of the advertising SDK's stand-in, read from its own file in the assets folder. They
// decide how the stand-in's network behaves: how long initialisation, loads and events take,
// how often a request is filled, which loads and shows fail, and how its full-screen
// advertisements play.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {
class Assets;
}

namespace Quillmoor::Sdk {

enum class AdFormat { Banner = 0, Interstitial = 1, Rewarded = 2, AppOpen = 3 };
inline constexpr int AD_FORMAT_COUNT = 4;

// "banner", "interstitial", "rewarded" or "appOpen".
std::string_view AdFormatName(AdFormat format);

struct AdNetworkStandInSettings {
    // Every load of a format in failLoads with this count fails.
    static constexpr int FAIL_EVERY_LOAD = -1;
    using FailLoads = std::array<int, AD_FORMAT_COUNT>;
    using FailShow = std::array<bool, AD_FORMAT_COUNT>;

    // The application identifier a phone build declares to the SDK (its manifest's entry).
    std::string applicationId = "ca-app-pub-3940256099942544~3347511713";
    int64_t initDelayMs = 500;    // before the initialisation callback
    int64_t loadLatencyMs = 800;  // before a load's callback or a banner's load event
    int64_t eventDelayMs = 50;    // before every other event
    double fillRate = 1.0;        // share of requests that get an advertisement, 0 to 1
    uint64_t seed = 1;            // of the draws against the fill rate
    bool initNeverCompletes = false;
    // Per format: how many of its next loads fail (FAIL_EVERY_LOAD: all of them).
    FailLoads failLoads{};
    // Per format: its shows fail.
    FailShow failShow{};
    double closeButtonDelaySeconds = 5.0;  // the close control appears this long after opening
    double rewardedLengthSeconds = 10.0;   // a rewarded video earns its reward after this long
};

// The settings file below the assets folder.
inline constexpr const char* AD_NETWORK_STAND_IN_SETTINGS_FILE = "Settings/AdNetworkStandIn.json";

// Reads settings from `text`, the content of `fileName`. Each problem is one error line naming
// the file and the member, and that member keeps its default; text that is not a JSON object is
// one error line and gives the defaults.
AdNetworkStandInSettings ParseAdNetworkStandInSettings(std::string_view text,
                                                       const std::string& fileName);

// The settings file of the assets folder; the defaults, silently, when there is none.
AdNetworkStandInSettings LoadAdNetworkStandInSettings(const Engine::Assets& assets);

}  // namespace Quillmoor::Sdk
