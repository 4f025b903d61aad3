// The headless session's timer: callbacks fall due by the session's time, not the wall clock,
// and run on a worker thread that FireDue waits for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/tanglehop/SessionTimer.h"

namespace {

using TangleHop::SessionTimer;

TEST(SessionTimerTest, FiresByDeadlineThenSchedulingOrderOnAWorkerThatFireDueWaitsFor) {
    SessionTimer timer;
    std::vector<std::string> fired;  // written on the worker, read after FireDue returned
    std::vector<std::thread::id> threads;
    auto note = [&](std::string name) {
        return [&, name] {
            fired.push_back(name);
            threads.push_back(std::this_thread::get_id());
        };
    };
    timer.Schedule(300, note("c 300"));
    timer.Schedule(100, note("a 100"));
    timer.Schedule(300, note("d 300, after c"));
    timer.Schedule(-5, note("now, a negative delay"));
    timer.Schedule(200, {});  // empty: ignored
    EXPECT_EQ(timer.PendingCount(), 4u);

    timer.FireDue(0.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"now, a negative delay"}));
    timer.FireDue(0.0999);
    EXPECT_EQ(fired.size(), 1u) << "not due 0.1 ms early";
    timer.FireDue(0.3);
    EXPECT_EQ(fired, (std::vector<std::string>{"now, a negative delay", "a 100", "c 300",
                                               "d 300, after c"}));
    EXPECT_EQ(timer.PendingCount(), 0u);
    for (const std::thread::id id : threads)
        EXPECT_NE(id, std::this_thread::get_id()) << "callbacks come from another thread";
}

TEST(SessionTimerTest, DelaysCountFromTheLastFiringPointAndChainedCallbacksKeepTheirPlace) {
    SessionTimer timer;
    std::vector<std::string> fired;
    timer.FireDue(1.0);
    // Scheduled between firing points: due 0.5 s after the last one, at 1.5.
    timer.Schedule(500, [&] {
        fired.push_back("first, due at 1.5");
        // Inside a callback the clock is the firing point, 2.0: due at 2.0 and at 3.0.
        timer.Schedule(0, [&] { fired.push_back("chained, due at 2.0"); });
        timer.Schedule(1000, [&] { fired.push_back("chained, due at 3.0"); });
    });
    timer.Schedule(600, [&] { fired.push_back("second, due at 1.6"); });
    timer.FireDue(1.4);
    EXPECT_TRUE(fired.empty());
    timer.FireDue(2.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"first, due at 1.5", "second, due at 1.6",
                                               "chained, due at 2.0"}))
        << "a callback that falls due in this pass runs in it, in deadline order";
    timer.FireDue(1.0);  // the clock does not go back: delays still count from 2.0
    timer.Schedule(500, [&] { fired.push_back("late, due at 2.5"); });
    timer.FireDue(2.4);
    EXPECT_EQ(fired.size(), 3u);
    timer.FireDue(3.0);
    ASSERT_EQ(fired.size(), 5u);
    EXPECT_EQ(fired[3], "late, due at 2.5");
    EXPECT_EQ(fired[4], "chained, due at 3.0");
}

TEST(SessionTimerTest, DestroyingTheTimerDropsWhatHasNotFired) {
    bool fired = false;
    auto token = std::make_shared<int>(0);
    {
        SessionTimer timer;
        timer.Schedule(10, [&fired, token] { fired = true; });
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_FALSE(fired);
    EXPECT_EQ(token.use_count(), 1) << "the dropped callback is released";
}

}  // namespace
