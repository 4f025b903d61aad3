#include "quillmoor/Sdk/ConsentStandInSettings.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace Quillmoor::Sdk {
namespace {

using nlohmann::json;

// `problem` continues the sentence after the member's name, so it starts with a verb, as in "must
// be a string".
void ReportMember(const std::string& fileName, const std::string& member,
                  const std::string& problem) {
    Engine::Log::Error("Consent stand-in settings " + fileName + ": member '" + member + "' " +
                       problem + "; its default is used");
}

// The match is exact and case-sensitive: "eea" yields nothing and is reported as a problem.
std::optional<ConsentRegion> RegionNamed(const std::string& name) {
    if (name == "EEA") return ConsentRegion::EEA;
    if (name == "NotEEA") return ConsentRegion::NotEEA;
    return std::nullopt;
}

std::optional<ConsentHeadlessAnswer> HeadlessAnswerNamed(const std::string& name) {
    if (name == "accept") return ConsentHeadlessAnswer::Accept;
    if (name == "decline") return ConsentHeadlessAnswer::Decline;
    if (name == "none") return ConsentHeadlessAnswer::None;
    return std::nullopt;
}

// Keep these names in step with ApplyMember: a key listed only here would be accepted without
// effect, and one handled only there would be skipped as unknown.
bool IsSetting(const std::string& key) {
    return key == "callbackDelayMs" || key == "region" || key == "headlessAnswer" ||
           key == "failUpdate" || key == "failForm";
}

// Applies one known member to `settings`; the problem text when its value does not fit.
std::optional<std::string> ApplyMember(const std::string& key, const json& value,
                                       ConsentStandInSettings& settings) {
    // Every branch checks before it assigns, so a rejected value leaves `settings` untouched.
    if (key == "callbackDelayMs") {
        // The type test must come first, because `get` throws on a string. 250 passes, while 1.5
        // and -5 are refused.
        if (!value.is_number_integer() || value.get<int64_t>() < 0) {
            return "must be a whole number of milliseconds, 0 or more";
        }
        settings.callbackDelayMs = value.get<int64_t>();
    } else if (key == "region") {
        const auto region =
            value.is_string() ? RegionNamed(value.get<std::string>()) : std::nullopt;
        if (!region) return "must be \"EEA\" or \"NotEEA\"";
        settings.region = *region;
    } else if (key == "headlessAnswer") {
        const auto answer =
            value.is_string() ? HeadlessAnswerNamed(value.get<std::string>()) : std::nullopt;
        if (!answer) return "must be \"accept\", \"decline\" or \"none\"";
        settings.headlessAnswer = *answer;
    } else if (key == "failUpdate" || key == "failForm") {
        if (!value.is_string()) return "must be a string (empty for no failure)";
        (key == "failUpdate" ? settings.failUpdate : settings.failForm) = value.get<std::string>();
    }
    return std::nullopt;
}

}  // namespace

ConsentStandInSettings ParseConsentStandInSettings(std::string_view text,
                                                   const std::string& fileName) {
    ConsentStandInSettings settings;
    // With exceptions switched off, malformed text comes back as a discarded value; the object
    // test also catches valid JSON such as a bare list.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Engine::Log::Error("Consent stand-in settings " + fileName +
                           ": not a JSON object; the defaults are used");
        return settings;
    }
    for (const auto& [key, value] : doc.items()) {
        if (!IsSetting(key)) {
            Engine::Log::Warning("Consent stand-in settings " + fileName + ": unknown member '" +
                                 key + "' is ignored");
            continue;
        }
        // For example, a delay of -5 beside the region "NotEEA" logs one error, keeps the default
        // delay and still applies the region.
        if (const auto problem = ApplyMember(key, value, settings)) {
            ReportMember(fileName, key, *problem);
        }
    }
    return settings;
}

ConsentStandInSettings LoadConsentStandInSettings(const Engine::Assets& assets) {
    const auto text = assets.ReadText(CONSENT_STAND_IN_SETTINGS_FILE);
    // Without a text the defaults apply, and nothing is logged here.
    if (!text) return {};
    return ParseConsentStandInSettings(*text, CONSENT_STAND_IN_SETTINGS_FILE);
}

}  // namespace Quillmoor::Sdk
