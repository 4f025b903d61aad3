// The module's static front: the switches every part of the module reads, copied from the
// module settings by the bootstrap (MonetizationInitModule). The flags may be read on any
// thread; Init and UpdateData run on the main thread.
#pragma once

#include <memory>

#include "quillmoor/Monetization/MonetizationSettings.h"

namespace Quillmoor {

class Monetization {
public:
    Monetization() = delete;

    // Module switched on; showing interstitials and rewarded videos requires it.
    static bool IsActive();
    // Copied from the settings; nothing in the module reads it.
    static bool DebugMode();
    // Gates every log line of the module except the two that are always written.
    static bool VerboseLogging();
    // The settings passed to Init; empty before.
    static std::shared_ptr<const MonetizationSettings> Settings();

    // Stores `settings` as Settings, then UpdateData with it. `settings` must not be empty.
    static void Init(std::shared_ptr<const MonetizationSettings> settings);
    // Re-applies the switches of `settings` (not Settings itself); must not be empty.
    static void UpdateData(const MonetizationSettings& settings);
};

}  // namespace Quillmoor
