#include "game/HintSearch.h"

namespace Brisklane {
namespace {

std::atomic<bool> waitForAnswers{false};

}  // namespace

void HintSearch::SetWaitForAnswers(bool wait) {
    waitForAnswers = wait;
}

bool HintSearch::WaitsForAnswers() {
    return waitForAnswers;
}

HintSearch::HintSearch() : solver_(std::make_unique<PositionSolver>()) {}

HintSearch::~HintSearch() {
    Join();
}

void HintSearch::Join() {
    if (worker_.joinable()) worker_.join();
}

void HintSearch::Start(SolverPosition position) {
    Join();
    position_ = std::move(position);
    done_ = false;
    running_ = true;
    // A state cap only, never a time cap: the same position gets the same answer on every
    // machine, however loaded.
    worker_ = std::thread([this] {
        SolverLimits limits;
        limits.maxStates = MAX_STATES;
        result_ = solver_->Solve(position_, limits);
        done_.store(true, std::memory_order_release);
    });
}

std::optional<SolverResult> HintSearch::Poll() {
    if (!running_) return std::nullopt;
    if (!WaitsForAnswers() && !done_.load(std::memory_order_acquire)) return std::nullopt;
    Join();
    running_ = false;
    return std::move(result_);
}

}  // namespace Brisklane
