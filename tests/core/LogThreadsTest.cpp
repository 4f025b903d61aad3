// The log's listener list changing while other threads write. This binary carries the label
// "threads", so it also runs under the thread sanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace {

using Engine::Log;
using Engine::LogLevel;

constexpr int WRITERS = 3;

// What one listener saw of the writers' numbered lines "w<writer> <n>".
struct Seen {
    std::mutex mutex;
    std::vector<int> lastByWriter = std::vector<int>(WRITERS, -1);
    int lines = 0;
    std::string fault;

    void Take(std::string_view line) {
        int writer = -1;
        int n = -1;
        const std::string text(line);
        std::lock_guard lock(mutex);
        ++lines;
        if (std::sscanf(text.c_str(), "w%d %d", &writer, &n) != 2 || writer < 0 ||
            writer >= WRITERS) {
            fault = "torn line: ";
            fault += text;
        } else if (lastByWriter[writer] >= 0 && n != lastByWriter[writer] + 1) {
            fault = "after line " + std::to_string(lastByWriter[writer]);
            fault += " came: ";
            fault += text;
        }
        if (writer >= 0 && writer < WRITERS) lastByWriter[writer] = n;
    }
    int Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
};

// A listener for the lifetime of the object.
class ScopedListener {
public:
    explicit ScopedListener(Log::Listener listener) : id_(Log::AddListener(std::move(listener))) {}
    ~ScopedListener() { Log::RemoveListener(id_); }
    ScopedListener(const ScopedListener&) = delete;
    ScopedListener& operator=(const ScopedListener&) = delete;

private:
    int id_;
};

// Threads that write numbered lines until the object goes away.
class Writers {
public:
    Writers() {
        for (int w = 0; w < WRITERS; ++w) {
            threads_.emplace_back([this, w] {
                char line[32];
                for (int n = 0; !stop_.load(); ++n) {
                    std::snprintf(line, sizeof line, "w%d %d", w, n);
                    Log::Info(line);
                }
            });
        }
    }
    ~Writers() {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }
    Writers(const Writers&) = delete;
    Writers& operator=(const Writers&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(LogThreadsTest, ListenersComeAndGoWhileOtherThreadsWrite) {
    constexpr int ROUNDS = 40;
    Log::SetEcho(false);  // the writers' lines would flood the test output
    std::atomic<long> total{0};
    const ScopedListener counter([&total](LogLevel, std::string_view) { ++total; });
    const Writers writers;

    for (int round = 0; round < ROUNDS; ++round) {
        // Destroyed at the end of the round: a call after the removal would touch a dead
        // object, which the sanitizers report.
        Seen seen;
        std::optional<ScopedListener> listener(
            std::in_place, [&seen](LogLevel, std::string_view line) { seen.Take(line); });
        ASSERT_TRUE(WaitUntil([&] { return seen.Lines() >= 20; })) << "round " << round;
        listener.reset();
        const int atRemoval = seen.Lines();
        const long mark = total.load();
        ASSERT_TRUE(WaitUntil([&] { return total.load() >= mark + 30; })) << "round " << round;
        EXPECT_EQ(seen.Lines(), atRemoval) << "a removed listener was called, round " << round;
        EXPECT_EQ(seen.fault, "") << "a listener lost or reordered a writer's lines, round "
                                  << round;
    }
}

}  // namespace
