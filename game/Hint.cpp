/*
 * Shows the player one move at a time, driven by a state machine that Update steps. A press spends
 * a free hint or asks the reward source for one; Request then waits for the board to settle, a
 * search runs from that position, and TakeAnswer shows a move or a message. The position version
 * taken when the search starts ties the answer to its position: a later change discards the answer
 * or hides the shown move. Button and reward callbacks hold a handle to the board, not `this`, so
 * they do nothing once the board is gone.
 */
#include "game/Hint.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GuideSprites.h"
#include "game/TangleHopGame.h"
#include "game/solver/BoardPosition.h"

namespace Brisklane {
namespace {

constexpr int GUIDE_ORDER = 11;
constexpr float GUIDE_HEIGHT = 0.11f;
constexpr float RING_SIZE = 1.05f;    // of a cell
constexpr float ARROW_SIZE = 0.7f;    // of a cell
constexpr float ARROW_PLACE = 0.75f;  // of the way from the end to the target cell
constexpr float PULSE_RATE = 2.0f;    // pulses per second
const Engine::Color GUIDE_COLOR{1.0f, 1.0f, 1.0f, 0.95f};

// The guide is a child of the board, turned 90 degrees about x so that the upright sprite lies
// flat, and stays inactive until ShowMove needs it.
Engine::SpriteRenderer* MakeGuide(Engine::World& world, Engine::GameObject& board, const char* name,
                                  std::shared_ptr<Engine::Sprite> sprite) {
    Engine::GameObject* object = world.CreateObject(name, &board);
    auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
    renderer->sprite = std::move(sprite);
    renderer->color = GUIDE_COLOR;
    renderer->sortingOrder = GUIDE_ORDER;
    object->transform.localRotation = Engine::QuatFromEuler(Vec3(90.0f, 0.0f, 0.0f));
    object->SetActive(false);
    return renderer;
}

void SetShown(const Engine::Handle<Engine::SpriteRenderer>& renderer, bool shown) {
    if (Engine::SpriteRenderer* r = renderer.Get()) r->gameObject().SetActive(shown);
}

// A null handle or a snake already in its hole does not hold the search up; only one outside with
// enteringHole or autoSolving set does.
bool Settled(const TangleHopGame& board) {
    for (const auto& handle : board.allSnakes()) {
        const TangleSnake* snake = handle.Get();
        if (snake && !snake->inHole && (snake->enteringHole || snake->autoSolving)) return false;
    }
    return true;
}

}  // namespace

Hint::Hint(TangleHopGame& board, const GuideSprites& sprites) : board_(board) {
    Engine::World& world = board.world();
    ring_ = MakeGuide(world, board.gameObject(), "HintRing", sprites.ring());
    arrow_ = MakeGuide(world, board.gameObject(), "HintArrow", sprites.arrow());

    // The message panel is optional: without it the handles stay empty, and ShowMessage and Clear
    // skip it, so moves can still be shown.
    if (Engine::GameObject* message = board.FindInactiveQuietly("HintMessage")) {
        message_ = message;
        if (Engine::Transform* text =
                TangleHopGame::FindDeep(&message->transform, "HintMessageText")) {
            messageText_ = TangleHopGame::LabelOf(&text->gameObject());
        }
        if (Engine::Transform* retry =
                TangleHopGame::FindDeep(&message->transform, "HintRetryButton")) {
            retry_ = &retry->gameObject();
            if (auto* button = retry->gameObject().GetComponent<Engine::Button>()) {
                const Engine::Handle<TangleHopGame> self(&board);
                button->onClick.AddListener([self] {
                    if (TangleHopGame* live = self.Get()) live->ReloadActiveScene();
                });
            }
        }
        message->SetActive(false);
    }

    Engine::GameObject* object = world.Find("HintButton");
    Engine::Button* button = object ? object->GetComponent<Engine::Button>() : nullptr;
    if (!button) {
        Engine::Log::Warning("Hint button not found in scene: HintButton");
        return;
    }
    if (Engine::Transform* sign = TangleHopGame::FindDeep(&object->transform, "VideoSign")) {
        videoSign_ = &sign->gameObject();
    }
    const Engine::Handle<TangleHopGame> self(&board);
    button->onClick.AddListener([self] {
        if (TangleHopGame* live = self.Get(); live && live->_hint) live->_hint->OnHintClicked();
    });
    RefreshButton();
}

void Hint::OnHintClicked() {
    // Only Idle accepts a press, so pressing again during a search or while a hint is shown costs
    // nothing.
    if (!board_.isPlaying() || state_ != State::Idle) return;
    HintRewardSource* source = board_.world().FindObjectOfType<HintRewardSource>();
    if (freeHints_ > 0) {
        freeHints_--;
        RefreshButton();
        // With the last free hint spent, the next press will normally need the source, so it is
        // told to prepare ahead of time.
        if (freeHints_ == 0 && source) source->PrepareExtraHint();
        Request();
        return;
    }
    if (!source) return;
    const Engine::Handle<TangleHopGame> self(&board_);
    source->RequestExtraHint([self](bool earned) {
        TangleHopGame* live = self.Get();
        if (earned && live && live->_hint) live->_hint->Grant();
    });
}

void Hint::Grant() {
    if (!board_.isPlaying() || state_ != State::Idle) {
        // Earned while another hint was still on its way: kept for the next press.
        freeHints_++;
        RefreshButton();
        return;
    }
    Request();
}

void Hint::Request() {
    Clear();
    state_ = State::Waiting;
}

void Hint::Update(float dt) {
    if (!board_.isPlaying()) {
        if (state_ != State::Idle) Clear();
        return;
    }
    time_ += dt;
    switch (state_) {
        case State::Waiting:
            StartSearchWhenSettled();
            break;
        case State::Searching:
            if (std::optional<SolverResult> result = search_.Poll()) TakeAnswer(*result);
            break;
        case State::Showing:
            if (board_.positionVersion() != version_) {
                Clear();
            } else {
                Animate();
            }
            break;
        case State::NoHint:
            if (time_ >= NOTICE_SECONDS) Clear();
            break;
        case State::Idle:
        case State::Unwinnable:
            break;
    }
}

// Snakes on their way into a hole still hold cells for a moment; the search starts once they
// have gone, from the position the player will move in.
void Hint::StartSearchWhenSettled() {
    if (!Settled(board_)) return;
    // Version and position are taken in the same call, so an equal version later means the answer
    // still fits the board.
    version_ = board_.positionVersion();
    search_.Start(PositionFromBoard(board_));
    state_ = State::Searching;
}

void Hint::TakeAnswer(const SolverResult& result) {
    if (board_.positionVersion() != version_) {
        // The player moved while the search ran: its answer is for a position that has gone.
        state_ = State::Waiting;
        return;
    }
    switch (result.status) {
        case SolveStatus::Solved:
            // Solved with no moves leaves nothing to point at, so the hint simply ends.
            if (result.moves.empty()) {
                Clear();
            } else {
                ShowMove(result.moves.front());
            }
            return;
        case SolveStatus::None:
            // This is a real answer, so the hint stays spent. Update has no step out of Unwinnable
            // during play, so the message and its retry button remain until the board stops
            // playing.
            ShowMessage("No way to win from here", true);
            state_ = State::Unwinnable;
            return;
        case SolveStatus::Unknown:
        case SolveStatus::Longer:  // only with a move limit, which the hint does not set
        case SolveStatus::Invalid:
            // Not the player's fault: the hint is given back.
            freeHints_++;
            // The count may have risen from 0 to 1, in which case the video sign has to go off
            // again.
            RefreshButton();
            ShowMessage("No hint found here", false);
            state_ = State::NoHint;
            return;
    }
}

void Hint::ShowMove(const SolverMove& move) {
    shown_ = Move{move.snake, move.end == SnakeEnd::Head, move.to};
    state_ = State::Showing;
    // Restarting the clock starts the pulse at its middle value. Animate then runs at once, so the
    // guides are not drawn for a frame where the last hint left them.
    time_ = 0.0f;
    SetShown(ring_, true);
    SetShown(arrow_, true);
    Animate();
}

void Hint::ShowMessage(const char* text, bool offerRetry) {
    time_ = 0.0f;
    if (Engine::Text* label = messageText_.Get()) label->text = text;
    if (Engine::GameObject* retry = retry_.Get()) retry->SetActive(offerRetry);
    if (Engine::GameObject* message = message_.Get()) message->SetActive(true);
}

void Hint::Clear() {
    state_ = State::Idle;
    shown_.reset();
    SetShown(ring_, false);
    SetShown(arrow_, false);
    if (Engine::GameObject* message = message_.Get()) message->SetActive(false);
}

const TangleSnake* Hint::ShownSnake() const {
    const auto& snakes = board_.allSnakes();
    // Null when no move is shown, when the index lies outside the board's list, or when the snake
    // itself is gone; Animate then leaves the guides as they are.
    return shown_ && shown_->snake < snakes.size() ? snakes[shown_->snake].Get() : nullptr;
}

// The ring pulses round the end to take; the arrow lies mostly in the target cell, pointing
// there, and breathes with the ring.
void Hint::Animate() {
    const TangleSnake* snake = ShownSnake();
    Engine::SpriteRenderer* ring = ring_.Get();
    Engine::SpriteRenderer* arrow = arrow_.Get();
    if (!snake || snake->segments.empty() || !ring || !arrow) return;
    const Engine::Cell end = shown_->head ? snake->segments.front() : snake->segments.back();
    const Vec3 from = board_.GridToWorld(end.x, end.y);
    const Vec3 to = board_.GridToWorld(shown_->target.x, shown_->target.y);
    // Runs between 0 and 1 twice a second. The ring's size thus swings from 0.945 to 1.155 cells
    // (1.05 times 0.9 to 1.1), and the arrow's alpha from 0.70 to 0.95.
    const float pulse = 0.5f + 0.5f * std::sin(2.0f * glm::pi<float>() * PULSE_RATE * time_);
    constexpr float CELL = TangleHopGame::CELL_SIZE;

    ring->transform().SetPosition(Vec3(from.x, GUIDE_HEIGHT, from.z));
    ring->transform().localScale = Vec3(RING_SIZE * CELL * (0.9f + 0.2f * pulse));

    const Vec3 way = to - from;
    const Vec3 at = from + way * ARROW_PLACE;
    // With x as the first argument the angle is measured from +z: a target towards +z gives 0 and
    // one towards +x gives 90, which suits an arrow that points to +z when laid flat.
    const float yaw = std::atan2(way.x, way.z) * 180.0f / glm::pi<float>();
    arrow->transform().SetPosition(Vec3(at.x, GUIDE_HEIGHT, at.z));
    arrow->transform().SetRotation(Engine::QuatFromEuler(Vec3(90.0f, yaw, 0.0f)));
    arrow->transform().localScale = Vec3(ARROW_SIZE * CELL);
    arrow->color = Engine::Color(1.0f, 1.0f, 1.0f, 0.7f + 0.25f * pulse);
}

void Hint::RefreshButton() {
    // The sign tells that the next press goes to the reward source instead of spending a free
    // hint, so this must be called after each change of freeHints_.
    if (Engine::GameObject* sign = videoSign_.Get()) sign->SetActive(freeHints_ <= 0);
}

}  // namespace Brisklane
