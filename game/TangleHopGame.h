// The board component: plays exactly one level, from set-up through its per-frame loop to a
// win or a loss. Its method groups live in separate files: set-up, coordinates and the frame
// loop (TangleHopGame.cpp), the puzzle rules (TangleHopGameRules.cpp), the countdown
// (TangleHopGameTimer.cpp), the interface glue (TangleHopGameUi.cpp), the boosters
// (TangleHopGameBoosters.cpp), the board visuals and effects (TangleHopGameVisuals.cpp) and the
// merged wall meshes (TangleHopGameWalls.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/BoardSpace.h"
#include "game/ColorSymbols.h"
#include "game/GuideSprites.h"
#include "game/Hint.h"
#include "game/LevelData.h"
#include "game/TangleSnake.h"
#include "game/Tutorial.h"

namespace Brisklane {

using Engine::Cell;
using Engine::GameObject;
using Engine::Transform;
using Engine::Vec3;

class LoseWinPanelManager;

// Per-colour record of a hole: its two sprites, their scales at creation and its bounce and
// completion timers.
struct HoleVisual {
    Engine::Handle<GameObject> ring;    // the coloured ring sprite object
    Engine::Handle<GameObject> center;  // the dark centre sprite object
    Engine::Handle<GameObject> symbol;  // the colour symbol on the centre, shown when on
    Vec3 ringBaseScale{1.0f};           // animations scale relative to these
    Vec3 centerBaseScale{1.0f};
    Vec3 symbolBaseScale{1.0f};
    float bounceTimer = -1.0f;  // seconds into the current bounce; negative when none runs
    bool completing = false;    // every snake of this colour is in; the hole shrinks away
    float completeTimer = 0.0f;
};

// Orders cells by column, then row, so they can key sets and maps.
struct CellLess {
    bool operator()(Cell a, Cell b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};
using CellSet = std::set<Cell, CellLess>;

class TangleHopGame : public Engine::Component {
public:
    static constexpr float CELL_SIZE = 0.3375f;
    static constexpr float HOLE_ANIM_INTERVAL = 0.1f;
    static constexpr float HOLE_VANISH_DURATION = 0.35f;
    static constexpr float WALL_OUTLINE_WIDTH = 0.027f;

    // One booster on this board: its uses left, its lock, and the authored objects it is bound
    // to (each none when the scene lacks it).
    struct Booster {
        int uses = 0;
        bool locked = false;  // not yet available at this level
        Engine::Handle<Engine::Button> button;
        Engine::Handle<Engine::Text> useCountText;  // the caption on the button
        Engine::Handle<GameObject> popup;           // shown at the first use ever
        Engine::Handle<Engine::Image> image;        // tinted while the booster's mode is on
        Engine::Color imageOrigColor{1.0f};         // the image's authored colour
    };

    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void OnEvent(const Engine::InputEvent& event) override;

    // Coordinates.
    // The centre of cell (0, 0) for a board of this size, centred on the world origin.
    static Vec3 GridOriginFor(int cols, int rows);
    Vec3 GridToWorld(int col, int row) const {
        return CellCentre(gridOrigin_, CELL_SIZE, Cell(col, row));
    }
    // The point where the main camera's ray through the screen point meets the board plane.
    Vec3 ScreenToWorld(Vec3 screen) const;
    // The nearest cell to that point (exact halves to even); may lie outside the board.
    Cell ScreenToGrid(Vec3 screen) const;
    static int64_t Pack(int x, int y) { return static_cast<int64_t>(x) * 10000 + y; }

    // Scene search that also finds inactive objects.
    static GameObject* FindInChildren(GameObject* parent, std::string_view name);
    GameObject* FindInactiveByName(const std::string& name) const;
    // The same search without the warning, for objects that a scene may well leave out.
    GameObject* FindInactiveQuietly(const std::string& name) const;
    static Transform* FindDeep(Transform* parent, std::string_view name);
    // The text label on an object, or null.
    static Engine::Text* LabelOf(GameObject* object);

    // Breaks the wall on `cell`, as a press in break-wall mode does; any other cell ends the
    // mode.
    void BreakWallAtCell(Cell cell);

    // Generated textures, sprites and meshes of the board.
    // The white hard-edged disc, 64 pixels and one world unit across.
    static std::shared_ptr<Engine::Sprite> CreateDiscSprite();
    // The ground texture: 20 pixels per cell (fewer on grids over 51 cells a side, at most 1024
    // pixels a side), 1-pixel grid lines closing all four sides.
    static std::shared_ptr<Engine::Texture2D> CreateGridTexture(int cols, int rows);
    // Merged walls: every build replaces all wall and border objects of the previous one.
    void BuildMergedWallVisuals();
    // The edge-connected groups of `cells` (4-neighbourhood).
    static std::vector<CellSet> WallGroups(const CellSet& cells);
    // The cells in their order, each only at its first appearance: a wall listed many times is
    // still one wall.
    static std::vector<GridPos> WithoutRepeats(const std::vector<GridPos>& cells);
    // World-space meshes of one group: the block (top plus outer sides) and the top outline
    // (bands on edges towards free board cells, squares in concave corners).
    static std::shared_ptr<Engine::Mesh> BuildWallBlockMesh(const CellSet& group, Vec3 origin);
    static std::shared_ptr<Engine::Mesh> BuildWallOutlineMesh(const CellSet& group, int cols,
                                                              int rows, Vec3 origin);
    static std::shared_ptr<Engine::Mesh> BuildBorderMesh(int cols, int rows, Vec3 origin,
                                                         float outlineWidth);
    // One frame of a hole's vanish or bounce.
    static void AnimateHole(HoleVisual& hole, float dt);

    // Read access for the trace and tools.
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    bool isPlaying() const { return !gameOver_ && !levelComplete_; }
    const std::vector<Engine::Handle<TangleSnake>>& allSnakes() const { return snakes_; }
    const std::vector<GridPos>& obstacles() const { return levelObstacles_; }
    // The level's holes in file order; empty before the board has started on a level.
    const std::vector<LevelHole>& holes() const {
        static const std::vector<LevelHole> none;
        return levelHoles_ ? *levelHoles_ : none;
    }
    const std::map<std::string, HoleVisual>& holeRecords() const { return holeVisuals_; }
    const std::vector<Engine::Handle<GameObject>>& mergedWallObjects() const {
        return _mergedWallObjects;
    }
    const CellSet& wallPositions() const { return _wallPositions; }
    size_t liveTileFlashCount() const;
    Vec3 origin() const { return gridOrigin_; }

    // Whether the colour symbols are drawn this frame.
    bool colorSymbolsOn() const { return _colorSymbolsOn; }
    // The first-play guidance and the hint of this board, null before the board has started.
    const Tutorial* tutorial() const { return _tutorial.get(); }
    const Hint* hint() const { return _hint.get(); }
    // Grows with every change of the position: a move, a broken wall, a snake sent flying.
    int positionVersion() const { return _positionVersion; }

    // Shadow offset on the ground of a point 0.075 above it, lit along `lightDirection`; shared
    // with other snakes drawn outside a board.
    static Vec3 ShadowOffsetFor(Vec3 lightDirection);

private:
    friend struct BoardTrace;
    friend class Tutorial;
    friend class Hint;

    static constexpr float TILE_FLASH_DURATION = 0.35f;
    static constexpr float HOLE_BOUNCE_PEAK_TIME = 0.08f;
    static constexpr float HOLE_BOUNCE_DURATION = 0.2f;
    static constexpr float HOLE_BOUNCE_SCALE = 1.18f;
    static constexpr const char* PREF_POPUP_FREEZE = "BoosterSeen_Freeze";
    static constexpr const char* PREF_POPUP_WALL = "BoosterSeen_WallDestroy";
    static constexpr const char* PREF_POPUP_WING = "BoosterSeen_Wing";
    static const Engine::Color BOOSTER_ACTIVE_TINT;

    // One flying cube of a broken wall.
    struct WallDebris {
        Engine::Handle<GameObject> go;
        Engine::Handle<Engine::MeshRenderer> mr;
        Vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 0.0f;
        Vec3 startScale{1.0f};
        Engine::Color startColor{1.0f};
        Vec3 rotationSpeed{0.0f};
    };

    // A pale square fading on a cell a dragged end moved into; one of the board's pooled
    // squares, free while hidden.
    struct TileFlash {
        Engine::Handle<GameObject> go;
        Engine::Handle<Engine::MeshRenderer> mr;
        float timer = 0.0f;  // seconds left; 0 when free
    };

    // Set-up and the frame loop.
    void CalculateGridOrigin();
    void SpawnSnakes();
    void HandleLevelNavigation();
    void ReloadActiveScene();
    void UpdateSnakeVisuals();
    // The tutorial and the hint, after everything else of the frame.
    void UpdateGuides();
    TangleSnake* LiveSnake(size_t index) const { return snakes_[index].Get(); }

    // Puzzle rules.
    void HandleInput();
    void TryStartDrag(Cell cell);
    void UpdateDragMovement();
    bool AttemptMove(TangleSnake* snake, Cell target, const std::string& end);
    void NudgeBlockedEnd(TangleSnake* snake, Cell end, Cell towards);
    bool IsCellOccupied(int c, int r, const TangleSnake* forSnake, const std::string& end) const;
    bool IsCellBlocked(int c, int r, const TangleSnake* forSnake, int dragSegIdx) const;
    static int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
    void CheckHoleEntrance(TangleSnake* snake, Cell pos, const std::string& fromEnd);
    void UpdateHoleAnimation();
    void CheckHoleCompletion();
    void CheckWinCondition();
    Engine::Routine ShowWinDelayed(int wonLevelNumber);
    bool IsWall(int c, int r) const;

    // Countdown and labels.
    void UpdateTimer();
    void UpdateLevelText();

    // Interface glue: the authored labels and indicator, and the pointer over the interface.
    void CreateGameUI();
    void FindCountdownLabel();
    // The full time on the countdown label, so the board's first drawn frame never shows the
    // label's authored text.
    void ShowStartingTime();
    void FindFrozenIndicator();
    static bool IsPointerOverInterface();

    // Boosters: binding and unlocking, the click handlers, the effects, the input step's
    // targets and the per-frame looks.
    void CreateBoosterButtons();
    // Finds the booster's button, adds `onClick` as its listener and, when `tinted`, takes the
    // button's image and its authored colour.
    void BindBoosterButton(Booster& booster, const std::string& name,
                           void (TangleHopGame::*onClick)(), bool tinted);
    Engine::Button* FindSceneButton(const std::string& name,
                                    Engine::Handle<Engine::Text>& countText);
    void UpdateBoosterLockState();
    void UpdateFreezeButton();
    void UpdateBreakWallButton();
    void UpdateAutoSolveButton();
    void OnFreezeTimeClicked();
    void OnBreakWallClicked();
    void OnAutoSolveClicked();
    // A click on a booster: ignored when locked or spent, else marks the frame and activates,
    // the first time ever through the booster's popup.
    void HandleBoosterClick(const Booster& booster, const char* seenKey,
                            void (TangleHopGame::*activate)());
    void ShowBoosterPopup(GameObject* popup, std::function<void()> onContinue);
    void SetSnakesVisible(bool visible);
    void ActivateFreeze();
    void ActivateBreakWall();
    void SpawnWallDebris(Vec3 center);
    void ActivateAutoSolve();
    void CancelAutoSolvePick();
    void PickAutoSolveSnake(Cell cell);
    Engine::Routine AutoSolveFlight(Engine::Handle<TangleSnake> snake, Vec3 holePos);
    void UpdateWallHighlight();
    void UpdateBoosterActiveTint();
    void UpdateWallDebris();

    // Board scene construction, run once while the board starts.
    void CreateSprites();
    void SetupLighting();
    // A new matt material of that colour with the best lit shader available.
    std::shared_ptr<Engine::Material> CreateLitMaterial(Engine::Color color) const;
    void SpawnGrid();
    void SpawnObstacles();
    void SpawnHoles();
    void SpawnHoleSymbol(HoleVisual& visual, const LevelHole& hole, Vec3 cell);
    void GiveSnakesSymbols();
    void BuildBorderOutline(float outlineWidth);

    // Board effects.
    // The flash squares and hole dots, made once for the level: enough for a drag stepping
    // every frame at 60 frames a second and for one snake swallowed; more join when needed.
    void CreateEffectPools();
    TileFlash& AddTileFlash();
    TileFlash& FreeTileFlash();
    void FlashTile(Cell cell);
    void UpdateHoleBounce();
    void UpdateTileFlashes();
    // Follows the player's colour symbols setting from the board's start on.
    void ListenToSettings();
    // Shows or hides every colour symbol as the setting says.
    void UpdateColorSymbols();
    // The bounce's scale factor `t` seconds into it (1 outside the bounce).
    static float HoleBounceFactor(float t);

    // Level.
    int cols_ = 0;
    int rows_ = 0;
    float levelTime_ = 0.0f;
    const std::vector<LevelHole>* levelHoles_ = nullptr;
    const std::vector<LevelSnake>* levelSnakes_ = nullptr;
    std::vector<GridPos> levelObstacles_;
    Vec3 gridOrigin_{0.0f};
    std::vector<Engine::Handle<TangleSnake>> snakes_;
    Engine::Handle<LoseWinPanelManager> panelManager_;
    bool _cheatsUnlocked = false;
    bool _keyRightArrow = false;
    bool _keyLeftArrow = false;
    bool _keyU = false;

    // Play state.
    float timeLeft_ = 0.0f;
    bool gameOver_ = false;
    bool levelComplete_ = false;
    float holeAnimTimer_ = 0.0f;
    std::set<std::string> completedHoleColors_;
    std::map<std::string, HoleVisual> holeVisuals_;

    // Generated board scene.
    std::shared_ptr<Engine::Sprite> circleSprite_;
    std::unique_ptr<ColorSymbols> _colorSymbols;  // the atlas every symbol of the board uses
    std::unique_ptr<GuideSprites> _guideSprites;  // hand, ring and arrow
    std::unique_ptr<Tutorial> _tutorial;
    std::unique_ptr<Hint> _hint;
    int _positionVersion = 0;
    bool _colorSymbolsOn = false;  // the setting, followed through GameSettings::Changed
    int _settingsListener = 0;
    Vec3 shadowOffset_{0.0f};
    std::map<int64_t, Engine::Handle<GameObject>> obstacleObjects_;
    std::shared_ptr<Engine::Material> _wallMaterial;
    std::shared_ptr<Engine::Material> _wallOutlineMaterial;
    const Engine::Shader* _cachedLitShader = nullptr;
    CellSet _wallPositions;
    std::vector<Engine::Handle<GameObject>> _mergedWallObjects;
    std::vector<TileFlash> _tileFlashes;  // the pool, live ones and free ones
    std::shared_ptr<Engine::Mesh> _tileFlashQuad;
    std::shared_ptr<SpritePool> _holeParticlePool;

    // Drag.
    int moveCooldown_ = 0;
    Engine::Handle<TangleSnake> draggingSnake_;
    std::string draggingEnd_;
    std::optional<Cell> targetDragCell_;
    std::optional<std::pair<Cell, Cell>> _nudgedAttempt;  // end cell and way of the last push

    // Boosters.
    bool _timeFrozen = false;
    float _freezeTimeLeft = 0.0f;
    bool _breakingWall = false;
    bool _pickingAutoSolve = false;
    bool _boosterClickedThisFrame = false;
    Booster _freeze;
    Booster _breakWall;
    Booster _autoSolve;
    float _wallFlashPhase = 0.0f;
    std::vector<WallDebris> wallDebrisList_;

    // Countdown display and level label.
    Engine::Handle<Engine::Text> _countBackText;
    Engine::Color _countBackDefaultColor{1.0f};
    int _lastWholeSec = -1;
    float _countBackPulseTimer = -1.0f;
    bool _wasFrozenLastFrame = false;
    Engine::Handle<GameObject> _frozenImage;
    Engine::Handle<Engine::Text> currentLevelText_;
};

}  // namespace Brisklane
