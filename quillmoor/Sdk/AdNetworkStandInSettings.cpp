#include "quillmoor/Sdk/AdNetworkStandInSettings.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace Quillmoor::Sdk {
namespace {

using nlohmann::json;
using Settings = AdNetworkStandInSettings;
// Applies a member's value; the problem when it does not fit.
using Apply = std::function<std::optional<std::string>(const json&, Settings&)>;

// Inverts AdFormatName by trying each value from 0 to AD_FORMAT_COUNT - 1, so the enumerators must
// stay consecutive from 0. The match is exact: "Banner" gives nullopt.
std::optional<AdFormat> FormatNamed(std::string_view name) {
    for (int i = 0; i < AD_FORMAT_COUNT; ++i) {
        if (AdFormatName(static_cast<AdFormat>(i)) == name) return static_cast<AdFormat>(i);
    }
    return std::nullopt;
}

// Written by hand for the error texts, so it must be kept in step with AdFormatName.
constexpr const char* FORMAT_NAMES = "\"banner\", \"interstitial\", \"rewarded\" or \"appOpen\"";

// The pointer to member lets one check serve several fields. A value with a decimal point, such as
// 500.0, is stored as floating point and is refused.
Apply Milliseconds(int64_t Settings::*field) {
    return [field](const json& value, Settings& s) -> std::optional<std::string> {
        if (!value.is_number_integer() || value.get<int64_t>() < 0) {
            return "must be a whole number of milliseconds, 0 or more";
        }
        s.*field = value.get<int64_t>();
        return std::nullopt;
    };
}

// Unlike Milliseconds, takes whole and fractional numbers alike: 5 and 2.5 both pass.
Apply Seconds(double Settings::*field) {
    return [field](const json& value, Settings& s) -> std::optional<std::string> {
        if (!value.is_number() || value.get<double>() < 0.0) return "must be seconds, 0 or more";
        s.*field = value.get<double>();
        return std::nullopt;
    };
}

// Fills a local array indexed by format and copies it only at the end, so one bad entry leaves
// every format at its default. For example, {"banner": 2, "rewarded": -1} gives {2, 0, -1, 0}.
std::optional<std::string> ApplyFailLoads(const json& value, Settings& s) {
    if (!value.is_object()) return "must be an object of load counts by format";
    Settings::FailLoads counts{};
    for (const auto& [name, count] : value.items()) {
        const auto format = FormatNamed(name);
        if (!format) return "has '" + name + "', not one of " + FORMAT_NAMES;
        if (!count.is_number_integer() || count.get<int64_t>() < Settings::FAIL_EVERY_LOAD) {
            return "has a count for '" + name + "' that is not a whole number, 0 or more (-1: all)";
        }
        counts[static_cast<size_t>(*format)] = count.get<int>();
    }
    s.failLoads = counts;
    return std::nullopt;
}

std::optional<std::string> ApplyFailShow(const json& value, Settings& s) {
    if (!value.is_array()) return std::string("must be an array of ") + FORMAT_NAMES;
    Settings::FailShow failing{};
    for (const json& entry : value) {
        // The type is tested first because get<std::string>() throws on a non-string; such an
        // entry becomes nullopt and shares the refusal below.
        const auto format =
            entry.is_string() ? FormatNamed(entry.get<std::string>()) : std::nullopt;
        if (!format) return std::string("must hold only ") + FORMAT_NAMES;
        failing[static_cast<size_t>(*format)] = true;
    }
    s.failShow = failing;
    return std::nullopt;
}

// Built once, on the first call. A new setting needs an entry here, or the parser reports its
// member as unknown.
const std::map<std::string, Apply>& Members() {
    static const std::map<std::string, Apply> members{
        {"applicationId",
         [](const json& value, Settings& s) -> std::optional<std::string> {
             if (!value.is_string()) return "must be a string";
             s.applicationId = value.get<std::string>();
             return std::nullopt;
         }},
        {"initDelayMs", Milliseconds(&Settings::initDelayMs)},
        {"loadLatencyMs", Milliseconds(&Settings::loadLatencyMs)},
        {"eventDelayMs", Milliseconds(&Settings::eventDelayMs)},
        {"fillRate",
         [](const json& value, Settings& s) -> std::optional<std::string> {
             if (!value.is_number() || value.get<double>() < 0.0 || value.get<double>() > 1.0) {
                 return "must be a number from 0 to 1";
             }
             s.fillRate = value.get<double>();
             return std::nullopt;
         }},
        {"seed",
         [](const json& value, Settings& s) -> std::optional<std::string> {
             // The JSON parser stores whole numbers without a minus sign as unsigned, so this
             // refuses -1 and 1.0 yet admits the full uint64_t range.
             if (!value.is_number_unsigned()) return "must be a whole number, 0 or more";
             s.seed = value.get<uint64_t>();
             return std::nullopt;
         }},
        {"initNeverCompletes",
         [](const json& value, Settings& s) -> std::optional<std::string> {
             if (!value.is_boolean()) return "must be true or false";
             s.initNeverCompletes = value.get<bool>();
             return std::nullopt;
         }},
        {"failLoads", ApplyFailLoads},
        {"failShow", ApplyFailShow},
        {"closeButtonDelaySeconds", Seconds(&Settings::closeButtonDelaySeconds)},
        {"rewardedLengthSeconds", Seconds(&Settings::rewardedLengthSeconds)},
    };
    return members;
}

}  // namespace

std::string_view AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "appOpen";
    }
    // Reached only by a value outside the enumeration.
    return "banner";
}

AdNetworkStandInSettings ParseAdNetworkStandInSettings(std::string_view text,
                                                       const std::string& fileName) {
    Settings settings;
    const std::string where = "Ad network stand-in settings " + fileName + ": ";
    // The false argument turns exceptions off: malformed text yields a discarded value, tested
    // next.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Engine::Log::Error(where + "not a JSON object; the defaults are used");
        return settings;
    }
    for (const auto& [key, value] : doc.items()) {
        const auto member = Members().find(key);
        if (member == Members().end()) {
            Engine::Log::Warning(where + "unknown member '" + key + "' is ignored");
        } else if (const auto problem = member->second(value, settings)) {
            Engine::Log::Error(where + "member '" + key + "' " + *problem +
                               "; its default is used");
        }
    }
    return settings;
}

AdNetworkStandInSettings LoadAdNetworkStandInSettings(const Engine::Assets& assets) {
    const auto text = assets.ReadText(AD_NETWORK_STAND_IN_SETTINGS_FILE);
    if (!text) return {};
    return ParseAdNetworkStandInSettings(*text, AD_NETWORK_STAND_IN_SETTINGS_FILE);
}

}  // namespace Quillmoor::Sdk
