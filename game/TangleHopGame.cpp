// Board set-up, coordinates, scene search, the frame loop and the developer level keys.
#include "game/TangleHopGame.h"

#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/LevelManager.h"
#include "game/LoseWinPanelManager.h"
#include "game/PauseMenu.h"
#include "game/TangleColors.h"

namespace Brisklane {

std::vector<GridPos> TangleHopGame::WithoutRepeats(const std::vector<GridPos>& cells) {
    std::vector<GridPos> unique;
    CellSet seen;
    for (const GridPos& p : cells) {
        // insert reports true only for a cell not seen before, so (1,2), (3,4), (1,2) becomes
        // (1,2), (3,4).
        if (seen.insert(p.ToCell()).second) unique.push_back(p);
    }
    return unique;
}

void TangleHopGame::Start() {
    const LevelData* level = LevelManager::GetCurrentLevel();
    // Returning here leaves levelSnakes_ null, which is how Update recognises a board with nothing
    // to play.
    if (!level) {
        Engine::Log::Error(
            "TangleHopGame: No level data found! Make sure Level JSON files exist in "
            "Resources/Levels/.");
        return;
    }
    cols_ = level->cols;
    rows_ = level->rows;
    levelTime_ = level->timeLimit;
    // Holes and snakes are pointers into the level data, which must therefore outlive their use
    // here. The obstacles are the board's own copy, because BreakWallAtCell removes entries from
    // them.
    levelHoles_ = &level->holes;
    levelSnakes_ = &level->snakes;
    levelObstacles_ = WithoutRepeats(level->obstacles);

    // The order matters: SpawnSnakes reads gridOrigin_, circleSprite_ and shadowOffset_, so it has
    // to follow the steps that fill them.
    CreateSprites();
    CalculateGridOrigin();
    SetupLighting();
    SpawnGrid();
    SpawnObstacles();
    SpawnHoles();
    SpawnSnakes();
    GiveSnakesSymbols();
    CreateEffectPools();
    ListenToSettings();

    gameOver_ = false;
    levelComplete_ = false;
    holeAnimTimer_ = 0.0f;
    timeLeft_ = levelTime_;

    panelManager_ = world().FindObjectOfType<LoseWinPanelManager>();
    CreateGameUI();
    FindCountdownLabel();
    ShowStartingTime();
    FindFrozenIndicator();

    // The uses are set before the refresh, which writes them into the button captions.
    _freeze.uses = _breakWall.uses = _autoSolve.uses = 1;
    UpdateBoosterLockState();
    _tutorial = std::make_unique<Tutorial>(*this, *_guideSprites);
    _hint = std::make_unique<Hint>(*this, *_guideSprites);
}

// Half a cell is 0.16875. With 4 columns x starts at 0.16875 - 0.675 = -0.50625 and column 3 lies
// at +0.50625, symmetric about zero. Rows run the other way: row 0 has the largest z.
Vec3 TangleHopGame::GridOriginFor(int cols, int rows) {
    return {0.16875f - static_cast<float>(cols) * CELL_SIZE * 0.5f, 0.0f,
            static_cast<float>(rows) * CELL_SIZE * 0.5f - 0.16875f};
}

void TangleHopGame::CalculateGridOrigin() {
    gridOrigin_ = GridOriginFor(cols_, rows_);
}

Vec3 TangleHopGame::ScreenToWorld(Vec3 screen) const {
    const Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return Vec3(0.0f);
    const Engine::Ray ray = camera->ScreenPointToRay(screen);
    // Solves origin.y + t * direction.y = BOARD_HEIGHT for t. A ray with no vertical part divides
    // by zero here, and ScreenToGrid sorts out the non-finite result.
    const float t = (BOARD_HEIGHT - ray.origin.y) / ray.direction.y;
    return ray.origin + ray.direction * t;
}

Cell TangleHopGame::ScreenToGrid(Vec3 screen) const {
    if (!Engine::Camera::main()) return {-1, -1};
    const Vec3 h = ScreenToWorld(screen);
    // The origin is the centre of cell (0, 0), not its corner, so rounding to nearest picks the
    // right cell: 1.4 cells to the right is still column 1.
    const float col = std::nearbyint((h.x - gridOrigin_.x) / CELL_SIZE);
    const float row = std::nearbyint((gridOrigin_.z - h.z) / CELL_SIZE);
    // A ray parallel to the board never meets it; such a point maps to no cell.
    if (!std::isfinite(col) || !std::isfinite(row) || std::fabs(col) > 1e9f ||
        std::fabs(row) > 1e9f) {
        // The 1e9 bound keeps the casts below within the range of int; converting a float beyond
        // it is undefined behaviour.
        return {-1, -1};
    }
    return {static_cast<int>(col), static_cast<int>(row)};
}

void TangleHopGame::SpawnSnakes() {
    // snakes_ gets one entry per record, in the level's order.
    for (const LevelSnake& record : *levelSnakes_) {
        GameObject* object = world().CreateObject("Snake_" + record.colorKey, &gameObject());
        auto* snake = object->AddComponent<TangleSnake>();
        std::vector<Cell> cells;
        cells.reserve(record.segments.size());
        for (const GridPos& p : record.segments)
            cells.push_back(p.ToCell());
        snake->Init(record.colorKey, TangleColors::GetColor(record.colorKey), cells, CELL_SIZE,
                    gridOrigin_, circleSprite_, shadowOffset_, record.canMoveByTail);
        snakes_.emplace_back(snake);
    }
}

// Depth first, with the parent itself tested before its children. A null parent gives null, which
// lets ShowBoosterPopup pass a missing popup straight in.
GameObject* TangleHopGame::FindInChildren(GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    if (parent->name == name) return parent;
    for (GameObject* child : parent->children()) {
        if (GameObject* hit = FindInChildren(child, name)) return hit;
    }
    return nullptr;
}

GameObject* TangleHopGame::FindInactiveByName(const std::string& name) const {
    if (GameObject* hit = FindInactiveQuietly(name)) return hit;
    Engine::Log::Warning("Popup not found in scene: " + name);
    return nullptr;
}

GameObject* TangleHopGame::FindInactiveQuietly(const std::string& name) const {
    // Roots are searched in turn, so with duplicate names the first hit in that order wins.
    for (GameObject* root : world().RootObjects()) {
        if (GameObject* hit = FindInChildren(root, name)) return hit;
    }
    return nullptr;
}

// Unlike FindInChildren, this does not test the parent itself, only what lies below it.
Transform* TangleHopGame::FindDeep(Transform* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (GameObject* child : parent->gameObject().children()) {
        if (child->name == name) return &child->transform;
        if (Transform* hit = FindDeep(&child->transform, name)) return hit;
    }
    return nullptr;
}

// Only notes the key; the work happens in Update. Several presses of one key between two updates
// count as one.
void TangleHopGame::OnEvent(const Engine::InputEvent& event) {
    if (event.type != Engine::InputEvent::Type::KeyDown) return;
    switch (event.key) {
        case Engine::Key::RightArrow:
            _keyRightArrow = true;
            break;
        case Engine::Key::LeftArrow:
            _keyLeftArrow = true;
            break;
        case Engine::Key::U:
            _keyU = true;
            break;
        default:
            break;
    }
}

void TangleHopGame::Update() {
    // A paused game keeps its board exactly as it is, drawing included.
    if (PauseMenu::IsGamePaused()) return;
    UpdateColorSymbols();
    UpdateHoleBounce();
    UpdateSnakeVisuals();
    // Comes before the end-state check, so the level keys also work on a won or lost board.
    HandleLevelNavigation();
    // A board without a level has nothing to play: it neither runs out of its zero countdown
    // nor is won with its empty snake list.
    if (gameOver_ || levelComplete_ || !levelSnakes_) {
        // Dropped here so that a press on an idle board is not left pending.
        _keyU = false;
        UpdateGuides();
        return;
    }
    if (_keyU && !_cheatsUnlocked) {
        _cheatsUnlocked = true;
        UpdateBoosterLockState();
    }
    _keyU = false;
    // The frame in which the countdown runs out still runs the rest of the block.
    UpdateTimer();
    HandleInput();
    // Cleared only after HandleInput, so a booster click marked earlier is still visible while the
    // input is handled.
    _boosterClickedThisFrame = false;
    UpdateDragMovement();
    UpdateHoleAnimation();
    UpdateWallHighlight();
    UpdateBoosterActiveTint();
    UpdateTileFlashes();
    UpdateWallDebris();
    CheckHoleCompletion();
    // Both end states are final: a countdown that ran out in this frame has lost the level,
    // even when the last snake reached its hole in the same frame.
    if (!gameOver_) CheckWinCondition();
    UpdateGuides();
}

void TangleHopGame::UpdateGuides() {
    const float dt = world().time.deltaTime;
    // Both guides are null when Start found no level.
    if (_tutorial) _tutorial->Update(dt);
    if (_hint) _hint->Update(dt);
}

void TangleHopGame::UpdateSnakeVisuals() {
    const float dt = world().time.deltaTime;
    for (size_t i = 0; i < snakes_.size(); ++i) {
        if (TangleSnake* snake = LiveSnake(i)) snake->UpdateVisuals(dt);
    }
}

void TangleHopGame::ReloadActiveScene() {
    world().LoadScene(world().activeSceneName());
}

void TangleHopGame::HandleLevelNavigation() {
    const bool right = _keyRightArrow;
    const bool left = _keyLeftArrow;
    // Cleared before acting, so one press moves one level at most. When both keys were pressed,
    // right wins.
    _keyRightArrow = _keyLeftArrow = false;
    if (right) {
        const bool hasNext = LevelManager::HasNextLevel();
        Engine::Log::Info("[LevelNav] Right pressed. Current=" +
                          std::to_string(LevelManager::CurrentLevelIndex()) +
                          " Count=" + std::to_string(LevelManager::LevelCount()) +
                          " HasNext=" + (hasNext ? "True" : "False"));
        if (hasNext) {
            // The index has to move before the reload, because the new board's Start asks
            // LevelManager for the current level.
            LevelManager::AdvanceLevel();
            ReloadActiveScene();
        }
    } else if (left) {
        const int current = LevelManager::CurrentLevelIndex();
        Engine::Log::Info("[LevelNav] Left pressed. Current=" + std::to_string(current));
        // Index 0 is the first level, so there is nothing before it.
        if (current > 0) {
            LevelManager::GoToPreviousLevel();
            ReloadActiveScene();
        }
    }
}

}  // namespace Brisklane
