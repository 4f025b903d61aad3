// The consent stand-in on the real worker timer: the whole consent step with the form answered
// on the main thread while callbacks arrive on the worker, and many threads asking at once.
// Meant to run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/ClockServices.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "quillmoor/Sdk/ConsentForm.h"
#include "quillmoor/Sdk/ConsentStandIn.h"
#include "tests/core/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using namespace Quillmoor::Sdk;

// Callback results written on the worker and read on the test's thread.
struct Calls {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<std::optional<ConsentError>> errors;

    ConsentCallback Callback() {
        return [this](const std::optional<ConsentError>& error) {
            std::lock_guard lock(mutex);
            threads.push_back(std::this_thread::get_id());
            errors.push_back(error);
        };
    }
    size_t Count() {
        std::lock_guard lock(mutex);
        return threads.size();
    }
};

// Runs `frame` about every millisecond until `done` holds or five seconds have passed.
template <class Done, class Frame>
bool RunUntil(Done done, Frame frame) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        frame();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The consent step as the module runs it: update, then in its callback the form; the main
// thread steps frames, reads the snapshot every frame and clicks Accept once the form is up.
TEST(ConsentStandInThreads, ConsentStepWithTheFormOnTheMainThreadAndCallbacksOnTheWorker) {
    TestSupport::TempDir dir;
    Calls update, dismissed;  // outlive the timer, which may hold callbacks to them
    Engine::ThreadOneShotTimer timer;
    ConsentStandInSettings settings;
    settings.callbackDelayMs = 5;
    ConsentStandIn standIn(settings, dir / "prefs.consent.json", timer, false);
    Engine::World world;
    standIn.AttachToWorld(world);

    ConsentCallback onUpdate = update.Callback();
    standIn.RequestConsentInfoUpdate({}, [&](const std::optional<ConsentError>& error) {
        onUpdate(error);
        standIn.LoadAndShowConsentFormIfRequired(dismissed.Callback());
    });
    int framesWithForm = 0;
    const bool answered = RunUntil(
        [&] { return dismissed.Count() > 0; },
        [&] {
            world.input.BeginFrame();
            world.Step(1.0f / 60.0f);
            if (!standIn.Snapshot().formShown) return;
            if (++framesWithForm == 2) {
                world.Find(ConsentForm::ACCEPT_BUTTON)->GetComponent<Engine::Button>()->Press();
            }
        });
    ASSERT_TRUE(answered) << "the form was never answered (" << framesWithForm << " frames up)";
    std::this_thread::sleep_for(20ms);  // room for a second call that must not come

    ASSERT_EQ(update.Count(), 1u);
    ASSERT_EQ(dismissed.Count(), 1u);
    EXPECT_FALSE(update.errors[0]);
    EXPECT_FALSE(dismissed.errors[0]);
    EXPECT_NE(update.threads[0], std::this_thread::get_id());
    EXPECT_NE(dismissed.threads[0], std::this_thread::get_id());
    EXPECT_EQ(standIn.status(), ConsentStatus::Obtained);
    EXPECT_TRUE(standIn.CanRequestAds());
}

// Updates, form requests, resets and queries from several threads at once: every callback
// runs exactly once and no query sees a torn state.
TEST(ConsentStandInThreads, ManyThreadsAtOnceEachCallbackRunsOnce) {
    TestSupport::TempDir dir;
    Calls calls;
    Engine::ThreadOneShotTimer timer;
    ConsentStandInSettings settings;
    settings.callbackDelayMs = 1;
    ConsentStandIn standIn(settings, dir / "prefs.consent.json", timer, true);

    constexpr int THREADS = 4;
    constexpr int ROUNDS = 25;
    constexpr size_t EXPECTED = 2 * THREADS * ROUNDS;
    std::atomic<int> tornSnapshots = 0;
    std::atomic<bool> stopReading = false;
    // Reads all the time, so that a write the worker made outside the lock meets a read.
    auto readUntilStopped = [&] {
        while (!stopReading) {
            const ConsentStandInSnapshot s = standIn.Snapshot();
            const bool allows = s.status == "NotRequired" || s.status == "Obtained";
            if (s.canRequestAds != allows) ++tornSnapshots;
            standIn.GetPrivacyOptionsRequirementStatus();
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(readUntilStopped);
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                const auto geography =
                    (i + t) % 2 ? ConsentDebugGeography::EEA : ConsentDebugGeography::NotEEA;
                ConsentRequestParameters parameters;
                parameters.debugSettings = ConsentDebugSettings{geography, {}};
                standIn.RequestConsentInfoUpdate(parameters, calls.Callback());
                standIn.LoadAndShowConsentFormIfRequired(calls.Callback());
                if (t == 0 && i % 5 == 0) standIn.Reset();
                standIn.CanRequestAds();
            }
        });
    }
    EXPECT_TRUE(RunUntil([&] { return calls.Count() >= EXPECTED; }, [] {}));
    stopReading = true;
    for (std::thread& thread : threads)
        thread.join();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.Count(), EXPECTED);
    EXPECT_EQ(tornSnapshots.load(), 0);
}

}  // namespace
