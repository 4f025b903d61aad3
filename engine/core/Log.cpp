/*
 * Sends log lines to stderr and to the registered listeners. The three level shortcuts pass
 * through Write, which repairs the text first and then takes the one mutex that also guards the
 * listener list, the id counter and the echo flag. Lines from different threads therefore come out
 * whole and reach the listeners in one order.
 */
#include "engine/core/Log.h"

#include "engine/core/Files.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextId = 1;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, std::string_view text) {
    // Lines carry file names and file contents; listeners such as the trace need valid UTF-8.
    std::string repaired;
    if (!IsValidUtf8(text)) repaired = ToValidUtf8(text);
    // Text that needed repair is not empty, so an empty `repaired` means that the original was
    // valid and needs no copy.
    const std::string_view line = repaired.empty() ? text : std::string_view(repaired);
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.echo) {
        // A string_view need not end in a zero byte, so its length goes along as the precision.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()),
                     line.data());
    }
    for (auto& [id, listener] : s.listeners)
        listener(level, line);
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids count up and are not given out again, so an old id cannot remove a later listener.
    const int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetEcho(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

}  // namespace Engine
