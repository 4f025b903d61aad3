// Boosters of the board: binding the authored buttons and popups, unlocking, the click handlers,
// freeze time, wall breaking, the auto-solve pick and flight, and their per-frame looks.
#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "game/LevelManager.h"
#include "game/SoundManager.h"
#include "game/TangleHopGame.h"

namespace Brisklane {
namespace {

constexpr float FREEZE_SECONDS = 10.0f;

// One booster's refresh: a locked booster names its level, an open one its uses left.
void RefreshButton(const TangleHopGame::Booster& booster, const char* lockedCaption) {
    // The button is optional: a scene without it leaves the handle empty and there is nothing to
    // refresh.
    Engine::Button* button = booster.button.Get();
    if (!button) return;
    Engine::Text* caption = booster.useCountText.Get();
    if (booster.locked) {
        button->interactable = false;
        if (caption) caption->text = lockedCaption;
        return;
    }
    if (caption) caption->text = std::to_string(booster.uses);
    // A spent booster shows 0 and can no longer be pressed.
    button->interactable = booster.uses > 0;
}

// Eases in and out for s in 0..1, with zero slope at both ends: 0.25 gives 0.15625 and 0.5 gives
// 0.5. Outside that range the curve turns back, so callers limit s first.
float SmoothStep01(float s) {
    return s * s * (3.0f - 2.0f * s);
}

}  // namespace

const Engine::Color TangleHopGame::BOOSTER_ACTIVE_TINT{0.65f, 0.8f, 1.0f, 1.0f};

// ---- Binding and unlocking ------------------------------------------------------------------

void TangleHopGame::CreateBoosterButtons() {
    // Freeze is bound without a tint, so its image handle stays empty; the other two booster
    // images are recoloured while their mode is on.
    BindBoosterButton(_freeze, "TimeFreezer_PowerUp", &TangleHopGame::OnFreezeTimeClicked, false);
    BindBoosterButton(_breakWall, "WallDestroyer_PowerUp", &TangleHopGame::OnBreakWallClicked,
                      true);
    BindBoosterButton(_autoSolve, "Wing_PowerUp", &TangleHopGame::OnAutoSolveClicked, true);
    _freeze.popup = FindInactiveByName("Popup_Powerup_TimeFreezer");
    _breakWall.popup = FindInactiveByName("Popup_Powerup_WallDestroyer");
    _autoSolve.popup = FindInactiveByName("Popup_Powerup_Wing");
    if (GameObject* worldCanvas = FindInactiveByName("WorldCanvas")) {
        Engine::Canvas* canvas = worldCanvas->GetComponent<Engine::Canvas>();
        // Only a world-space canvas without a camera is given the main one; an authored camera is
        // kept.
        if (canvas && canvas->renderMode == Engine::RenderMode::WorldSpace &&
            !canvas->worldCamera) {
            canvas->worldCamera = Engine::Camera::main();
        }
    }
}

void TangleHopGame::BindBoosterButton(Booster& booster, const std::string& name,
                                      void (TangleHopGame::*onClick)(), bool tinted) {
    Engine::Button* button = FindSceneButton(name, booster.useCountText);
    booster.button = button;
    if (!button) return;
    // The listener holds a handle rather than this, so a click that arrives after the board is
    // destroyed does nothing.
    const Engine::Handle<TangleHopGame> self(this);
    button->onClick.AddListener([self, onClick] {
        if (TangleHopGame* board = self.Get()) (board->*onClick)();
    });
    if (!tinted) return;
    booster.image = button->gameObject().GetComponent<Engine::Image>();
    // The authored colour is taken now, because UpdateBoosterActiveTint overwrites the image's
    // colour from the first played frame on.
    if (Engine::Image* image = booster.image.Get()) booster.imageOrigColor = image->color;
}

Engine::Button* TangleHopGame::FindSceneButton(const std::string& name,
                                               Engine::Handle<Engine::Text>& countText) {
    // Reset first, so that no early return or missing label leaves an old caption behind.
    countText = nullptr;
    GameObject* object = world().Find(name);
    if (!object) {
        Engine::Log::Warning("Booster button not found in scene: " + name);
        return nullptr;
    }
    Engine::Button* button = object->GetComponent<Engine::Button>();
    // An authored object without a button component gets one, so the booster can still be bound.
    if (!button) button = object->AddComponent<Engine::Button>();
    // Looks at direct children only and stops at the first one with this name.
    for (GameObject* child : object->children()) {
        if (child->name == "PowerUpCountText") {
            countText = LabelOf(child);
            break;
        }
    }
    return button;
}

void TangleHopGame::UpdateBoosterLockState() {
    // The level number wraps like 32-bit arithmetic does.
    const int n = static_cast<int>(static_cast<uint32_t>(LevelManager::CurrentLevelIndex()) + 1u);
    // n is the level number counted from 1. At index 0 only freeze is open, at index 1 wall
    // breaking joins it, and from index 2 on all three are open. Unlocking with the U key
    // overrides every threshold.
    _freeze.locked = !_cheatsUnlocked && n < 1;
    _breakWall.locked = !_cheatsUnlocked && n < 2;
    _autoSolve.locked = !_cheatsUnlocked && n < 3;
    UpdateFreezeButton();
    UpdateBreakWallButton();
    UpdateAutoSolveButton();
}

void TangleHopGame::UpdateFreezeButton() {
    // The captions here and below repeat the thresholds of UpdateBoosterLockState, so the two have
    // to change together.
    RefreshButton(_freeze, "lvl 1");
}

void TangleHopGame::UpdateBreakWallButton() {
    RefreshButton(_breakWall, "lvl 2");
}

void TangleHopGame::UpdateAutoSolveButton() {
    RefreshButton(_autoSolve, "lvl 3");
}

// ---- Clicks and popups ----------------------------------------------------------------------

void TangleHopGame::OnFreezeTimeClicked() {
    HandleBoosterClick(_freeze, PREF_POPUP_FREEZE, &TangleHopGame::ActivateFreeze);
}

void TangleHopGame::OnBreakWallClicked() {
    HandleBoosterClick(_breakWall, PREF_POPUP_WALL, &TangleHopGame::ActivateBreakWall);
}

void TangleHopGame::OnAutoSolveClicked() {
    HandleBoosterClick(_autoSolve, PREF_POPUP_WING, &TangleHopGame::ActivateAutoSolve);
}

void TangleHopGame::HandleBoosterClick(const Booster& booster, const char* seenKey,
                                       void (TangleHopGame::*activate)()) {
    if (booster.locked || booster.uses <= 0) return;
    // Set before anything is activated, and only for clicks that count; Update clears it once the
    // frame's input has been handled.
    _boosterClickedThisFrame = true;
    Engine::Prefs& prefs = world().prefs;
    // A non-zero value means the popup has been shown before, so the booster starts at once.
    if (prefs.GetInt(seenKey, 0) != 0) {
        (this->*activate)();
        return;
    }
    // Stored and saved before the popup shows.
    prefs.SetInt(seenKey, 1);
    prefs.Save();
    const Engine::Handle<TangleHopGame> self(this);
    // Activation waits for the Continue button. If the popup is missing, ShowBoosterPopup runs the
    // callback straight away, so the first use is not lost.
    ShowBoosterPopup(booster.popup.Get(), [self, activate] {
        if (TangleHopGame* board = self.Get()) (board->*activate)();
    });
}

void TangleHopGame::ShowBoosterPopup(GameObject* popup, std::function<void()> onContinue) {
    // A popup that nothing can close would hide the snakes for the rest of the level, so one
    // without a Continue button is skipped like a missing one.
    GameObject* continueObject = FindInChildren(popup, "ButtonContinue");
    // FindInChildren returns null for a null popup, so this one test covers both a missing popup
    // and one without the button. Past it, popup is known to be non-null.
    if (!continueObject) {
        if (popup) Engine::Log::Warning("Popup has no ButtonContinue: " + popup->name);
        if (onContinue) onContinue();
        return;
    }
    popup->SetActive(true);
    if (Engine::Canvas* canvas = Engine::FindCanvasAbove(*popup);
        canvas && !canvas->gameObject().GetComponent<Engine::GraphicRaycaster>()) {
        canvas->gameObject().AddComponent<Engine::GraphicRaycaster>();
    }
    // The snakes stay hidden until the Continue listener below shows them again.
    SetSnakesVisible(false);
    Engine::Button* button = continueObject->GetComponent<Engine::Button>();
    if (!button) button = continueObject->AddComponent<Engine::Button>();
    // An object without a graphic gets a fully transparent image, which leaves its look unchanged.
    if (!continueObject->GetComponent<Engine::Graphic>()) {
        continueObject->AddComponent<Engine::Image>()->color =
            Engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
    }
    // Listeners from an earlier showing would otherwise run their own callback again next to the
    // new one.
    button->onClick.RemoveAllListeners();
    const Engine::Handle<TangleHopGame> self(this);
    const Engine::Handle<GameObject> popupHandle(popup);
    // Order on Continue: the popup goes, the snakes return, then the booster starts. Popup and
    // board are held by handle, as either may be destroyed while the popup is open.
    button->onClick.AddListener([self, popupHandle, onContinue] {
        if (GameObject* shown = popupHandle.Get()) shown->SetActive(false);
        if (TangleHopGame* board = self.Get()) board->SetSnakesVisible(true);
        if (onContinue) onContinue();
    });
}

void TangleHopGame::SetSnakesVisible(bool visible) {
    for (size_t i = 0; i < snakes_.size(); ++i) {
        TangleSnake* snake = LiveSnake(i);
        // Snakes already in a hole are left alone, so closing a popup does not switch them back
        // on.
        if (!snake || snake->inHole) continue;
        snake->gameObject().SetActive(visible);
    }
}

// ---- Freeze and wall breaking ---------------------------------------------------------------

void TangleHopGame::ActivateFreeze() {
    _freeze.uses -= 1;
    UpdateFreezeButton();
    _timeFrozen = true;
    // The time is set, not added: starting a freeze with 4 seconds left gives 10, not 14.
    _freezeTimeLeft = FREEZE_SECONDS;
    SoundManager::PlayIfPresent(&SoundManager::PlayFreezeTime);
}

void TangleHopGame::ActivateBreakWall() {
    // A second click leaves the mode again at no cost; the use is spent in BreakWallAtCell.
    if (_breakingWall) {
        _breakingWall = false;
        return;
    }
    // Wall breaking and the auto-solve pick exclude each other, so entering one ends the other.
    CancelAutoSolvePick();
    _breakingWall = true;
}

void TangleHopGame::BreakWallAtCell(Cell cell) {
    // Cell (3, 4) packs to 30004. Keys are unique as long as rows stay within 0 to 9999.
    const int64_t key = Pack(cell.x, cell.y);
    auto placeholder = obstacleObjects_.find(key);
    if (placeholder == obstacleObjects_.end()) {
        _breakingWall = false;
        return;
    }
    // A wall is recorded in levelObstacles_, obstacleObjects_ and _wallPositions. The cell has to
    // leave all three before the merged visuals are rebuilt, or they would disagree about which
    // walls stand.
    std::erase_if(levelObstacles_, [cell](const GridPos& p) { return p.ToCell() == cell; });
    if (GameObject* object = placeholder->second.Get()) {
        // The position is read before the object is destroyed.
        SpawnWallDebris(object->transform.position());
        world().Destroy(object);
    }
    // Erasing invalidates the iterator, so this follows the last use of placeholder.
    obstacleObjects_.erase(placeholder);
    _wallPositions.erase(cell);
    _positionVersion++;
    BuildMergedWallVisuals();
    _breakingWall = false;
    // Reached only when a wall really broke, so a press on another cell costs nothing.
    _breakWall.uses -= 1;
    UpdateBreakWallButton();
    SoundManager::PlayIfPresent(&SoundManager::PlayBreakWall);
}

void TangleHopGame::UpdateWallHighlight() {
    Engine::Material* material = _wallMaterial.get();
    if (!material) return;
    if (_breakingWall) {
        // The phase counts whole pulses, at 2.5 a second whatever the frame rate.
        _wallFlashPhase += 2.5f * world().time.deltaTime;
        // The sine is mapped from -1..1 to 0..0.6: a sine of 0 gives 0.3 and its peak gives 0.6.
        const float t = std::clamp(
            0.6f * (std::sin(2.0f * glm::pi<float>() * _wallFlashPhase) + 1.0f) / 2.0f, 0.0f, 1.0f);
        // Red stays full while green and blue drop, so the walls pulse from white to (1, 0.76,
        // 0.52) at t = 0.6.
        material->color = Engine::Color(1.0f, 1.0f - 0.4f * t, 1.0f - 0.8f * t, 1.0f);
    } else if (_wallFlashPhase > 0.0f) {
        // A phase above zero means the tint was applied, so white is restored once, and the next
        // pulse starts from phase 0.
        material->color = Engine::Color(1.0f);
        _wallFlashPhase = 0.0f;
    }
}

void TangleHopGame::SpawnWallDebris(Vec3 center) {
    constexpr int PIECES = 12;
    // One cube mesh is made on first use and shared by all pieces.
    static const std::shared_ptr<Engine::Mesh> cube = Engine::CreateCubeMesh();
    const Engine::Shader* unlit = Engine::Shader::Find("Sprites/Default");
    Engine::Random& random = world().random;
    for (int i = 0; i < PIECES; ++i) {
        GameObject* piece = world().CreateObject("WallDebris", &gameObject());
        piece->transform.SetPosition(center);
        // The draws of one piece come in the order r, d, r2, lifetime, e, w.
        const float r = random.Range(0.5f, 1.0f);
        // With r between 0.5 and 1 the edge is 0.09 to 0.18 of a cell.
        piece->transform.localScale = Vec3(r * 0.18f * CELL_SIZE);
        piece->AddComponent<Engine::MeshFilter>()->mesh = cube;
        auto* renderer = piece->AddComponent<Engine::MeshRenderer>();
        // Each piece needs its own material, since UpdateWallDebris fades the pieces separately.
        renderer->material = std::make_shared<Engine::Material>(unlit);
        renderer->material->color = Engine::Color(1.0f);
        const Vec3 d = random.OnUnitSphere();
        // The factor CELL_SIZE / 0.3375 is 1 at the present cell size and keeps the speed in
        // proportion if that size changes.
        const float v = random.Range(0.8f, 2.0f) * CELL_SIZE / 0.3375f;
        WallDebris debris;
        debris.go = piece;
        debris.mr = renderer;
        // The absolute value turns downward directions up, so no piece starts by flying into the
        // ground.
        debris.velocity = Vec3(d.x * v, std::fabs(d.y) * v, d.z * v);
        debris.lifetime = random.Range(0.5f, 0.9f);
        debris.startScale = piece->transform.localScale;
        debris.startColor = Engine::Color(1.0f);
        const Vec3 e = random.OnUnitSphere();
        debris.rotationSpeed = e * random.Range(200.0f, 600.0f);
        wallDebrisList_.push_back(debris);
    }
}

void TangleHopGame::UpdateWallDebris() {
    const float dt = world().time.deltaTime;
    // Walked from the back, so removing a finished piece leaves the rest in place.
    for (size_t i = wallDebrisList_.size(); i-- > 0;) {
        WallDebris& debris = wallDebrisList_[i];
        debris.age += dt;
        // k is the share of the lifetime used up: at 0.3 of 0.6 seconds it is 0.5, and the piece
        // has half its size and opacity. Lifetimes start at 0.5, so the division is sound.
        const float k = debris.age / debris.lifetime;
        GameObject* piece = debris.go.Get();
        // An entry whose object was destroyed elsewhere is dropped too, whatever its age.
        if (k >= 1.0f || !piece) {
            if (piece) world().Destroy(piece);
            wallDebrisList_.erase(wallDebrisList_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Gravity changes the speed first and the move below uses the new value. Both are scaled
        // by dt.
        debris.velocity.y -= 3.0f * dt;
        Transform& t = piece->transform;
        t.SetPosition(t.position() + debris.velocity * dt);
        t.localRotation =
            t.localRotation.value() * Engine::QuatFromEuler(debris.rotationSpeed * dt);
        // Computed from the starting scale, not the current one, so the shrinking is linear and
        // does not compound.
        t.localScale = debris.startScale * (1.0f - k);
        if (Engine::MeshRenderer* renderer = debris.mr.Get(); renderer && renderer->material) {
            renderer->material->color = Engine::Color(debris.startColor.x, debris.startColor.y,
                                                      debris.startColor.z, 1.0f - k);
        }
    }
}

void TangleHopGame::UpdateBoosterActiveTint() {
    // The colour is rewritten on each call from the mode flag, so code that ends a mode only has
    // to clear that flag.
    if (Engine::Image* image = _breakWall.image.Get()) {
        image->color = _breakingWall ? BOOSTER_ACTIVE_TINT : _breakWall.imageOrigColor;
    }
    if (Engine::Image* image = _autoSolve.image.Get()) {
        image->color = _pickingAutoSolve ? BOOSTER_ACTIVE_TINT : _autoSolve.imageOrigColor;
    }
}

// ---- Auto-solve -----------------------------------------------------------------------------

namespace {

// Leaves out snakes that are in a hole, entering one or already flying, so a flight cannot be
// started twice on one snake.
bool IsPickable(const TangleSnake& snake) {
    return !snake.inHole && !snake.enteringHole && !snake.autoSolving;
}

}  // namespace

void TangleHopGame::ActivateAutoSolve() {
    // As with wall breaking, a second click cancels without spending a use.
    if (_pickingAutoSolve) {
        CancelAutoSolvePick();
        return;
    }
    _breakingWall = false;
    _pickingAutoSolve = true;
    for (size_t i = 0; i < snakes_.size(); ++i) {
        // The highlight uses the same test as PickAutoSolveSnake, so what lights up is what can be
        // picked.
        if (TangleSnake* snake = LiveSnake(i); snake && IsPickable(*snake)) {
            snake->autoSolveHighlighted = true;
        }
    }
}

void TangleHopGame::CancelAutoSolvePick() {
    _pickingAutoSolve = false;
    for (size_t i = 0; i < snakes_.size(); ++i) {
        if (TangleSnake* snake = LiveSnake(i)) snake->autoSolveHighlighted = false;
    }
}

void TangleHopGame::PickAutoSolveSnake(Cell cell) {
    TangleSnake* picked = nullptr;
    for (size_t i = 0; i < snakes_.size() && !picked; ++i) {
        TangleSnake* snake = LiveSnake(i);
        if (!snake || !IsPickable(*snake)) continue;
        // A snake matches on any of its cells, not only its ends; the first match in list order is
        // taken.
        if (std::find(snake->segments.begin(), snake->segments.end(), cell) !=
            snake->segments.end()) {
            picked = snake;
        }
    }
    for (size_t i = 0; i < snakes_.size(); ++i) {
        if (TangleSnake* snake = LiveSnake(i)) snake->autoSolveHighlighted = false;
    }
    // A press that hits no pickable snake ends the mode and keeps the use.
    if (!picked) {
        CancelAutoSolvePick();
        return;
    }
    _autoSolve.uses -= 1;
    UpdateAutoSolveButton();
    _pickingAutoSolve = false;
    Vec3 holePos(0.0f);
    for (const LevelHole& hole : *levelHoles_) {
        // The first hole of the snake's colour in level order is the target.
        if (hole.colorKey == picked->colorKey) {
            holePos = GridToWorld(hole.position.x, hole.position.y);
            break;
        }
    }
    SoundManager::PlayIfPresent(&SoundManager::PlaySnakeFlyToHole);
    StartRoutine(AutoSolveFlight(picked, holePos));
}

// Runs over many frames in two stages: the body gathers towards the head, then its points follow
// one another along an arc into the hole. The snake may be destroyed during any wait, so the
// pointer is fetched again from the handle after each one and the routine ends if it is gone.
Engine::Routine TangleHopGame::AutoSolveFlight(Engine::Handle<TangleSnake> handle, Vec3 holePos) {
    constexpr float GATHER_DURATION = 0.2f;
    constexpr float TRAIL_DELAY = 0.04f;
    constexpr float ARC_HEIGHT = 0.9f;
    constexpr float ARC_DURATION = 0.6f;

    TangleSnake* snake = handle.Get();
    if (!snake) co_return;
    snake->autoSolving = true;
    snake->autoSolveLookTarget = holePos;
    _positionVersion++;
    // A drag in progress on this snake is dropped, so that dragging does not go on moving a snake
    // in flight.
    if (draggingSnake_.Get() == snake) {
        draggingSnake_ = nullptr;
        draggingEnd_.clear();
        targetDragCell_.reset();
    }
    const int count = static_cast<int>(snake->realWorldPositions.size());
    // Without body points there is nothing to animate, so the snake goes straight in.
    if (count == 0) {
        snake->SetInHole();
        co_return;
    }
    // A copy, because the loop overwrites the live points and each step must start from the
    // original places.
    const std::vector<Vec3> gatherStart = snake->realWorldPositions;
    const Vec3 headPos = gatherStart[0];
    float elapsed = 0.0f;

    while (elapsed < GATHER_DURATION) {
        elapsed += world().time.deltaTime;
        const float s = std::min(elapsed / GATHER_DURATION, 1.0f);
        // Gathering stops at 70 percent of the way: a point 1.0 from the head ends 0.3 from it.
        const float t = 0.7f * SmoothStep01(s);
        auto& points = snake->realWorldPositions;
        // The live list may have changed length during a wait; the smaller count keeps both
        // indexes in range.
        const size_t n = std::min(points.size(), static_cast<size_t>(count));
        for (size_t i = 0; i < n; ++i)
            points[i] = gatherStart[i] + (headPos - gatherStart[i]) * t;
        co_await Engine::NextFrame{};
        if (!(snake = handle.Get())) co_return;
    }

    const Vec3 arcStart =
        snake->realWorldPositions.empty() ? headPos : snake->realWorldPositions[0];
    const Vec3 arcEnd(holePos.x, BOARD_HEIGHT, holePos.z);
    // Ten points take 10 * 0.04 + 0.6 = 1.0 second. The last one starts at 0.36 and lands at 0.96,
    // so all arrive before the loop ends.
    const float totalDuration = static_cast<float>(count) * TRAIL_DELAY + ARC_DURATION;
    elapsed = 0.0f;
    while (elapsed < totalDuration) {
        elapsed += world().time.deltaTime;
        auto& points = snake->realWorldPositions;
        for (size_t i = 0; i < points.size(); ++i) {
            // Point i starts 0.04 * i seconds late and waits at arcStart until then. For i = 5 at
            // 0.5 seconds c is 0.5, the top of the arc, where 4 * 0.9 * 0.5 * 0.5 adds the full
            // 0.9 of height.
            const float c = std::clamp(
                (elapsed - TRAIL_DELAY * static_cast<float>(i)) / ARC_DURATION, 0.0f, 1.0f);
            const float d = SmoothStep01(c);
            points[i] = Vec3(arcStart.x + (arcEnd.x - arcStart.x) * d,
                             BOARD_HEIGHT + 4.0f * ARC_HEIGHT * c * (1.0f - c),
                             arcStart.z + (arcEnd.z - arcStart.z) * d);
        }
        co_await Engine::NextFrame{};
        if (!(snake = handle.Get())) co_return;
    }

    // Puts all points exactly on the hole, even if something moved them during the last wait.
    for (Vec3& point : snake->realWorldPositions)
        point = arcEnd;
    snake->SetHoleTarget(holePos);
    snake->SpawnHoleBurst();
    // A timer of 0 starts the hole's bounce, as negative means none is running. A colour without a
    // hole record is skipped.
    if (auto it = holeVisuals_.find(snake->colorKey); it != holeVisuals_.end()) {
        it->second.bounceTimer = 0.0f;
    }
    // With its segments gone the snake no longer claims any cell of the board.
    snake->segments.clear();
    snake->SetInHole();
}

}  // namespace Brisklane
