// First-play guidance on the board. On the first level, until the player's first successful
// move, an animated hand drags from a snake's head towards its hole under a short caption. On
// the first level played with a tail that can be dragged, and on the first with one that
// cannot, a one-time caption with a tapping hand explains that end's marker (read from the
// level's snakes, so it follows whatever levels ship). Each step is remembered in the
// preferences once shown, so it never comes back. The countdown runs on as usual; the steps
// only draw.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Graphics.h"
#include "game/LevelData.h"

namespace Brisklane {

class TangleHopGame;
class TangleSnake;
class GuideSprites;

class Tutorial {
public:
    enum class Step { Drag, DraggableTail, LockedTail };

    static constexpr float CAPTION_SECONDS = 4.0f;  // how long a tail caption stays
    static constexpr float DRAG_LOOP_SECONDS = 1.8f;

    static const char* StepName(Step step);  // "drag", "draggableTail", "lockedTail"
    static const char* Caption(Step step);
    static const char* PrefsKey(Step step);  // set to 1 once the step has been shown

    // Whether the level has a snake of two or more cells whose tail can (or cannot) be dragged.
    static bool HasTail(const LevelData& level, bool draggable);

    // Queues this level's steps that the player has not seen yet and makes the hand. The
    // caption is the authored "TutorialCaption" object with a text label below it.
    Tutorial(TangleHopGame& board, const GuideSprites& sprites);

    // One frame: moves the hand, ends the step whose time or move has come, shows the next.
    void Update(float dt);
    // The step on screen, or none.
    const Step* current() const { return shown_ && !steps_.empty() ? &steps_.front() : nullptr; }

private:
    bool Ready(Step step) const;
    void Show();
    void Finish();
    void HideAll();
    void AnimateDrag();
    void AnimateTap(bool draggable);
    // The first snake on the board with a tail of the given kind, or null.
    const TangleSnake* SnakeWithTail(bool draggable) const;

    TangleHopGame& board_;
    std::vector<Step> steps_;
    Engine::Handle<Engine::SpriteRenderer> hand_;
    Engine::Handle<Engine::GameObject> caption_;
    Engine::Handle<Engine::Text> captionText_;
    int movesAtStart_ = 0;  // the board's position version when the current step began
    float stepTime_ = 0.0f;
    bool shown_ = false;
};

}  // namespace Brisklane
