// The log's listeners under concurrent writers, multicast events and the app-state notifier.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/AppState.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"

namespace {

using Engine::Log;
using Engine::LogLevel;

TEST(LogTest, ListenersSeeEveryWholeLineFromSeveralThreads) {
    constexpr int THREADS = 4;
    constexpr int LINES = 2000;
    Log::SetEcho(false);
    std::mutex mutex;
    std::map<std::string, int> seen;
    std::atomic<int> warnings{0};
    const int counter = Log::AddListener([&](LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex);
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

TEST(EventTest, CallsListenersInOrderAndHonoursRemoval) {
    Engine::Event<int> event;
    std::vector<std::string> calls;
    const int first = event.Add([&](int v) { calls.push_back("first " + std::to_string(v)); });
    event.Add([&](int v) { calls.push_back("second " + std::to_string(v)); });
    event.Invoke(1);
    event.Remove(first);
    event.Remove(999);  // unknown ids are ignored
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "second 2"}));
    EXPECT_EQ(event.Count(), 1u);
    event.RemoveAll();
    EXPECT_TRUE(event.Empty());
}

TEST(EventTest, ChangesDuringACallTakeEffectFromTheNextCall) {
    Engine::Event<> event;
    int selfRemoving = 0;
    int added = 0;
    int id = 0;
    id = event.Add([&] {
        selfRemoving++;
        event.Remove(id);
        event.Add([&] { added++; });
    });
    event.Invoke();
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(added, 0);
    event.Invoke();
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(added, 1);
}

TEST(AppStateTest, ListenersHearEachChangeOnceAndRepeatsAreDropped) {
    using Engine::AppLifecycle;
    using Engine::AppState;
    ASSERT_EQ(AppState::Current(), AppLifecycle::Foreground) << "a process starts in front";
    std::vector<std::string> heard;
    const int id = AppState::Changed().Add([&](AppLifecycle state) {
        heard.push_back(std::string(Engine::AppLifecycleName(state)) + " now " +
                        Engine::AppLifecycleName(AppState::Current()));
    });
    AppState::Report(AppLifecycle::Foreground);
    AppState::Report(AppLifecycle::Background);
    AppState::Report(AppLifecycle::Background);
    AppState::Report(AppLifecycle::Foreground);
    AppState::Changed().Remove(id);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"background now background", "foreground now foreground"}));
}

}  // namespace
