// The real one-shot timer: callbacks fire once, on the worker thread, in deadline order, and a
// destroyed timer drops what has not fired.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/ClockServices.h"

namespace {

using namespace std::chrono_literals;

// Callbacks write here on the timer's thread while the test polls from its own, so Add and Size
// share one mutex. Both vectors grow together: threads[i] is the thread that recorded order[i].
struct Record {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;

    void Add(int id) {
        std::lock_guard lock(mutex);
        order.push_back(id);
        threads.push_back(std::this_thread::get_id());
    }
    size_t Size() {
        std::lock_guard lock(mutex);
        return order.size();
    }
};

// Polls for up to five seconds, so a slow machine delays the test while a callback that never
// comes fails it instead of hanging it. The count is read again at the end to catch a late
// arrival.
bool WaitFor(Record& record, size_t count) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (record.Size() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    return record.Size() >= count;
}

TEST(ThreadOneShotTimer, FiresOnceEachInDeadlineOrderOnAnotherThread) {
    Record record;
    // Declared after the record, so it is destroyed first and no callback can outlive what it
    // refers to.
    Engine::ThreadOneShotTimer timer;
    timer.Schedule(60, [&] { record.Add(3); });
    timer.Schedule(20, [&] { record.Add(1); });
    timer.Schedule(40, [&] { record.Add(2); });
    timer.Schedule(40, [&] { record.Add(22); });  // same deadline: scheduling order
    ASSERT_TRUE(WaitFor(record, 4));
    std::this_thread::sleep_for(30ms);  // nothing fires twice
    EXPECT_EQ(record.order, (std::vector<int>{1, 2, 22, 3}));
    for (auto id : record.threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST(ThreadOneShotTimer, CallbackMayScheduleAgain) {
    Record record;
    Engine::ThreadOneShotTimer timer;
    timer.Schedule(5, [&] {
        record.Add(1);
        // This runs on the worker thread: the timer must not hold a lock that Schedule needs while
        // a callback runs, or the two would deadlock.
        timer.Schedule(5, [&] { record.Add(2); });
    });
    ASSERT_TRUE(WaitFor(record, 2));
    EXPECT_EQ(record.order, (std::vector<int>{1, 2}));
}

TEST(ThreadOneShotTimer, DestroyedTimerDropsPendingCallbacks) {
    std::atomic<int> fired = 0;
    {
        Engine::ThreadOneShotTimer timer;
        // Ten seconds is far longer than the timer lives, so a count of 0 means destruction did
        // not run the callback early.
        timer.Schedule(10'000, [&] { ++fired; });
    }
    EXPECT_EQ(fired.load(), 0);
}

}  // namespace
