// The hint: the top bar's "HintButton" asks the solver for a shortest solution from the
// board's position as it stands and shows its first move, the end to take pulsing and an
// arrow to the cell to drag it to, until the position changes. Each board has one free hint;
// after that a hint needs a rewarded video, which the executable provides through a
// HintRewardSource in the scene (the game knows nothing of advertisements). When no sequence
// of moves can win any more, the hint says so and offers Retry ("HintMessage" with its text
// and "HintRetryButton").
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/HintSearch.h"

namespace Brisklane {

class TangleHopGame;
class TangleSnake;
class GuideSprites;

// Grants a hint beyond the free one, for instance after a rewarded video.
class HintRewardSource : public Engine::Component {
public:
    // Called when the free hints have been used, so that the next hint can be ready in time.
    virtual void PrepareExtraHint() {}
    // Asks for one more hint; `answer` runs later on the main thread, true when it was earned.
    virtual void RequestExtraHint(std::function<void(bool earned)> answer) = 0;
};

class Hint {
public:
    static constexpr int FREE_HINTS = 1;
    static constexpr float NOTICE_SECONDS = 2.5f;  // how long "no hint found" stays

    // The move shown: which snake (index into the board's snakes), which end, where to.
    struct Move {
        size_t snake = 0;
        bool head = true;
        Engine::Cell target{0, 0};
    };

    // Finds the button and the message objects (any may be missing) and makes the ring and the
    // arrow under the board.
    Hint(TangleHopGame& board, const GuideSprites& sprites);

    // One frame: starts a waiting search, takes its answer, animates or clears what is shown.
    void Update(float dt);
    // The button's click: a free hint when one is left, else one asked of the reward source.
    void OnHintClicked();
    // One more hint, earned: searched for now, or kept for the next press while one is busy.
    void Grant();

    const std::optional<Move>& shown() const { return shown_; }
    bool unwinnable() const { return state_ == State::Unwinnable; }
    int freeHintsLeft() const { return freeHints_; }

private:
    enum class State { Idle, Waiting, Searching, Showing, Unwinnable, NoHint };

    void Request();
    void StartSearchWhenSettled();
    void TakeAnswer(const SolverResult& result);
    void ShowMove(const SolverMove& move);
    void ShowMessage(const char* text, bool offerRetry);
    void Clear();
    void Animate();
    void RefreshButton();
    const TangleSnake* ShownSnake() const;

    TangleHopGame& board_;
    State state_ = State::Idle;
    int freeHints_ = FREE_HINTS;
    std::optional<Move> shown_;
    int version_ = 0;  // the board's position version the search or hint belongs to
    float time_ = 0.0f;
    HintSearch search_;
    Engine::Handle<Engine::GameObject> videoSign_;
    Engine::Handle<Engine::GameObject> message_;
    Engine::Handle<Engine::Text> messageText_;
    Engine::Handle<Engine::GameObject> retry_;
    Engine::Handle<Engine::SpriteRenderer> ring_;
    Engine::Handle<Engine::SpriteRenderer> arrow_;
};

}  // namespace Brisklane
