/*
 * Converts the advertising state to and from its JSON text, treating malformed text as no record
 * instead of raising an error.
 */
#include "quillmoor/Monetization/Advertisement/AdSave.h"

#include <nlohmann/json.hpp>

namespace Quillmoor {

std::string AdSave::ToJson() const {
    return nlohmann::json{{"isForcedAdEnabled", isForcedAdEnabled}}.dump();
}

std::optional<AdSave> AdSave::FromJson(std::string_view text) {
    // The false argument turns parse exceptions off, so bad text comes back as a discarded value.
    const auto root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    AdSave save;
    if (const auto it = root.find("isForcedAdEnabled"); it != root.end() && it->is_boolean()) {
        save.isForcedAdEnabled = it->get<bool>();
    }
    return save;
}

}  // namespace Quillmoor
