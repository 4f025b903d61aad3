/*
 * Turns the JSON text of a settings asset into a filled record, or into null after a logged error.
 * A loader reads the asset's text, a parser checks it and copies the members it knows into a
 * record that starts out with its defaults, and the record is handed out only when no problem came
 * up on the way. The parser and its readers of nested objects share one flag, so after the first
 * failure later reads change nothing. Reading the module's record also loads the advertising
 * record it names, once its own members have passed.
 */
#include "quillmoor/Monetization/SettingsAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/Log.h"

namespace Quillmoor {

using nlohmann::json;

// Reads the members of one settings file into the records, stopping at the first problem.
class SettingsParser {
public:
    explicit SettingsParser(std::string file) : file_(std::move(file)) {}

    // Parses with exceptions turned off, so malformed text comes back as a discarded value instead
    // of a throw. An array or a bare number is valid JSON but is refused too, because the readers
    // look members up by name.
    std::optional<json> ParseText(std::string_view text) {
        json root = json::parse(text, nullptr, false);
        if (root.is_discarded()) return Fail("not valid JSON");
        if (!root.is_object()) return Fail("the file must hold one JSON object");
        return root;
    }

    // The result is taken while `members` is still alive; its check for unknown members runs
    // afterwards and only warns, so a misspelt name does not fail the file.
    bool ReadAds(const json& root, AdsSettings& out) {
        Members members(*this, root, "");
        members.Read("bannerType", out.bannerType);
        members.Read("interstitialType", out.interstitialType);
        members.Read("rewardedVideoType", out.rewardedVideoType);
        members.Read("loadAdsOnStart", out.loadAdsOnStart);
        members.Read("interstitialFirstStartDelay", out.interstitialFirstStartDelay);
        members.Read("interstitialStartDelay", out.interstitialStartDelay);
        members.Read("interstitialShowingDelay", out.interstitialShowingDelay);
        members.Read("autoShowInterstitial", out.autoShowInterstitial);
        members.Read("loadingAdDuration", out.loadingAdDuration);
        members.Read("loadingMessage", out.loadingMessage);
        members.Read("isUMPEnabled", out.isUMPEnabled);
        members.Read("umpTagForUnderAgeOfConsent", out.umpTagForUnderAgeOfConsent);
        members.Read("umpDebugMode", out.umpDebugMode);
        members.Read("umpDebugGeography", out.umpDebugGeography);
        members.Read("isIDFAEnabled", out.isIDFAEnabled);
        members.Read("trackingDescription", out.trackingDescription);
        // Object() also marks the container's name as known, so the root's check does not report
        // it. A missing container leaves the nested record at its defaults.
        if (const json* container = members.Object("adMobContainer")) {
            // The temporary lives until the end of this statement, so the container's unknown
            // members are reported as soon as ReadAdMob returns.
            ReadAdMob(Members(*this, *container, "adMobContainer."), out.adMobContainer);
        }
        if (const json* container = members.Object("dummyContainer")) {
            Members dummy(*this, *container, "dummyContainer.");
            dummy.Read("bannerPosition", out.dummyContainer.bannerPosition);
        }
        return ok_;
    }

    // The advertising asset that "adsSettings" names is loaded from `assets` once the file
    // itself has been read without problems.
    bool ReadMonetization(const json& root, MonetizationSettings& out,
                          const Engine::Assets& assets) {
        // Stays empty when the member is missing or null, which keeps "no advertising asset" apart
        // from a name that is an empty string.
        std::optional<std::string> adsName;
        {
            // The inner scope ends the reader before the advertising asset is loaded, so this
            // file's warnings come ahead of messages about the other file.
            Members members(*this, root, "");
            // Null has to be caught here, since the string reader would refuse it as a wrong type.
            // The contains() test comes first because indexing a const object with a missing key
            // is not allowed.
            if (root.contains("adsSettings") && !root["adsSettings"].is_null()) {
                members.Read("adsSettings", adsName.emplace());
            } else {
                // An explicit null would otherwise be reported as an unknown member.
                members.Skip("adsSettings");
            }
            members.Read("isModuleActive", out.isModuleActive);
            members.Read("verboseLogging", out.verboseLogging);
            members.Read("debugMode", out.debugMode);
            members.Read("testDevices", out.testDevices);
            members.Read("privacyLink", out.privacyLink);
            members.Read("termsOfUseLink", out.termsOfUseLink);
        }
        if (!ok_) return false;
        // A failed load leaves null here and the result is still true: the two assets fail
        // independently.
        if (adsName) out.adsSettings = SettingsAssets::LoadAdsSettings(assets, *adsName);
        return true;
    }

    // Logs just the first problem and lowers the flag for good. It returns nullopt so that
    // ParseText can return the call directly; Wrong() ignores the value.
    std::nullopt_t Fail(const std::string& problem) {
        if (ok_) Engine::Log::Error("Settings file " + file_ + ": " + problem);
        ok_ = false;
        return std::nullopt;
    }

private:
    // The members of one JSON object; reports unknown ones when it goes out of scope.
    class Members {
    public:
        // Holds references to the parser and to the JSON object, so both must outlive this reader.
        // The prefix is put before member names in messages and carries its own dot, as in
        // "adMobContainer.".
        Members(SettingsParser& parser, const json& object, std::string prefix)
            : parser_(parser), object_(object), prefix_(std::move(prefix)) {}
        // Compares the object's members with the names that were asked for, so each supported
        // member must be read or skipped before the scope ends. After a failure nothing is checked
        // and the error stays the last word on the file.
        ~Members() {
            if (!parser_.ok_) return;
            for (const auto& [name, value] : object_.items()) {
                if (!known_.contains(name)) {
                    Engine::Log::Warning("Settings file " + parser_.file_ + ": unknown member \"" +
                                         prefix_ + name + "\" is ignored");
                }
            }
        }
        // A copy would run the destructor's check a second time and repeat its warnings.
        Members(const Members&) = delete;
        Members& operator=(const Members&) = delete;

        void Skip(const char* name) { known_.insert(name); }

        // Only JSON true and false are accepted; 1 or "true" is an error. Like the other readers,
        // it leaves `out` at its default when the member is missing or wrong.
        void Read(const char* name, bool& out) {
            if (const json* v = Take(name)) {
                if (v->is_boolean())
                    out = v->get<bool>();
                else
                    Wrong(name, "true or false");
            }
        }
        // A number past the float's range would become infinity (a lock or pause that never
        // ends), and a whole number past the int's would wrap, so both are refused.
        void Read(const char* name, float& out) {
            const json* v = Take(name);
            if (!v) return;
            if (!v->is_number()) {
                Wrong(name, "a number");
            } else if (std::abs(v->get<double>()) > std::numeric_limits<float>::max()) {
                Wrong(name, "a number between -3.4e38 and 3.4e38");
            } else {
                out = v->get<float>();
            }
        }
        // The library keeps 5.0 as a floating-point number, so it is refused here although its
        // value is whole.
        void Read(const char* name, int& out) {
            const json* v = Take(name);
            if (!v) return;
            if (!v->is_number_integer()) {
                Wrong(name, "a whole number");
            } else if (!FitsInt(*v)) {
                Wrong(name, "a whole number between " +
                                std::to_string(std::numeric_limits<int>::min()) + " and " +
                                std::to_string(std::numeric_limits<int>::max()));
            } else {
                out = v->get<int>();
            }
        }
        void Read(const char* name, std::string& out) {
            if (const json* v = Take(name)) {
                if (v->is_string())
                    out = v->get<std::string>();
                else
                    Wrong(name, "a string");
            }
        }
        void Read(const char* name, std::vector<std::string>& out) {
            const json* v = Take(name);
            if (!v) return;
            // An empty array passes and replaces the default with an empty list; a single element
            // of another type refuses the whole array.
            const bool strings = v->is_array() && std::all_of(v->begin(), v->end(), [](auto& e) {
                                     return e.is_string();
                                 });
            if (strings)
                out = v->get<std::vector<std::string>>();
            else
                Wrong(name, "an array of strings");
        }
        // The constraint keeps this overload to enumerations, so the plain types above go to their
        // own readers. Text is looked up as a name and an integer as a number; when neither gives
        // a value, the error lists the accepted names.
        template <class E>
        requires std::is_enum_v<E>
        void Read(const char* name, E& out) {
            const json* v = Take(name);
            if (!v) return;
            std::optional<E> value;
            if (v->is_string()) value = EnumFromName<E>(v->get<std::string>());
            if (v->is_number_integer()) value = EnumFromNumber<E>(v->get<int64_t>());
            if (value) {
                out = *value;
                return;
            }
            std::string names;
            for (std::string_view n : EnumNames<E>::names)
                names += (names.empty() ? "" : ", ") + std::string(n);
            // The numbers run from 0, so with three names the message ends in "or its number 0 to
            // 2".
            Wrong(name, "one of " + names + " or its number 0 to " +
                            std::to_string(EnumNames<E>::names.size() - 1));
        }
        // A nested record's object, or null when the member is missing (or wrong).
        const json* Object(const char* name) {
            const json* v = Take(name);
            if (v && !v->is_object()) {
                Wrong(name, "an object");
                return nullptr;
            }
            return v;
        }

    private:
        // The parser stores non-negative integers as unsigned, and these are compared unsigned.
        // Read as signed, 18446744073709551615 would turn into -1 and seem to fit, while here it
        // is refused, as is 3000000000.
        static bool FitsInt(const json& v) {
            if (v.is_number_unsigned()) {
                return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
            }
            const int64_t value = v.get<int64_t>();
            return value >= std::numeric_limits<int>::min() &&
                   value <= std::numeric_limits<int>::max();
        }
        // Notes the name before anything else, so a supported member counts as known even when it
        // is missing. Null means there is nothing to read; otherwise the pointer leads into the
        // JSON object and is valid as long as that object is.
        const json* Take(const char* name) {
            known_.insert(name);
            if (!parser_.ok_ || !object_.contains(name)) return nullptr;
            return &object_[name];
        }
        // Gives messages such as: member "adMobContainer.useAppOpenAd" must be true or false.
        void Wrong(const char* name, const std::string& expected) {
            parser_.Fail("member \"" + prefix_ + name + "\" must be " + expected);
        }

        SettingsParser& parser_;
        const json& object_;
        std::string prefix_;
        std::set<std::string> known_;
    };

    // Takes the reader by rvalue reference because it is passed as a temporary and cannot be
    // copied.
    void ReadAdMob(Members&& members, AdMobContainer& out) {
        members.Read("androidAppId", out.androidAppId);
        members.Read("iosAppId", out.iosAppId);
        members.Read("androidBannerID", out.androidBannerID);
        members.Read("iOSBannerID", out.iOSBannerID);
        members.Read("androidInterstitialID", out.androidInterstitialID);
        members.Read("iOSInterstitialID", out.iOSInterstitialID);
        members.Read("androidRewardedVideoID", out.androidRewardedVideoID);
        members.Read("iOSRewardedVideoID", out.iOSRewardedVideoID);
        members.Read("useAppOpenAd", out.useAppOpenAd);
        members.Read("androidAppOpenAdID", out.androidAppOpenAdID);
        members.Read("iOSAppOpenAdID", out.iOSAppOpenAdID);
        members.Read("appOpenAdExpirationHoursTime", out.appOpenAdExpirationHoursTime);
        members.Read("bannerType", out.bannerType);
        members.Read("bannerPosition", out.bannerPosition);
    }

    std::string file_;
    // Never set back to true, so a parser serves one file.
    bool ok_ = true;
};

namespace {

// Logs the resolved path when the text cannot be read, so callers return null without a message of
// their own.
std::optional<std::string> ReadAsset(const Engine::Assets& assets, const std::string& name) {
    const std::string file = SettingsAssets::FileOf(name);
    auto text = assets.ReadText(file);
    if (!text) {
        Engine::Log::Error("Settings file " + assets.Resolve(file).string() +
                           ": cannot read the file");
    }
    return text;
}

}  // namespace

std::string SettingsAssets::FileOf(const std::string& name) {
    return "Settings/" + name + ".json";
}

std::shared_ptr<const AdsSettings> SettingsAssets::ParseAdsSettings(std::string_view text,
                                                                    const std::string& file) {
    SettingsParser parser(file);
    const auto root = parser.ParseText(text);
    auto settings = std::make_shared<AdsSettings>();
    // The test of `root` must come first, because ReadAds dereferences it. A record filled halfway
    // before a failure is dropped here and never reaches the caller.
    if (!root || !parser.ReadAds(*root, *settings)) return nullptr;
    return settings;
}

std::shared_ptr<const AdsSettings> SettingsAssets::LoadAdsSettings(const Engine::Assets& assets,
                                                                   const std::string& name) {
    const auto text = ReadAsset(assets, name);
    if (!text) return nullptr;
    return ParseAdsSettings(*text, assets.Resolve(FileOf(name)).string());
}

std::shared_ptr<const MonetizationSettings> SettingsAssets::LoadMonetizationSettings(
    const Engine::Assets& assets, const std::string& name) {
    const auto text = ReadAsset(assets, name);
    if (!text) return nullptr;
    // The parser gets the resolved path, so its messages name the file in the same form as a
    // failed read does.
    SettingsParser parser(assets.Resolve(FileOf(name)).string());
    const auto root = parser.ParseText(*text);
    auto settings = std::make_shared<MonetizationSettings>();
    if (!root || !parser.ReadMonetization(*root, *settings, assets)) return nullptr;
    return settings;
}

}  // namespace Quillmoor
