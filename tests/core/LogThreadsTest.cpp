// The log's listeners under concurrent writers, and its listener list changing while other
// threads write. This binary carries the label
// "threads", so it also runs under the thread sanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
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

// Seen and Writers both depend on this value: the threads number themselves 0 to 2, and Seen sizes
// its table by it and rejects any other writer number.
constexpr int WRITERS = 3;

// What one listener saw of the writers' numbered lines "w<writer> <n>".
struct Seen {
    std::mutex mutex;
    // -1 means nothing heard yet from that writer, so a listener that joins mid-stream accepts
    // whatever number comes first.
    std::vector<int> lastByWriter = std::vector<int>(WRITERS, -1);
    int lines = 0;
    std::string fault;

    void Take(std::string_view line) {
        int writer = -1;
        int n = -1;
        // sscanf needs a terminated string, which a string_view does not promise.
        const std::string text(line);
        std::lock_guard lock(mutex);
        ++lines;
        // The range test has to come before the next branch, which uses the writer number as an
        // index.
        if (std::sscanf(text.c_str(), "w%d %d", &writer, &n) != 2 || writer < 0 ||
            writer >= WRITERS) {
            fault = "torn line: ";
            fault += text;
        } else if (lastByWriter[writer] >= 0 && n != lastByWriter[writer] + 1) {
            fault = "after line " + std::to_string(lastByWriter[writer]);
            fault += " came: ";
            fault += text;
        }
        // Torn lines get here too, hence the second range test. Moving on after a gap means one
        // lost line is not reported again for each line that follows.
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
    // A copy would remove the same listener id twice.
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
            // The threads hold a pointer to this object for stop_, so it must stay in place until
            // they are joined.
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
        // The flag must be set before the joins, or they would wait forever. The joins must finish
        // before the members go, because destroying a joinable std::thread ends the program.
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

// Polls until the condition holds, or gives up after 20 seconds so that a stuck log fails the test
// instead of hanging it.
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
    // Declared before the writers, so it is destroyed after them and no thread is left that could
    // call it while it goes.
    const ScopedListener counter([&total](LogLevel, std::string_view) { ++total; });
    const Writers writers;

    for (int round = 0; round < ROUNDS; ++round) {
        // Destroyed at the end of the round: a call after the removal would touch a dead
        // object, which the sanitizers report.
        Seen seen;
        // The optional lets the test remove the listener in the middle of the round. If an
        // assertion returns early, it is still destroyed before seen, which its lambda refers to.
        std::optional<ScopedListener> listener(
            std::in_place, [&seen](LogLevel, std::string_view line) { seen.Take(line); });
        ASSERT_TRUE(WaitUntil([&] { return seen.Lines() >= 20; })) << "round " << round;
        listener.reset();
        const int atRemoval = seen.Lines();
        const long mark = total.load();
        // Thirty more lines reaching the permanent counter show that the writers kept going, so an
        // unchanged count in seen means the removal worked and not that nothing was written.
        ASSERT_TRUE(WaitUntil([&] { return total.load() >= mark + 30; })) << "round " << round;
        EXPECT_EQ(seen.Lines(), atRemoval) << "a removed listener was called, round " << round;
        EXPECT_EQ(seen.fault, "") << "a listener lost or reordered a writer's lines, round "
                                  << round;
    }
}

TEST(LogTest, ListenersSeeEveryWholeLineFromSeveralThreads) {
    constexpr int THREADS = 4;
    constexpr int LINES = 2000;
    Log::SetEcho(false);
    std::mutex mutex;
    std::map<std::string, int> seen;
    std::atomic<int> warnings{0};
    const int counter = Log::AddListener([&](LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex);
        // Each text is unique, so a count above 1 is a line delivered twice, while a torn line
        // would add a key of its own.
        seen[std::string(line)]++;
        if (level == LogLevel::Warning) warnings++;
    });
    std::atomic<int> second{0};
    const int other = Log::AddListener([&](LogLevel, std::string_view) { second++; });

    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < LINES; ++i) {
                const std::string line = "thread " + std::to_string(t) + " line " +
                                         std::to_string(i) + std::string(40, 'x');
                // Odd numbers go out as warnings: 1000 of each thread's 2000 lines, 4000 in all.
                if (i % 2) {
                    Log::Warning(line);
                } else {
                    Log::Info(line);
                }
            }
        });
    }
    for (auto& w : writers)
        w.join();
    // Both lambdas refer to locals of this test, so they must be removed before it returns. The
    // error written afterwards must reach neither of them.
    Log::RemoveListener(counter);
    Log::RemoveListener(other);
    Log::Error("after removal");
    Log::SetEcho(true);

    EXPECT_EQ(seen.size(), static_cast<size_t>(THREADS * LINES)) << "no line lost or torn";
    for (const auto& [line, count] : seen)
        ASSERT_EQ(count, 1) << line;
    EXPECT_EQ(warnings.load(), THREADS * LINES / 2);
    EXPECT_EQ(second.load(), THREADS * LINES);
    EXPECT_FALSE(seen.contains("after removal"));
}

}  // namespace
