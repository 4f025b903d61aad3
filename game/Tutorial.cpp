/*
 * Runs a queue of one-time lessons, one on screen at a time. The constructor queues the steps that
 * this level calls for and the preferences do not yet mark as seen; Update then waits for the
 * front step to be ready, shows it, animates the hand and finishes it. Finishing records the step
 * and hides everything, so the next one can appear on a later frame at the earliest. The hand and
 * the caption are held by handles, and each use copes with their being empty.
 */
#include "game/Tutorial.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/World.h"
#include "game/GuideSprites.h"
#include "game/LevelManager.h"
#include "game/TangleHopGame.h"

namespace Brisklane {
namespace {

constexpr int HAND_ORDER = 12;
constexpr float HAND_HEIGHT = 0.12f;
constexpr float HAND_SIZE = 0.9f;  // of a cell, fingertip to wrist
constexpr float FADE_IN_END = 0.25f;
constexpr float DRAG_END = 1.25f;
constexpr float FADE_OUT_END = 1.55f;
constexpr float TAP_SECONDS = 0.8f;

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Also guarantees a non-empty realWorldPositions, which AnimateTap relies on when it takes the
// last point.
bool Playable(const TangleSnake& snake) {
    return !snake.inHole && !snake.enteringHole && !snake.autoSolving &&
           !snake.realWorldPositions.empty();
}

}  // namespace

namespace {

// Per step, in the order of Tutorial::Step: its trace name, its caption and its preference key.
struct StepTexts {
    const char* name;
    const char* caption;
    const char* prefsKey;
};
constexpr StepTexts STEP_TEXTS[] = {
    {"drag", "Drag the head into its hole", "TutorialSeen_Drag"},
    {"draggableTail", "This end can be dragged too", "TutorialSeen_DraggableTail"},
    {"lockedTail", "This end cannot be dragged", "TutorialSeen_LockedTail"},
};

const StepTexts& TextsOf(Tutorial::Step step) {
    // The enum value is the table index, so a new Step needs its row at the same place.
    return STEP_TEXTS[static_cast<size_t>(step)];
}

}  // namespace

const char* Tutorial::StepName(Step step) {
    return TextsOf(step).name;
}

const char* Tutorial::Caption(Step step) {
    return TextsOf(step).caption;
}

const char* Tutorial::PrefsKey(Step step) {
    return TextsOf(step).prefsKey;
}

bool Tutorial::HasTail(const LevelData& level, bool draggable) {
    for (const LevelSnake& snake : level.snakes) {
        // A one-cell snake has no separate tail end, so it calls for neither caption.
        if (snake.segments.size() >= 2 && snake.canMoveByTail == draggable) return true;
    }
    return false;
}

Tutorial::Tutorial(TangleHopGame& board, const GuideSprites& sprites) : board_(board) {
    Engine::World& world = board.world();
    const int index = LevelManager::CurrentLevelIndex();
    const LevelData* level = LevelManager::GetCurrentLevel();
    auto queue = [&](Step step, bool onThisLevel) {
        // A missing key reads as 0, meaning not seen. A first level with both kinds of tail queues
        // all three steps, in the order of the calls below.
        if (onThisLevel && world.prefs.GetInt(PrefsKey(step), 0) == 0) steps_.push_back(step);
    };
    queue(Step::Drag, index == 0);
    queue(Step::DraggableTail, level && HasTail(*level, true));
    queue(Step::LockedTail, level && HasTail(*level, false));

    Engine::GameObject* object = world.CreateObject("TutorialHand", &board.gameObject());
    auto* hand = object->AddComponent<Engine::SpriteRenderer>();
    hand->sprite = sprites.hand();
    hand->sortingOrder = HAND_ORDER;
    object->transform.localRotation = Engine::QuatFromEuler(Vec3(90.0f, 0.0f, 0.0f));
    // Scales by the sprite's own height so that the hand measures 0.9 of a cell whatever the image
    // size; the sprite must exist here.
    object->transform.localScale =
        Vec3(HAND_SIZE * TangleHopGame::CELL_SIZE / hand->sprite->worldSize().y);
    object->SetActive(false);
    hand_ = hand;

    Engine::GameObject* caption = board.FindInactiveQuietly("TutorialCaption");
    caption_ = caption;
    // Without the authored caption the handles stay empty and the steps still run with the hand
    // alone.
    if (!caption) return;
    if (Engine::Transform* text =
            TangleHopGame::FindDeep(&caption->transform, "TutorialCaptionText")) {
        captionText_ = TangleHopGame::LabelOf(&text->gameObject());
    }
    caption->SetActive(false);
}

void Tutorial::Update(float dt) {
    if (steps_.empty()) return;
    if (!board_.isPlaying()) {
        // A caption seen up to the end of the level has been read; the drag lesson has not been
        // learnt until the player has moved.
        if (shown_ && steps_.front() != Step::Drag) Finish();
        // Steps still queued are dropped without being recorded, so they can be queued again on
        // another level.
        steps_.clear();
        shown_ = false;
        HideAll();
        return;
    }
    const Step step = steps_.front();
    if (!shown_) {
        if (!Ready(step)) return;
        Show();
    }
    stepTime_ += dt;
    // The drag step ends when the board's position version differs from the one noted in Show; a
    // tail caption ends after 4 seconds of stepTime_.
    const bool done = step == Step::Drag ? board_._positionVersion != movesAtStart_
                                         : stepTime_ >= CAPTION_SECONDS;
    if (done) {
        Finish();
        return;
    }
    if (step == Step::Drag) {
        AnimateDrag();
    } else {
        AnimateTap(step == Step::DraggableTail);
    }
}

// A tail caption waits for its snake to be on the board and for the player's hands to be free,
// so that it is not lost behind a drag or a snake sliding away.
bool Tutorial::Ready(Step step) const {
    if (step == Step::Drag) return true;
    // Only the front step is asked, so a tail step that has no playable snake yet also holds back
    // those behind it.
    return !board_.draggingSnake_ && SnakeWithTail(step == Step::DraggableTail);
}

void Tutorial::Show() {
    shown_ = true;
    stepTime_ = 0.0f;
    // Noted at the moment of showing, so that moves made earlier do not end the drag step.
    movesAtStart_ = board_._positionVersion;
    if (Engine::Text* text = captionText_.Get()) text->text = Caption(steps_.front());
    if (Engine::GameObject* caption = caption_.Get()) caption->SetActive(true);
}

void Tutorial::Finish() {
    Engine::Prefs& prefs = board_.world().prefs;
    // The key comes from the front step, so it must be written before that step is erased.
    prefs.SetInt(PrefsKey(steps_.front()), 1);
    prefs.Save();
    steps_.erase(steps_.begin());
    shown_ = false;
    HideAll();
}

void Tutorial::HideAll() {
    if (Engine::SpriteRenderer* hand = hand_.Get()) hand->gameObject().SetActive(false);
    if (Engine::GameObject* caption = caption_.Get()) caption->SetActive(false);
}

// Fades in on the head, drags it towards the snake's hole, fades out there, rests, repeats.
void Tutorial::AnimateDrag() {
    Engine::SpriteRenderer* hand = hand_.Get();
    if (!hand) return;
    const TangleSnake* snake = nullptr;
    Vec3 hole(0.0f);
    for (const auto& handle : board_.allSnakes()) {
        const TangleSnake* candidate = handle.Get();
        // The choice is made anew each frame: the first playable snake with a hole of its colour,
        // and the first such hole. Once that snake leaves play, the hand passes to the next.
        if (!candidate || !Playable(*candidate)) continue;
        for (const LevelHole& h : *board_.levelHoles_) {
            if (h.colorKey != candidate->colorKey) continue;
            snake = candidate;
            hole = board_.GridToWorld(h.position.x, h.position.y);
            break;
        }
        if (snake) break;
    }
    hand->gameObject().SetActive(snake != nullptr);
    if (!snake) return;
    const Vec3 head = board_.GridToWorld(snake->segments.front().x, snake->segments.front().y);
    // One loop lasts 1.8 s: fade in until 0.25, drag until 1.25, fade out until 1.55, then unseen
    // until the loop restarts.
    const float t = std::fmod(stepTime_, DRAG_LOOP_SECONDS);
    // SmoothStep clamps, so the hand rests on the head during the fade in and on the hole
    // afterwards. At t = 0.75 the ratio is 0.5 and the hand is halfway.
    const float along = SmoothStep((t - FADE_IN_END) / (DRAG_END - FADE_IN_END));
    float alpha = 1.0f;
    if (t < FADE_IN_END) {
        alpha = t / FADE_IN_END;
    } else if (t > DRAG_END) {
        // At t = 1.4 alpha is 1 - 0.15 / 0.3 = 0.5; the max keeps it at 0 during the rest.
        alpha = std::max(0.0f, 1.0f - (t - DRAG_END) / (FADE_OUT_END - DRAG_END));
    }
    const Vec3 at = head + (hole - head) * along;
    hand->transform().SetPosition(Vec3(at.x, HAND_HEIGHT, at.z));
    hand->color = Engine::Color(1.0f, 1.0f, 1.0f, alpha);
}

// Taps the tail end that the caption is about.
void Tutorial::AnimateTap(bool draggable) {
    Engine::SpriteRenderer* hand = hand_.Get();
    if (!hand) return;
    const TangleSnake* snake = SnakeWithTail(draggable);
    hand->gameObject().SetActive(snake != nullptr);
    if (!snake) return;
    const Vec3 tail = snake->realWorldPositions.back();
    // The absolute sine makes one press every 0.8 s, fullest at 0.4 s, which gives five taps in
    // the caption's 4 seconds.
    const float press = std::fabs(std::sin(glm::pi<float>() * stepTime_ / TAP_SECONDS));
    hand->transform().SetPosition(Vec3(tail.x, HAND_HEIGHT, tail.z - 0.08f * press));
    hand->color = Engine::Color(1.0f);
}

const TangleSnake* Tutorial::SnakeWithTail(bool draggable) const {
    for (const auto& handle : board_.allSnakes()) {
        const TangleSnake* snake = handle.Get();
        if (snake && Playable(*snake) && snake->segments.size() >= 2 &&
            snake->canMoveByTail == draggable) {
            return snake;
        }
    }
    return nullptr;
}

}  // namespace Brisklane
