// The ads manager's per-frame step, the module's hot path: an idle frame, a frame that runs a
// batch of queued callbacks, and a frame drained while another thread keeps queueing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "quillmoor/Monetization/Advertisement/AdsManager.h"

namespace {

using Quillmoor::AdsManager;
using Quillmoor::SimpleCallback;

void BM_FrameStepIdle(benchmark::State& state) {
    for (auto _ : state)
        AdsManager::Update();
}
BENCHMARK(BM_FrameStepIdle);

void BM_FrameStepRunsQueuedCallbacks(benchmark::State& state) {
    int ran = 0;
    const SimpleCallback work = [&ran] { ++ran; };
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i)
            AdsManager::CallEventInMainThread(work);
        AdsManager::Update();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameStepRunsQueuedCallbacks)->Arg(1)->Arg(16)->Arg(256);

// Each queued callback is a fresh closure, as the relays make them.
void BM_FrameStepWhileAnotherThreadQueues(benchmark::State& state) {
    std::atomic<bool> stop{false};
    std::atomic<int64_t> queued{0};
    std::thread producer([&] {
        while (!stop) {
            AdsManager::CallEventInMainThread([] {});
            ++queued;
        }
    });
    for (auto _ : state)
        AdsManager::Update();
    stop = true;
    producer.join();
    AdsManager::Update();
    state.counters["queued"] = static_cast<double>(queued);
}
BENCHMARK(BM_FrameStepWhileAnotherThreadQueues)->UseRealTime();

}  // namespace
