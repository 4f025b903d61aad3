// Process-wide log with three levels and listeners. Safe to call from any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    // Bytes that are not UTF-8 reach the listeners and stderr as U+FFFD.
    static void Write(LogLevel level, std::string_view line);

    // Listeners run on the writing thread, under the log's lock: they must not log themselves.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // Whether lines are also printed to stderr (on by default; tests and tools turn it off).
    static void SetEcho(bool echo);
};

}  // namespace Engine
