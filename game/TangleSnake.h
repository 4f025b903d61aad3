// One snake on the board: its body as an ordered list of cells, the move operations of either
// end with the two history stacks that let the body step back along its path, and hole entry
// (TangleSnake.cpp); its drawing as a shaded tube with a drop shadow, a face, a tail marker and
// hole particles (TangleSnakeVisuals.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Renderers.h"

namespace Brisklane {

using Engine::Cell;
using Engine::Color;
using Engine::Vec2;
using Engine::Vec3;

class SpritePool;

class TangleSnake : public Engine::Component {
public:
    // The names of the two ends that an operation acts on.
    static constexpr const char* HEAD = "head";
    static constexpr const char* TAIL = "tail";

    // Model.
    std::string colorKey;
    Color snakeColor{0.0f};
    bool canMoveByTail = true;
    bool autoSolving = false;
    std::vector<Cell> segments;     // index 0 is the head, the last index is the tail end
    std::vector<Cell> tailHistory;  // cells the tail end has left; top = back()
    std::vector<Cell> headHistory;  // cells the head has left; top = back()
    bool enteringHole = false;
    bool inHole = false;
    std::string enteringHoleFrom;          // HEAD or TAIL once an end has reached the hole
    std::vector<Vec3> realWorldPositions;  // drawn point of each segment

    // Drag state written by the board's input rules, read by the drawing.
    bool isDragging = false;
    bool dragFromHead = false;
    Vec3 dragWorldPos{0.0f};
    bool dragBlockRight = false;
    bool dragBlockLeft = false;
    bool dragBlockUp = false;
    bool dragBlockDown = false;

    // Auto-solve flags, and the pulse of the body while the snake can be picked.
    bool autoSolveHighlighted = false;
    std::optional<Vec3> autoSolveLookTarget;
    float highlightPhase = 0.0f;

    // Drag look direction of the held end: the wanted one and the smoothed one (unit or zero).
    float _dragTargetDirX = 0.0f;
    float _dragTargetDirZ = 0.0f;
    float dragLookDirX = 0.0f;
    float dragLookDirZ = 0.0f;

    // Drawing: the body strip on this object, the drop shadow on the child "Shadow".
    static constexpr float SHADOW_HEIGHT = 0.004f;
    Engine::Handle<Engine::LineStrip> lineStrip;
    Engine::Handle<Engine::LineStrip> shadowRenderer;
    std::shared_ptr<Engine::Sprite> circleSprite;
    Vec3 shadowOffset{0.0f};

    // Face: eyes that blink and glance, a forked tongue that flicks.
    Engine::Handle<Engine::SpriteRenderer> eyeWhiteL, eyeWhiteR, pupilL, pupilR;
    float blinkTimer = 0.0f;
    float nextBlinkTime = 0.0f;
    bool isBlinking = false;
    float blinkTimeLeft = 0.0f;
    float lookTimer = 0.0f;
    float nextLookTime = 0.0f;
    Vec2 currentLookOffset{0.0f};
    Vec2 targetLookOffset{0.0f};
    float tongueTimer = 0.0f;
    float nextTongueTime = 0.0f;
    int tonguePhase = 0;  // 0 idle, 1 extending, 2 holding, 3 retracting
    float tonguePhaseTime = 0.0f;
    float tongueExtend = 0.0f;  // 0 in, 1 fully out
    Engine::Handle<Engine::LineStrip> tongueProngL, tongueProngR;

    // Tail end marker: a chevron when the tail may be dragged, a cross when not.
    Engine::Handle<Engine::SpriteRenderer> tailArrowIndicator, tailXIndicator;

    // Colour symbol on the body next to the head, shown while `showColorSymbol` is set and the
    // body is drawn (object "ColorSymbol", made by CreateColorSymbol).
    Engine::Handle<Engine::SpriteRenderer> colorSymbol;
    bool showColorSymbol = false;

    // A held end that could not step gives a short push towards what blocks it and back.
    static constexpr float NUDGE_DURATION = 0.18f;
    float nudge = 0.0f;   // seconds left of the push; 0 when none runs
    Cell nudgeDir{0, 0};  // grid step towards the obstacle (row + 1 is down on screen)

    // Dots bursting from the hole for every swallowed segment.
    static constexpr int PARTICLES_PER_BURST = 10;
    static constexpr float PARTICLE_LIFETIME = 0.5f;
    struct HoleParticle {
        Engine::Handle<Engine::SpriteRenderer> sr;
        Vec3 velocity{0.0f};  // world units per second
        float age = 0.0f;
        float startScale = 1.0f;
    };
    std::vector<HoleParticle> holeParticles;
    // Where the dots come from: the board's pool, shared by its snakes. A snake left without
    // one makes its own under its parent at its first burst.
    void UseParticlePool(std::shared_ptr<SpritePool> pool);

    // Called once by the board right after the component is created: the model, then the
    // strips, face and markers as children of this object, drawn once. The snake keeps its own
    // copy of `segs`.
    void Init(const std::string& colorKey, Color color, const std::vector<Cell>& segs,
              float cellSize, Vec3 gridOrigin, std::shared_ptr<Engine::Sprite> circleSprite,
              Vec3 shadowOffset, bool canMoveByTail);
    // The model alone, for a snake that draws nothing (it needs no scene object).
    void Init(const std::string& colorKey, Color color, const std::vector<Cell>& segs,
              float cellSize, Vec3 gridOrigin, bool canMoveByTail);

    void PullHeadForward(Cell newPos);   // the head leads into newPos
    bool PushHeadBackward();             // the head steps back; false without history
    void PullTailBackward(Cell newPos);  // the tail end leads into newPos
    bool PushTailForward();              // the tail end steps back; false without history

    void RemoveSegmentForHole();  // one cell drops at the end away from the hole
    void SetHoleTarget(Vec3 pos) { holeWorldPos_ = pos; }
    void SetInHole();

    // Per-frame drawing update, driven by the board: particles, the hole slide and the end of
    // the entry, the drag animation, the strips, the face and the tail marker.
    void UpdateVisuals(float deltaTime);

    Vec3 GridToWorld(Cell cell) const;

    // Generated textures of the drawing.
    // A 1-pixel-wide grey gradient, full at the middle row and 0.55 at the edges.
    static std::shared_ptr<Engine::Texture2D> CreateCylinderGradient(int height);
    static std::shared_ptr<Engine::Texture2D> CreateChevronTexture();
    static std::shared_ptr<Engine::Texture2D> CreateCrossTexture();

    // The drawn points with every corner cut and rounded (a fresh list), and the same into a
    // caller's buffer, which keeps its capacity.
    std::vector<Vec3> BuildSmoothPositions() const;
    void BuildSmoothPositions(std::vector<Vec3>& out) const;

    // A burst of particles from the hole, as for a swallowed segment.
    void SpawnHoleBurst();

    // Adds the colour symbol object with a sprite of the board's shared symbol atlas; hidden
    // until `showColorSymbol` is set.
    void CreateColorSymbol(std::shared_ptr<Engine::Sprite> sprite);
    // Starts the push of the held end one cell step `dir` towards what blocks it.
    void StartNudge(Cell dir);

private:
    static const Color tongueColor;

    // Moves the drawn points one frame further into the hole.
    void UpdateHoleSlide(float deltaTime);

    // Drawing set-up.
    void CreateLineStrip();
    void CreateShadowRenderer();
    void CreateEyes();
    void CreateTongue();
    Engine::LineStrip* CreateTongueProng(const std::string& name);
    void CreateTailIndicators();
    Engine::SpriteRenderer* CreateCircleSprite(const std::string& name, Color color, float radius,
                                               int sortOrder);

    // Per-frame drawing steps.
    void UpdateDragAnimation(float dt);
    void DrawStrips();
    void UpdateEyeAnimation(float dt);
    void UpdateTongueAnimation(float dt);
    void UpdateTailIndicator();
    void UpdateColorSymbol();
    void DrawBody(float dt);
    // The body pulses towards translucent white while `autoSolveHighlighted` is set.
    void UpdateHighlightFlash(float dt);
    void UpdateHoleParticles(float dt);
    // Switches off the strips and prongs and hides the eyes, pupils and tail markers.
    void HideVisuals();
    void InitDrawing();
    void SnapToCells();
    void MatchPointsToSegments();
    void LeanHeldEnd(int end, Vec3 centre);
    void AddNudge(int end);
    void AimHeldEnd(int end, Vec3 centre, float dt);
    void PullFollowers(int end, int step, float dt);
    void DrawInFarEnd(int end, Vec3 centre, float dt);
    // Head direction on the board plane (x, z); the auto-solve target counts for the eyes only.
    Vec2 HeadDirection(bool forEyes) const;
    void SetFaceVisible(bool visible);
    void SetTongueOut(bool out);
    void PlaceTongue();
    float RandomRange(float min, float max) const;

    std::vector<Vec3> smoothPoints_;  // reused every frame
    std::shared_ptr<SpritePool> particlePool_;
    bool _wasHighlighted = false;
    Vec3 holeWorldPos_{0.0f};
    float cellSize_ = 0.0f;
    Vec3 gridOrigin_{0.0f};
};

}  // namespace Brisklane
