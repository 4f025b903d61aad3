/*
 * Holds the module's process-wide switches and its current settings. Init stores the settings
 * object and copies its three switches into atomics, which other threads can then read without
 * touching the object itself.
 */
#include "quillmoor/Monetization/Monetization.h"

#include <atomic>
#include <cassert>

#include "quillmoor/Monetization/ModuleTesting.h"

namespace Quillmoor {
namespace {
// Read from SDK and timer threads (log gating), written on the main thread.
std::atomic<bool> isActive{false};
std::atomic<bool> debugMode{false};
std::atomic<bool> verboseLogging{false};
// Main thread only.
std::shared_ptr<const MonetizationSettings> settings;
}  // namespace

bool Monetization::IsActive() {
    // Relaxed order is enough because each flag stands alone and no other data is published
    // through it.
    return isActive.load(std::memory_order_relaxed);
}

bool Monetization::DebugMode() {
    return debugMode.load(std::memory_order_relaxed);
}

bool Monetization::VerboseLogging() {
    return verboseLogging.load(std::memory_order_relaxed);
}

// Returns a shared copy, so a caller's settings stay alive even if Init later replaces them.
std::shared_ptr<const MonetizationSettings> Monetization::Settings() {
    return settings;
}

void Monetization::Init(std::shared_ptr<const MonetizationSettings> monetizationSettings) {
    assert(monetizationSettings && "Monetization::Init needs a settings asset");
    settings = std::move(monetizationSettings);
    // Uses the stored pointer, as the parameter is empty after the move.
    UpdateData(*settings);
}

void Monetization::UpdateData(const MonetizationSettings& source) {
    // Three separate writes: a reader on another thread may briefly see a mix of old and new
    // switches.
    isActive = source.IsModuleActive();
    debugMode = source.DebugMode();
    verboseLogging = source.VerboseLogging();
}

void Testing::ResetFront() {
    isActive = false;
    debugMode = false;
    verboseLogging = false;
    settings.reset();
}

}  // namespace Quillmoor
