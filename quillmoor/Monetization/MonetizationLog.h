// The module's log lines. Each is written only while Monetization::VerboseLogging() is on;
// the two lines that are always written call Engine::Log directly. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace Quillmoor::MonetizationLog {

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);

// Seconds as the log lines write them: "2", "32", "2.5".
std::string Seconds(float seconds);

}  // namespace Quillmoor::MonetizationLog
