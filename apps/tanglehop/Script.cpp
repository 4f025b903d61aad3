/*
 * Turns a script's text into a checked `Script` or one error message. ParseScript applies the size
 * and nesting limits before parsing, ReadScript checks the top-level members, and ReadEvent checks
 * each event, handing ads and app events to their own readers. Event readers return the problem as
 * text, with an empty string for success. The first problem ends the parse, so a partly read
 * script never reaches the caller, and absent optional members keep the defaults of the structs.
 */
#include "apps/tanglehop/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Files.h"

namespace TangleHop {
namespace {

using nlohmann::json;

// The match is exact and case-sensitive. The error text in ReadEvent repeats these names by hand,
// so a new key has to be added in both places.
std::optional<Engine::Key> KeyByName(const std::string& name) {
    if (name == "RightArrow") return Engine::Key::RightArrow;
    if (name == "LeftArrow") return Engine::Key::LeftArrow;
    if (name == "U") return Engine::Key::U;
    if (name == "Escape") return Engine::Key::Escape;
    return std::nullopt;
}

// The one table behind name lookup, reverse lookup and the list in the error message; an operation
// missing here cannot be used from a script.
constexpr std::pair<const char*, AdsOperation> ADS_OPERATIONS[] = {
    {"RequestInterstitial", AdsOperation::RequestInterstitial},
    {"ShowInterstitial", AdsOperation::ShowInterstitial},
    {"RequestRewardedVideo", AdsOperation::RequestRewardedVideo},
    {"ShowRewardedVideo", AdsOperation::ShowRewardedVideo},
    {"ShowBanner", AdsOperation::ShowBanner},
    {"HideBanner", AdsOperation::HideBanner},
    {"DestroyBanner", AdsOperation::DestroyBanner},
    {"DisableForcedAd", AdsOperation::DisableForcedAd},
    {"ResetConsentState", AdsOperation::ResetConsentState},
};

std::optional<AdsOperation> AdsOperationByName(const std::string& name) {
    for (const auto& [n, op] : ADS_OPERATIONS) {
        if (name == n) return op;
    }
    return std::nullopt;
}

// Reverse lookup for error messages; the empty string comes back only for an operation that the
// table lacks.
const char* AdsOperationName(AdsOperation op) {
    for (const auto& [n, o] : ADS_OPERATIONS) {
        if (o == op) return n;
    }
    return "";
}

// Joins the quoted names in table order, with the separator skipped while the list is still empty:
// "RequestInterstitial", "ShowInterstitial" and so on.
std::string AdsOperationList() {
    std::string list;
    for (const auto& [n, op] : ADS_OPERATIONS)
        list += std::string(list.empty() ? "" : ", ") + "\"" + n + "\"";
    return list;
}

// The optional members of the two show operations, each valid on its own operation only.
struct ShowOption {
    const char* member;
    AdsOperation owner;
    // A pointer to member, so that one loop in ReadAdsEvent can set whichever flag the row names.
    bool ScriptEvent::*field;
};
constexpr ShowOption SHOW_OPTIONS[] = {
    {"ignoreConditions", AdsOperation::ShowInterstitial, &ScriptEvent::ignoreConditions},
    {"showErrorMessage", AdsOperation::ShowRewardedVideo, &ScriptEvent::showErrorMessage},
};

// Expects `ads` to be present, which ReadEvent has checked. `out` may be half filled when a
// problem is returned; ReadScript then drops it.
std::string ReadAdsEvent(const json& e, ScriptEvent& out) {
    out.kind = ScriptEvent::Kind::Ads;
    const auto op = e["ads"].is_string() ? AdsOperationByName(e["ads"]) : std::nullopt;
    if (!op) return "\"ads\" must be one of " + AdsOperationList();
    out.ads = *op;
    for (const ShowOption& option : SHOW_OPTIONS) {
        if (!e.contains(option.member)) continue;
        const std::string member = std::string("\"") + option.member + "\"";
        // An option on the wrong operation is an error even when its value is false: "ShowBanner"
        // with `ignoreConditions` gives "ignoreConditions" belongs to "ShowInterstitial" only.
        if (*op != option.owner) {
            return member + " belongs to \"" + AdsOperationName(option.owner) + "\" only";
        }
        if (!e[option.member].is_boolean()) return member + " must be true or false";
        out.*option.field = e[option.member].get<bool>();
    }
    return e.contains("cell") || e.contains("screen") ? "an ads event takes no position" : "";
}

std::string ReadAppEvent(const json& e, ScriptEvent& out) {
    out.kind = ScriptEvent::Kind::App;
    // A value that is not a string simply compares unequal to all four names and ends in the error
    // branch, so no type check is needed first.
    const json& state = e["app"];
    if (state == "background") {
        out.app = Engine::AppLifecycle::Background;
    } else if (state == "foreground") {
        out.app = Engine::AppLifecycle::Foreground;
    } else if (state == "focusLost" || state == "focusGained") {
        // Only `focus` is set here, and `app` keeps its default of Foreground; whether `focus`
        // holds a value tells a focus event from a lifecycle event.
        out.focus = state == "focusGained";
    } else {
        return "\"app\" must be \"background\", \"foreground\", \"focusLost\" or "
               "\"focusGained\"";
    }
    return e.contains("cell") || e.contains("screen") ? "an app event takes no position" : "";
}

// Unsigned values are tested first because reading a huge one as int64_t would wrap:
// 18446744073709551615 would become -1 and pass the signed range test.
bool IsInt32(const json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= INT32_MAX;
    return v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
}

// A number that a float holds without overflow.
bool IsFloat(const json& v) {
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

bool IsIntPair(const json& v) {
    return v.is_array() && v.size() == 2 && IsInt32(v[0]) && IsInt32(v[1]);
}

bool IsNumberPair(const json& v) {
    return v.is_array() && v.size() == 2 && IsFloat(v[0]) && IsFloat(v[1]);
}

// Reads one event; returns the problem, or an empty string when it is valid.
std::string ReadEvent(const json& e, ScriptEvent& out) {
    if (!e.is_object()) return "must be an object";
    for (const auto& [key, value] : e.items()) {
        if (key != "frame" && key != "pointer" && key != "cell" && key != "screen" &&
            key != "key" && key != "click" && key != "ads" && key != "ignoreConditions" &&
            key != "showErrorMessage" && key != "app") {
            return "unknown member \"" + key + "\"";
        }
    }
    // The type is tested before the value is read. An unsigned number too large for int64_t wraps
    // to a negative one and fails the lower bound, and the upper bound keeps the later read as int
    // in range.
    if (!e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<int64_t>() < 1 ||
        e["frame"].get<int64_t>() > 100000000) {
        return "\"frame\" must be an integer of 1 or more";
    }
    out.frame = e["frame"].get<int>();
    // Each `contains` adds 0 or 1, so an event with both `key` and `click` gives 2 and one with
    // only a frame gives 0; both are refused. The branches below rely on this to know which member
    // exists.
    const int kinds = e.contains("pointer") + e.contains("key") + e.contains("click") +
                      e.contains("ads") + e.contains("app");
    if (kinds != 1) {
        return "needs exactly one of \"pointer\", \"key\", \"click\", \"ads\" or \"app\"";
    }
    if (e.contains("ads")) return ReadAdsEvent(e, out);
    // These two passed the name check above, so without this test they would be silently ignored
    // on an event of another kind.
    if (e.contains("ignoreConditions") || e.contains("showErrorMessage")) {
        return "\"ignoreConditions\" and \"showErrorMessage\" belong to ads events";
    }
    if (e.contains("app")) return ReadAppEvent(e, out);
    if (e.contains("key")) {
        out.kind = ScriptEvent::Kind::Key;
        // The string test guards the conversion, which would throw for another type and lose the
        // specific message.
        const auto key = e["key"].is_string() ? KeyByName(e["key"]) : std::nullopt;
        if (!key) return "\"key\" must be \"RightArrow\", \"LeftArrow\", \"U\" or \"Escape\"";
        out.key = *key;
        return e.contains("cell") || e.contains("screen") ? "a key event takes no position" : "";
    }
    if (e.contains("click")) {
        out.kind = ScriptEvent::Kind::Click;
        if (!e["click"].is_string() || e["click"].get<std::string>().empty()) {
            return "\"click\" must be an object name";
        }
        out.click = e["click"];
        return e.contains("cell") || e.contains("screen") ? "a click event takes no position" : "";
    }
    out.kind = ScriptEvent::Kind::Pointer;
    const json& p = e["pointer"];
    if (p == "down") {
        out.pointer = ScriptEvent::Pointer::Down;
    } else if (p == "move") {
        out.pointer = ScriptEvent::Pointer::Move;
    } else if (p == "up") {
        out.pointer = ScriptEvent::Pointer::Up;
    } else {
        return "\"pointer\" must be \"down\", \"move\" or \"up\"";
    }
    // Equality covers both bad cases at once: neither position given, or both.
    if (e.contains("cell") == e.contains("screen")) {
        return "a pointer event needs exactly one of \"cell\" or \"screen\"";
    }
    if (e.contains("cell")) {
        if (!IsIntPair(e["cell"])) return "\"cell\" must be an array of two integers";
        out.cell = Engine::Cell(e["cell"][0].get<int>(), e["cell"][1].get<int>());
    } else {
        if (!IsNumberPair(e["screen"])) {
            return "\"screen\" must be an array of two numbers";
        }
        out.screen = Engine::Vec2(e["screen"][0].get<float>(), e["screen"][1].get<float>());
    }
    return "";
}

constexpr size_t MAX_SCRIPT_BYTES = 16u << 20;
constexpr int MAX_SCRIPT_NESTING = 16;

// `fail` stores the message and returns an empty optional, so each `return fail(...)` reports and
// stops in one step.
template <class Fail>
std::optional<Script> ReadScript(const json& doc, const Fail& fail) {
    // ParseScript parses with exceptions off, so a syntax error arrives here as a discarded value.
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object()) return fail("a script must be a JSON object");
    Script script;
    for (const auto& [key, value] : doc.items()) {
        if (key != "dt" && key != "frames" && key != "seed" && key != "events") {
            return fail("unknown member \"" + key + "\"");
        }
    }
    if (doc.contains("dt")) {
        // A step below the smallest normal float would be 0 or lose all precision as a float.
        if (!doc["dt"].is_number() ||
            !(doc["dt"].get<double>() >= std::numeric_limits<float>::min()) ||
            doc["dt"].get<double>() > 10.0) {
            return fail("\"dt\" must be a number of seconds above 0 and at most 10");
        }
        script.dt = static_cast<float>(doc["dt"].get<double>());
    }
    if (doc.contains("frames")) {
        if (!doc["frames"].is_number_integer() || doc["frames"].get<int64_t>() < 0 ||
            doc["frames"].get<int64_t>() > 100000000) {
            return fail("\"frames\" must be a whole number of frames, 0 or more");
        }
        script.frames = doc["frames"].get<int>();
    }
    if (doc.contains("seed")) {
        // The parser stores non-negative integer literals as unsigned, so the full uint64_t range
        // is accepted while -1 and 1.0 are refused.
        if (!doc["seed"].is_number_unsigned())
            return fail("\"seed\" must be a non-negative integer");
        script.seed = doc["seed"].get<uint64_t>();
    }
    if (doc.contains("events")) {
        if (!doc["events"].is_array()) return fail("\"events\" must be an array");
        for (size_t i = 0; i < doc["events"].size(); ++i) {
            ScriptEvent event;
            const std::string problem = ReadEvent(doc["events"][i], event);
            // The index counts from 0 in file order, before sorting, so events[2] is the third
            // event in the file.
            if (!problem.empty()) return fail("events[" + std::to_string(i) + "]: " + problem);
            script.events.push_back(event);
        }
    }
    // The sort must be stable to keep file order within a frame: frames 5, 2, 5 become 2, then the
    // first 5, then the second, so a "down" stays ahead of an "up" written after it.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

}  // namespace

std::optional<Script> ParseScript(const std::string& text, const std::string& label,
                                  std::string* error) {
    // `error` may be null, in which case only the empty result tells of the failure.
    auto fail = [&](const std::string& problem) -> std::optional<Script> {
        if (error) *error = label + ": " + problem;
        return std::nullopt;
    };
    const std::string tooBig =
        Engine::JsonLimitProblem(text, {MAX_SCRIPT_BYTES, MAX_SCRIPT_NESTING});
    if (!tooBig.empty()) return fail("the file " + tooBig);
    // Turning off parse exceptions does not cover the typed reads in ReadScript, so library
    // exceptions from those become an ordinary error here.
    try {
        return ReadScript(json::parse(text, nullptr, false), fail);
    } catch (const json::exception& e) {
        return fail(std::string("cannot be read: ") + e.what());
    }
}

}  // namespace TangleHop
