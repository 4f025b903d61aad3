// The hint's search for a shortest solution, run on a worker thread so that no frame waits for
// it. One search at a time; the board polls for the answer once per frame. Where frames must
// come out the same on every run (the headless runner, tests), the answer is waited for in the
// first poll instead, so it always lands in the frame after the request.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>

#include "game/solver/Solver.h"

namespace Brisklane {

class HintSearch {
public:
    // Distinct positions the hint may search before it gives up (a few tenths of a second).
    static constexpr size_t MAX_STATES = 400'000;

    // Whether polls wait for the answer: true for deterministic frames, false (the default)
    // for a game that must never stall.
    static void SetWaitForAnswers(bool wait);
    static bool WaitsForAnswers();

    HintSearch();
    // Waits for a running search: it holds this object's solver.
    ~HintSearch();
    HintSearch(const HintSearch&) = delete;
    HintSearch& operator=(const HintSearch&) = delete;

    // Starts searching `position` (a search already running is waited for first).
    void Start(SolverPosition position);
    bool running() const { return running_; }
    // The answer once the search has finished (waiting for it when answers are waited for),
    // else none. Taking the answer ends the search.
    std::optional<SolverResult> Poll();

private:
    void Join();

    std::unique_ptr<PositionSolver> solver_;
    SolverPosition position_;
    SolverResult result_;
    std::atomic<bool> done_{false};
    bool running_ = false;
    std::thread worker_;
};

}  // namespace Brisklane
