// Work from other threads reaches the main thread only through the manager's queue: every
// callback once, in order per thread, none lost; retries from the real worker-thread timer and
// consent answers from other threads continue on the main thread. Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "engine/core/ClockServices.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Platform.h"
#include "tests/quillmoor/ModuleFixture.h"

namespace QuillmoorTest {
namespace {

using namespace Quillmoor;
using namespace std::chrono_literals;

// Adds to the shared fixture a bounded wait and the id of the test's own thread, the one that
// calls `Step` and `AdsManager::Update` in these tests.
class ThreadsTest : public ModuleFixture {
protected:
    // Steps frames until `done` holds, for five seconds at most.
    template <class Done>
    bool StepUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Step();
            // The short pause gives worker threads time to queue their work between frames.
            std::this_thread::sleep_for(100us);
        }
        // Asks once more, so a condition met by the very last step still counts although the
        // deadline has passed.
        return done();
    }
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(ThreadsTest, CallbacksFromManyThreadsRunOnceEachInOrderPerThread) {
    constexpr int PRODUCERS = 4;
    constexpr int PER_PRODUCER = 20000;
    constexpr int FOLLOW_UP_EVERY = 1000;
    // Written by the callbacks, so by the main thread only.
    std::vector<std::vector<int>> ran(PRODUCERS);
    std::vector<std::vector<int>> followUps(PRODUCERS);
    int offMainThread = 0;
    // Counts the producers still queuing. It is atomic because each producer lowers it while the
    // main thread polls it.
    std::atomic<int> producing{PRODUCERS};
    std::vector<std::thread> producers;
    for (int p = 0; p < PRODUCERS; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < PER_PRODUCER; ++i) {
                // `p` and `i` are captured by value because the callback runs later, when the loop
                // has moved on. The results are captured by reference and outlive the queue's use
                // of them.
                AdsManager::CallEventInMainThread([&, p, i] {
                    offMainThread += std::this_thread::get_id() != mainThread;
                    ran[p].push_back(i);
                    if (i % FOLLOW_UP_EVERY == 0) {
                        // Queues from inside a running callback, so `Update` must cope with its
                        // queue growing while it works through it.
                        AdsManager::CallEventInMainThread([&, p, i] { followUps[p].push_back(i); });
                    }
                });
            }
            // Comes after the producer's last call, so a count of 0 means that everything from the
            // producers has been handed over.
            --producing;
        });
    }
    // The order of the two conditions matters: `producing` is read first, so when it is 0 the
    // queue count that follows cannot miss a late producer's callback. Swapped, the queue could
    // look empty just before the last callbacks arrive.
    while (producing > 0 || AdsManager::QueuedEventCount() > 0)
        AdsManager::Update();
    for (std::thread& producer : producers)
        producer.join();
    AdsManager::Update();

    std::vector<int> expected(PER_PRODUCER);
    std::iota(expected.begin(), expected.end(), 0);
    std::vector<int> expectedFollowUps;
    // Gives 0, 1000, ... 19000, which is 20 follow-ups per producer.
    for (int i = 0; i < PER_PRODUCER; i += FOLLOW_UP_EVERY)
        expectedFollowUps.push_back(i);
    for (int p = 0; p < PRODUCERS; ++p) {
        // Comparing whole vectors catches a lost, a repeated and a misplaced callback at once.
        EXPECT_EQ(ran[p], expected) << "producer " << p;
        EXPECT_EQ(followUps[p], expectedFollowUps) << "producer " << p;
    }
    EXPECT_EQ(offMainThread, 0);
    EXPECT_EQ(AdsManager::QueuedEventCount(), 0u);
}

TEST_F(ThreadsTest, RelaysFromOtherThreadsRaiseTheirEventsOnTheMainThread) {
    Start();
    Step();
    int displayed = 0;
    int offMainThread = 0;
    AdsManager::AdDisplayed.Add([&](AdProvider, AdType) {
        ++displayed;
        offMainThread += std::this_thread::get_id() != mainThread;
    });
    std::vector<std::thread> sdkThreads;
    for (int t = 0; t < 3; ++t) {
        sdkThreads.emplace_back([] {
            for (int i = 0; i < 300; ++i)
                AdsManager::OnProviderAdDisplayed(AdProvider::Dummy, AdType::Interstitial);
        });
    }
    // EXPECT rather than ASSERT, so a timeout still reaches the joins below; destroying a joinable
    // `std::thread` would end the whole program.
    EXPECT_TRUE(StepUntil([&] { return displayed == 900; })) << displayed;
    for (std::thread& thread : sdkThreads)
        thread.join();
    // One more frame after the joins would bring out a surplus event, so the exact count, 3
    // threads times 300, is checked again.
    Step();
    EXPECT_EQ(displayed, 900);
    EXPECT_EQ(offMainThread, 0);
}

// The real worker-thread timer, a thousand times faster, so the back-off is quick.
class FastTimer final : public Engine::IOneShotTimer {
public:
    // Records the delay as asked for, then waits a thousandth of it: 2000 becomes 2 ms. The
    // division is of integers, so a delay below 1000 becomes 0. The lock is released before the
    // real timer is called.
    void Schedule(int64_t milliseconds, std::function<void()> callback) override {
        {
            std::lock_guard lock(mutex_);
            asked_.push_back(milliseconds);
        }
        timer_.Schedule(milliseconds / 1000, std::move(callback));
    }
    std::vector<int64_t> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    std::mutex mutex_;
    std::vector<int64_t> asked_;
    Engine::ThreadOneShotTimer timer_;
};

TEST_F(ThreadsTest, RetriesFromTheWorkerTimerRunOnTheMainThread) {
    FastTimer fast;
    Platform::SetTimer(&fast);
    Start();
    Step();
    FakeProvider* provider = Provider(AdProvider::Dummy);
    // Each round waits for its retry before the next failure, so the delays double one at a time:
    // 2000, 4000, 8000.
    for (int failure = 1; failure <= 3; ++failure) {
        provider->FailLoad(AdType::Interstitial, "No fill");
        ASSERT_TRUE(StepUntil([&] { return provider->retries == failure; })) << failure;
        EXPECT_EQ(provider->retryThread, mainThread);
    }
    EXPECT_EQ(fast.asked(), (std::vector<int64_t>{2000, 4000, 8000}));
    // The attempt number starts at 1 and grows with each failure, so three failures leave it at 4;
    // a successful load sets it back to 1.
    EXPECT_EQ(provider->InterstitialRetryAttempt(), 4);
    provider->LoadSucceeded(AdType::Interstitial);
    EXPECT_EQ(provider->InterstitialRetryAttempt(), 1);
    // `fast` is a local that was handed over by address, so the fixture's timer takes its place
    // again before the test returns.
    Platform::SetTimer(&timer);
}

TEST_F(ThreadsTest, ConsentAnsweredOnOtherThreadsContinuesStartUpOnTheMainThread) {
    auto consent = std::make_shared<FakeConsent>();
    consent->otherThreads = true;
    // Installed before `Start`, so that start-up asks this fake for consent.
    Sdk::ConsentSdk::Install(consent);
    ads["isUMPEnabled"] = true;
    std::vector<std::thread::id> initialisedOn;
    AdsManager::AdProviderInitialized.Add(
        [&](AdProvider) { initialisedOn.push_back(std::this_thread::get_id()); });
    Start();
    EXPECT_TRUE(StepUntil([&] { return !initialisedOn.empty(); }));
    consent->JoinAll();
    // Compares the whole list, so a second initialisation fails the test just as one on a wrong
    // thread does.
    EXPECT_EQ(initialisedOn, std::vector<std::thread::id>{mainThread});
    EXPECT_TRUE(Provider(AdProvider::Dummy)->IsInitialized());
    EXPECT_TRUE(AdsManager::IsFirstAdLoaded());
    EXPECT_EQ(AdsManager::CurrentLoadingTaskIndex(), 1);
    EXPECT_EQ(consent->forms, 1);
    EXPECT_TRUE(log.Has("[UMP]: Consent not granted."));
    EXPECT_TRUE(
        log.Has("[Monetization]: Loading task 'UMP Consent' completed with status: "
                "Completed"));
}

}  // namespace
}  // namespace QuillmoorTest
