// The persisted advertising state, stored in the preferences store under "ADS_SAVE" as
// {"isForcedAdEnabled":true} or {"isForcedAdEnabled":false}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillmoor/Core/ISaveObject.h"

namespace Quillmoor {

class AdSave : public ISaveObject {
public:
    // Interstitials and banners are on; false once a no-ads offer was applied.
    bool isForcedAdEnabled = true;

    bool IsForcedAdEnabled() const { return isForcedAdEnabled; }
    void SetIsForcedAdEnabled(bool enabled) { isForcedAdEnabled = enabled; }

    // The record has no derived data to bring up to date.
    void Flush() override {}

    // The stored form, without spaces.
    std::string ToJson() const;
    // A record from its stored form, or none when the text is not a JSON object; a missing or
    // non-boolean member keeps the default.
    static std::optional<AdSave> FromJson(std::string_view text);
};

}  // namespace Quillmoor
