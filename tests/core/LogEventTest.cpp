// The log's listeners and its UTF-8 repair, multicast events and the app-state notifier (the
// log under concurrent writers is in LogThreadsTest.cpp).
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

// Both texts are std::string and not character pointers, so that a case can hold a NUL in the
// middle.
struct Utf8Case {
    const char* name;
    std::string written;
    std::string heard;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class LogUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

// File names and file contents end up in log lines; listeners (the trace among them) only ever
// see valid UTF-8, every stray byte replaced by U+FFFD.
TEST_P(LogUtf8Test, ListenersHearValidUtf8) {
    // The echo and the listeners belong to the log as a whole, not to this test, so both are put
    // back before the check. The listener refers to a local variable and must be gone before the
    // test returns.
    Log::SetEcho(false);
    std::string heard;
    // Assigning to the string copies the line, so nothing depends on how long the view stays
    // valid.
    const int id = Log::AddListener([&](LogLevel, std::string_view line) { heard = line; });
    Log::Error(GetParam().written);
    Log::RemoveListener(id);
    Log::SetEcho(true);
    EXPECT_EQ(heard, GetParam().heard);
}

// U+FFFD takes three bytes in UTF-8. As a std::string it can be joined to the literals in the
// cases below with +.
const std::string REPLACED = "\xEF\xBF\xBD";

// The replacement goes in per byte, not per broken character: the cut-off "\xE2\x82" gives two.
// "\xC0\xAF" is a slash spelt in two bytes where one is enough, "\xED\xA0\x80" would be U+D800,
// half of a surrogate pair, and "\xF4\x90\x80\x80" would be U+110000, one past the last code
// point. They give two, three and four.
INSTANTIATE_TEST_SUITE_P(
    Lines, LogUtf8Test,
    ::testing::Values(
        Utf8Case{"Ascii", "Levels/Level_1", "Levels/Level_1"},
        Utf8Case{"MultiByte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x8D",
                 "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x8D"},
        Utf8Case{"Latin1Name", "Level_\xE9t\xE9", "Level_" + REPLACED + "t" + REPLACED},
        Utf8Case{"LoneContinuation", "a\x80z", "a" + REPLACED + "z"},
        Utf8Case{"CutShort", "a\xE2\x82", "a" + REPLACED + REPLACED},
        Utf8Case{"Overlong", "\xC0\xAF", REPLACED + REPLACED},
        Utf8Case{"Surrogate", "\xED\xA0\x80", REPLACED + REPLACED + REPLACED},
        Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", REPLACED + REPLACED + REPLACED + REPLACED},
        Utf8Case{"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventTest, CallsListenersInOrderAndHonoursRemoval) {
    Engine::Event<int> event;
    std::vector<std::string> calls;
    const int first = event.Add([&](int v) { calls.push_back("first " + std::to_string(v)); });
    event.Add([&](int v) { calls.push_back("second " + std::to_string(v)); });
    event.Invoke(1);
    event.Remove(first);
    // Removing an unknown id must leave the other listeners alone, which the count of 1 below
    // confirms.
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
    // The lambda reads `id` by reference because Add returns it after the lambda has been made.
    // During the first Invoke it removes itself and adds another listener, which stays silent
    // until the second Invoke; that call reaches the new listener alone, so both counters end at
    // 1. Walking the live list instead could destroy the function while it is still running.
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
    // The state is shared by the whole process, so the test relies on nothing having left it in
    // the background.
    ASSERT_EQ(AppState::Current(), AppLifecycle::Foreground) << "a process starts in front";
    std::vector<std::string> heard;
    const int id = AppState::Changed().Add([&](AppLifecycle state) {
        // Reads the state back inside the callback, which shows that it is stored before the
        // listeners are told.
        heard.push_back(std::string(Engine::AppLifecycleName(state)) + " now " +
                        Engine::AppLifecycleName(AppState::Current()));
    });
    // Repeats the starting state, so it is dropped: of the four reports, two are heard. The last
    // one also leaves the process in the foreground, as it was found.
    AppState::Report(AppLifecycle::Foreground);
    AppState::Report(AppLifecycle::Background);
    AppState::Report(AppLifecycle::Background);
    AppState::Report(AppLifecycle::Foreground);
    AppState::Changed().Remove(id);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"background now background", "foreground now foreground"}));
}

}  // namespace
