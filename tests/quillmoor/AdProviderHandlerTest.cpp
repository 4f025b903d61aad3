// The provider base: initialisation outcome and the load-retry back-off.
#include <gtest/gtest.h>

#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "tests/quillmoor/ModuleFixture.h"

namespace QuillmoorTest {
namespace {

using namespace Quillmoor;
using Strings = std::vector<std::string>;

class AdProviderHandlerTest : public ModuleFixture {
protected:
    // Each test begins with a started fake provider, one frame already run and an empty log, so it
    // sees only the lines it causes itself.
    void SetUp() override {
        ModuleFixture::SetUp();
        Start({AdProvider::Dummy});
        Step();
        provider = Provider(AdProvider::Dummy);
        log.Clear();
    }
    // Belongs to the current start. A test that calls Restart has to fetch it again with Provider
    // before using it.
    FakeProvider* provider = nullptr;
};

TEST_F(AdProviderHandlerTest, ConsecutiveFailuresBackOffFiveTimesThenGiveUp) {
    // What one failure must produce: the delay, the end of the log line and the counter, which
    // already holds the number of the next attempt. After the first failure the line says attempt
    // 1 and the counter says 2.
    struct Expected {
        int64_t milliseconds;  // 0: no retry
        const char* line;
        int counterAfter;
    };
    const Expected expected[] = {{2000, "Retrying in 2s (attempt 1/5)", 2},
                                 {4000, "Retrying in 4s (attempt 2/5)", 3},
                                 {8000, "Retrying in 8s (attempt 3/5)", 4},
                                 {16000, "Retrying in 16s (attempt 4/5)", 5},
                                 {32000, "Retrying in 32s (attempt 5/5)", 6}};
    for (const Expected& e : expected) {
        log.Clear();
        // Reports a failure directly, with no load behind it. No frame runs in this loop either,
        // so the counter is shown to advance with the failure and not with the retry.
        provider->FailLoad(AdType::Interstitial, "No fill");
        ASSERT_EQ(timer.scheduled.size(), 1u);
        EXPECT_EQ(timer.scheduled[0].milliseconds, e.milliseconds);
        EXPECT_EQ(provider->InterstitialRetryAttempt(), e.counterAfter);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, Engine::LogLevel::Warning);
        EXPECT_EQ(
            log.lines()[0].text,
            std::string("[AdsManager]: Dummy Interstitial ad failed to load: No fill. ") + e.line);
        // Empties the schedule, so the size check of the next round sees one new entry and not a
        // pile of old ones.
        timer.FireAll();
    }
    log.Clear();
    // The sixth failure in a row is past the limit: no timer, the level rises from warning to
    // error, and the counter stays at 6.
    provider->FailLoad(AdType::Interstitial, "No fill");
    EXPECT_TRUE(timer.scheduled.empty());
    EXPECT_EQ(provider->InterstitialRetryAttempt(), 6);
    EXPECT_EQ(log.lines().at(0).level, Engine::LogLevel::Error);
    EXPECT_EQ(
        log.texts(),
        Strings{"[AdsManager]: Dummy Interstitial ad failed to load after 5 attempts: No fill"});
    EXPECT_EQ(provider->RewardedRetryAttempt(), 1) << "each format counts on its own";

    // A successful load starts the count again.
    provider->LoadSucceeded(AdType::Interstitial);
    provider->FailLoad(AdType::Interstitial, "No fill");
    ASSERT_EQ(timer.scheduled.size(), 1u);
    EXPECT_EQ(timer.scheduled[0].milliseconds, 2000);
    EXPECT_EQ(provider->InterstitialRetryAttempt(), 2);
}

TEST_F(AdProviderHandlerTest, TheRetryRunsInTheFrameStepAfterTheTimerFires) {
    provider->FailLoad(AdType::RewardedVideo, "Timeout");
    // Thirty frames do not bring the retry closer, since it depends on the timer and not on
    // frames.
    Step(30);
    EXPECT_EQ(provider->retries, 0) << "the timer has not fired";
    timer.FireAll();
    EXPECT_EQ(provider->retries, 0);
    // The fired timer has only queued the retry, which keeps provider code out of the timer's
    // callback. The next step drains the queue and runs it.
    EXPECT_EQ(AdsManager::QueuedEventCount(), 1u);
    Step();
    EXPECT_EQ(provider->retries, 1);
    // Already 2 since the failure; running the retry does not count as another attempt.
    EXPECT_EQ(provider->RewardedRetryAttempt(), 2);
}

TEST_F(AdProviderHandlerTest, WithoutVerboseLoggingTheTimingIsTheSameAndNothingIsLogged) {
    Restart();
    // Set between Restart and Start, so the new start picks it up.
    module["verboseLogging"] = false;
    Start({AdProvider::Dummy});
    provider = Provider(AdProvider::Dummy);
    std::vector<int64_t> delays;
    for (int i = 0; i < 6; ++i) {
        provider->FailLoad(AdType::RewardedVideo, "No fill");
        // Collected before FireAll clears the schedule. Six failures give five delays, because the
        // last one schedules nothing.
        for (const auto& entry : timer.scheduled)
            delays.push_back(entry.milliseconds);
        timer.FireAll();
    }
    EXPECT_EQ(delays, (std::vector<int64_t>{2000, 4000, 8000, 16000, 32000}));
    EXPECT_EQ(provider->RewardedRetryAttempt(), 6);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AdProviderHandlerTest, AFailedInitialisationStaysUninitialisedAndRaisesNoEvent) {
    Restart();
    int raised = 0;
    // Subscribed after Restart and before Start, so an event raised during the start-up would be
    // counted.
    AdsManager::AdProviderInitialized.Add([&](AdProvider) { ++raised; });
    Start({AdProvider::Dummy}, FakeProvider::Init::Fail);
    Step(2);
    EXPECT_FALSE(Provider(AdProvider::Dummy)->IsInitialized());
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(log.lines().at(0).level, Engine::LogLevel::Warning);
    EXPECT_EQ(log.lines().at(0).text, "[AdsManager]: Dummy provider failed to initialize.");
}

TEST_F(AdProviderHandlerTest, InitAsyncCompletesWithTheProvidersResultOrError) {
    // Built outside the manager to look at the returned task alone. AdMob is just the identity
    // given to the fake here.
    FakeProvider later(AdProvider::AdMob, FakeProvider::Init::Later);
    auto pending = later.InitAsync();
    EXPECT_FALSE(pending.IsCompleted());
    later.FinishInit(true);
    ASSERT_TRUE(pending.IsCompleted());
    EXPECT_TRUE(pending.Result());
    EXPECT_TRUE(later.IsInitialized());

    FakeProvider throwing(AdProvider::AdMob, FakeProvider::Init::Throw);
    // The exception does not escape InitAsync. It is held in the task, which counts as completed
    // and carries an error, so a caller must check HasError before reading the result.
    auto failed = throwing.InitAsync();
    EXPECT_TRUE(failed.IsCompleted());
    EXPECT_TRUE(failed.HasError());
    EXPECT_FALSE(throwing.IsInitialized());
}

}  // namespace
}  // namespace QuillmoorTest
