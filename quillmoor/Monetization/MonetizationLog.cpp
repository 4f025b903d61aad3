/*
 * Passes lines to the engine log only while verbose logging is on; the switch is read on each
 * call, so a change applies from the next line.
 */
#include "quillmoor/Monetization/MonetizationLog.h"

#include <sstream>

#include "engine/core/Log.h"
#include "quillmoor/Monetization/Monetization.h"

namespace Quillmoor::MonetizationLog {

void Info(std::string_view line) {
    if (Monetization::VerboseLogging()) Engine::Log::Info(line);
}

void Warning(std::string_view line) {
    if (Monetization::VerboseLogging()) Engine::Log::Warning(line);
}

void Error(std::string_view line) {
    if (Monetization::VerboseLogging()) Engine::Log::Error(line);
}

std::string Seconds(float seconds) {
    std::ostringstream text;
    // Default stream formatting drops trailing zeros, so 2.0f gives "2", where std::to_string
    // would give "2.000000".
    text << seconds;
    return text.str();
}

}  // namespace Quillmoor::MonetizationLog
