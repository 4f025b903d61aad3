// Puzzle rules of the board: drag input and movement, hole entry, segment drops, hole
// completion and the win.
#include <cstdlib>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "game/BoardRules.h"
#include "game/LevelManager.h"
#include "game/LoseWinPanelManager.h"
#include "game/SoundManager.h"
#include "game/TangleHopGame.h"

namespace Brisklane {
namespace {

// Turns pointer input into one-cell snake steps and follows the snakes until the level is won. A
// press picks a snake end, holding moves the target cell, and UpdateDragMovement steps the end
// towards it through AttemptMove, which tests walls, bodies and holes. Reaching a matching hole
// ends the drag and leaves the snake to UpdateHoleAnimation, while the completion and win checks
// judge by the inHole flags. The steps share draggingSnake_, draggingEnd_ and targetDragCell_, so
// a drag must be started and dropped through these.
constexpr const char* HEAD = TangleSnake::HEAD;
constexpr const char* TAIL = TangleSnake::TAIL;

Vec3 PointerScreenPoint(const Engine::Input& input) {
    const Engine::Vec2 p = input.pointerPosition();
    return {p.x, p.y, 0.0f};
}

}  // namespace

void TangleHopGame::HandleInput() {
    if (_boosterClickedThisFrame) return;
    const Engine::Input& input = world().input;
    const Vec3 pointer = PointerScreenPoint(input);
    if (input.pointerDown()) {
        if (IsPointerOverInterface()) return;
        const Cell cell = ScreenToGrid(pointer);
        // The two booster modes use up the press, so tapping a snake while one is active does not
        // also start a drag.
        if (_breakingWall) {
            BreakWallAtCell(cell);
            return;
        }
        if (_pickingAutoSolve) {
            PickAutoSolveSnake(cell);
            return;
        }
        TryStartDrag(cell);
    }
    TangleSnake* held = draggingSnake_.Get();
    if (input.pointerHeld() && held) {
        targetDragCell_ = ScreenToGrid(pointer);
        held->dragWorldPos = ScreenToWorld(pointer);
        held->dragFromHead = draggingEnd_ == HEAD;
        // An empty body gives -1 for the tail, which the test below turns away before the value is
        // used as an index.
        const int e = draggingEnd_ == HEAD ? 0 : static_cast<int>(held->segments.size()) - 1;
        if (e >= 0) {
            const Cell end = held->segments[static_cast<size_t>(e)];
            held->dragBlockRight = IsCellBlocked(end.x + 1, end.y, held, e);
            held->dragBlockLeft = IsCellBlocked(end.x - 1, end.y, held, e);
            // Rows grow downwards on the board, so up is y - 1.
            held->dragBlockUp = IsCellBlocked(end.x, end.y - 1, held, e);
            held->dragBlockDown = IsCellBlocked(end.x, end.y + 1, held, e);
        }
    }
    if (input.pointerUp()) {
        if (held) held->isDragging = false;
        draggingSnake_ = nullptr;
        draggingEnd_.clear();
        targetDragCell_.reset();
    }
}

void TangleHopGame::TryStartDrag(Cell cell) {
    for (size_t i = 0; i < snakes_.size(); ++i) {
        TangleSnake* snake = LiveSnake(i);
        if (!snake || snake->inHole || snake->enteringHole || snake->autoSolving ||
            snake->segments.empty()) {
            continue;
        }
        bool head = false;
        // The head is tested first, so a snake of one segment is dragged by its head even when
        // canMoveByTail is set.
        if (cell == snake->segments.front()) {
            head = true;
        } else if (!(cell == snake->segments.back() && snake->canMoveByTail)) {
            continue;
        }
        draggingSnake_ = snake;
        snake->isDragging = true;
        snake->dragFromHead = head;
        snake->dragWorldPos = ScreenToWorld(PointerScreenPoint(world().input));
        draggingEnd_ = head ? HEAD : TAIL;
        moveCooldown_ = 0;
        // Forgetting the last blocked attempt lets a fresh grab nudge again in the same direction.
        _nudgedAttempt.reset();
        targetDragCell_ = cell;
        return;
    }
}

// Moves the held end by at most one cell per call, trying the axis with the larger distance first
// and the other only if that is blocked. With the end at (2,3) and the pointer at (5,4), dx is 3
// and dy is 1, so (3,3) is tried before (2,4). Equal distances count as horizontal.
void TangleHopGame::UpdateDragMovement() {
    if (moveCooldown_ > 0) {
        moveCooldown_--;
        return;
    }
    TangleSnake* snake = draggingSnake_.Get();
    if (!snake || !targetDragCell_) return;
    if (snake->enteringHole || snake->inHole) {
        draggingSnake_ = nullptr;
        return;
    }
    if (snake->segments.empty()) return;
    const Cell a = draggingEnd_ == HEAD ? snake->segments.front() : snake->segments.back();
    const Cell t = *targetDragCell_;
    if (t == a) return;
    const int dx = t.x - a.x;
    const int dy = t.y - a.y;
    const Cell horizontal(a.x + Sign(dx), a.y);
    const Cell vertical(a.x, a.y + Sign(dy));
    bool moved = false;
    const bool verticalFirst = std::abs(dx) < std::abs(dy);
    if (verticalFirst) {
        moved = AttemptMove(snake, vertical, draggingEnd_);
        // With dx at 0 the horizontal cell is the end's own cell, so there is no second way to
        // try.
        if (!moved && dx != 0) moved = AttemptMove(snake, horizontal, draggingEnd_);
    } else {
        moved = AttemptMove(snake, horizontal, draggingEnd_);
        if (!moved && dy != 0) moved = AttemptMove(snake, vertical, draggingEnd_);
    }
    if (moved) {
        moveCooldown_ = 0;
        return;
    }
    // The nudge points along the preferred axis, even when both axes were tried.
    const Cell towards = verticalFirst ? Cell(0, Sign(dy)) : Cell(Sign(dx), 0);
    NudgeBlockedEnd(snake, a, towards);
}

// One push per blocked attempt: the same end on the same cell pressing the same way again
// stays still until it moves, turns or is taken anew.
void TangleHopGame::NudgeBlockedEnd(TangleSnake* snake, Cell end, Cell towards) {
    const std::pair<Cell, Cell> attempt(end, towards);
    // An empty optional never equals a pair, so the first blocked attempt after a grab gets its
    // nudge.
    if (_nudgedAttempt == attempt) return;
    _nudgedAttempt = attempt;
    snake->StartNudge(towards);
}

// Makes one step if it is legal and reports whether the snake moved. A target equal to the segment
// next to the dragged end is a step back, which pushes the body the other way; any other free cell
// pulls the body after the end. From UpdateDragMovement, `end` refers to draggingEnd_ itself, so
// nothing called here may clear that string while `end` is still needed.
bool TangleHopGame::AttemptMove(TangleSnake* snake, Cell target, const std::string& end) {
    if (snake->enteringHole || snake->inHole) return false;
    auto& segs = snake->segments;
    const bool head = end == HEAD;
    const bool stepBack = segs.size() >= 2 && target == (head ? segs[1] : segs[segs.size() - 2]);
    if (stepBack) {
        const auto& history = head ? snake->tailHistory : snake->headHistory;
        // On a step back the far end moves out again, so the last cell of its history must be
        // free. With no history this test is skipped and the push itself decides.
        if (!history.empty() &&
            IsCellOccupied(history.back().x, history.back().y, snake, head ? TAIL : HEAD)) {
            return false;
        }
        if (!(head ? snake->PushHeadBackward() : snake->PushTailForward())) return false;
        _positionVersion++;
        SoundManager::PlayIfPresent(&SoundManager::PlaySnakeMove);
        return true;
    }
    if (IsCellOccupied(target.x, target.y, snake, end)) return false;
    if (head) {
        snake->PullHeadForward(target);
    } else {
        snake->PullTailBackward(target);
    }
    _positionVersion++;
    SoundManager::PlayIfPresent(&SoundManager::PlaySnakeMove);
    // Only a pull gets this far: a step back returns earlier, without a hole test or a tile flash.
    CheckHoleEntrance(snake, target, end);
    FlashTile(target);
    return true;
}

bool TangleHopGame::IsWall(int c, int r) const {
    return _wallPositions.contains(Cell(c, r));
}

// Cells outside the board and walls count as occupied. A snake still entering a hole blocks with
// its remaining segments until inHole is set.
bool TangleHopGame::IsCellOccupied(int c, int r, const TangleSnake* forSnake,
                                   const std::string& end) const {
    if (BoardRules::IsOutside(c, r, cols_, rows_) || IsWall(c, r)) return true;
    for (size_t s = 0; s < snakes_.size(); ++s) {
        const TangleSnake* snake = LiveSnake(s);
        if (!snake || snake->inHole) continue;
        if (BoardRules::BodyBlocksStep(snake->segments, c, r, snake == forSnake, end == HEAD)) {
            return true;
        }
    }
    return false;
}

// Stricter than IsCellOccupied for the dragged snake: its whole body blocks except the segment at
// dragSegIdx. With the head at (3,2) and the next segment at (2,2), left is reported blocked
// although AttemptMove may allow it as a step back.
bool TangleHopGame::IsCellBlocked(int c, int r, const TangleSnake* forSnake, int dragSegIdx) const {
    if (BoardRules::IsOutside(c, r, cols_, rows_) || IsWall(c, r)) return true;
    for (size_t s = 0; s < snakes_.size(); ++s) {
        const TangleSnake* snake = LiveSnake(s);
        if (!snake || snake->inHole) continue;
        const auto& segs = snake->segments;
        for (size_t i = 0; i < segs.size(); ++i) {
            if (segs[i].x != c || segs[i].y != r) continue;
            if (snake == forSnake && static_cast<int>(i) == dragSegIdx) continue;
            return true;
        }
    }
    return false;
}

void TangleHopGame::CheckHoleEntrance(TangleSnake* snake, Cell pos, const std::string& fromEnd) {
    for (const LevelHole& hole : *levelHoles_) {
        // A hole of another colour is passed over, so it does not capture the snake.
        if (hole.position.ToCell() != pos || hole.colorKey != snake->colorKey) continue;
        snake->enteringHoleFrom = fromEnd;
        snake->enteringHole = true;
        snake->SetHoleTarget(GridToWorld(pos.x, pos.y));
        draggingSnake_ = nullptr;
        SoundManager::PlayIfPresent(&SoundManager::PlaySnakeFlyToHole);
        return;
    }
}

void TangleHopGame::UpdateHoleAnimation() {
    holeAnimTimer_ += world().time.deltaTime;
    if (holeAnimTimer_ < HOLE_ANIM_INTERVAL) return;
    // Subtracting the interval instead of zeroing the timer carries the remainder over, which
    // keeps the average pace steady. A call still removes no more than one segment per snake.
    holeAnimTimer_ -= HOLE_ANIM_INTERVAL;
    for (size_t i = 0; i < snakes_.size(); ++i) {
        TangleSnake* snake = LiveSnake(i);
        if (!snake || !snake->enteringHole || snake->inHole || snake->segments.empty()) continue;
        snake->RemoveSegmentForHole();
        SoundManager::PlayIfPresent(&SoundManager::PlaySegmentSucked);
        auto it = holeVisuals_.find(snake->colorKey);
        // Zero restarts the hole's bounce from its beginning; a negative timer means it is at
        // rest.
        if (it != holeVisuals_.end()) it->second.bounceTimer = 0.0f;
    }
}

void TangleHopGame::CheckHoleCompletion() {
    for (auto& [key, visual] : holeVisuals_) {
        if (completedHoleColors_.contains(key)) continue;
        // Without a live snake of its colour a hole is not completed, since allIn would otherwise
        // stay true for an empty set.
        bool any = false;
        bool allIn = true;
        for (size_t i = 0; i < snakes_.size(); ++i) {
            const TangleSnake* snake = LiveSnake(i);
            if (!snake || snake->colorKey != key) continue;
            any = true;
            if (!snake->inHole) allIn = false;
        }
        if (!any || !allIn) continue;
        completedHoleColors_.insert(key);
        visual.completeTimer = 0.0f;
        visual.completing = true;
    }
}

// Snakes that no longer exist are skipped, so they cannot hold up the win. Nothing here tests
// levelComplete_, so the caller must stop calling once it is set, or each further call would
// advance another level.
void TangleHopGame::CheckWinCondition() {
    for (size_t i = 0; i < snakes_.size(); ++i) {
        const TangleSnake* snake = LiveSnake(i);
        if (snake && !snake->inHole) return;
    }
    levelComplete_ = true;
    // Taken before AdvanceLevel, because the panel must name the level just won: index 3 gives
    // "LEVEL 4".
    const int wonLevelNumber = LevelManager::CurrentLevelIndex() + 1;
    LevelManager::AdvanceLevel();
    SoundManager::PlayIfPresent(&SoundManager::PlayGameWin);
    StartRoutine(ShowWinDelayed(wonLevelNumber));
}

Engine::Routine TangleHopGame::ShowWinDelayed(int wonLevelNumber) {
    co_await Engine::WaitSeconds{0.3f};
    if (LoseWinPanelManager* panel = panelManager_.Get()) panel->ShowWin();
    GameObject* cleared = world().Find("LevelClearedPanel");
    if (!cleared) co_return;
    Transform* root = &cleared->transform;
    Transform* label = root->Find("MainPanel/Header/CurrentLevelText");
    if (!label) label = root->Find("Header/MainPanel/CurrentLevelText");
    if (!label) label = FindDeep(root, "CurrentLevelText");
    if (!label) co_return;
    if (Engine::Text* text = LabelOf(&label->gameObject())) {
        text->text = "LEVEL " + std::to_string(wonLevelNumber);
    }
}

}  // namespace Brisklane
