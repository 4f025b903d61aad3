// The snake's drawing: the body and drop-shadow strips, corner smoothing, the per-frame visual
// update with the elastic drag animation, the face (eyes, tongue), the tail marker and the dots
// that burst from the hole. The model (cells, histories, hole slide) stays in TangleSnake.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "game/BoardSpace.h"
#include "game/SpritePool.h"
#include "game/TangleSnake.h"

namespace Brisklane {
namespace {

using Engine::LineStrip;
using Engine::SpriteRenderer;

// Used for both caps and corners of the body and shadow strips, so the two outlines round off
// alike.
constexpr int ROUND_VERTICES = 10;
// Sorting orders rise from the shadow through body, markers, eyes, pupils and tongue to the burst
// dots; keep that sequence when adding a piece.
constexpr int SHADOW_ORDER = 4;
constexpr int BODY_ORDER = 5;
constexpr int TAIL_MARKER_ORDER = 6;
constexpr int EYE_ORDER = 7;
constexpr int PUPIL_ORDER = 8;
constexpr int TONGUE_ORDER = 9;
constexpr int PARTICLE_ORDER = 10;
// Shares its order with the tail marker. The two are kept apart by where they are placed and by
// slightly different heights, 0.051 against 0.053.
constexpr int SYMBOL_ORDER = 6;
constexpr float SYMBOL_HEIGHT = 0.051f;
constexpr float SYMBOL_ACROSS = 0.42f;   // of a cell
constexpr float NUDGE_DISTANCE = 0.14f;  // of a cell, at the push's peak
const Color SYMBOL_TONE{0.0f, 0.0f, 0.0f, 0.45f};
// An absolute world y, like the symbol and particle heights, and not scaled by the cell size.
constexpr float TAIL_MARKER_HEIGHT = 0.053f;
constexpr float PARTICLE_HEIGHT = 0.06f;
// Unlike the fixed heights above, the two lifts are added to the head point's own y, so the face
// rises and sinks with the head.
constexpr float EYE_LIFT = 0.015f;
constexpr float PUPIL_LIFT = 0.019f;
constexpr int GRADIENT_HEIGHT = 32;
constexpr int MARKER_TEXTURE_SIZE = 32;
const Color SHADOW_COLOR{0.0f, 0.0f, 0.0f, 0.45f};
const Color PUPIL_COLOR{0.06f, 0.09f, 0.16f, 1.0f};
const Color WHITE{1.0f};
const Color HIGHLIGHT_COLOR{1.0f, 1.0f, 1.0f, 0.6f};

// Share of the way to a target covered this frame when easing at `rate`.
float EaseFactor(float rate, float dt) {
    // The exponential makes easing independent of the frame rate: two steps of dt / 2 cover the
    // same share as one step of dt. At rate 8 and dt 1/60 the share is about 0.125; a dt of zero
    // moves nothing.
    return std::clamp(1.0f - std::exp(-rate * dt), 0.0f, 1.0f);
}

Vec3 EaseTowards(Vec3 value, Vec3 target, float rate, float dt) {
    return value + (target - value) * EaseFactor(rate, dt);
}

Engine::Quat FlatRotation(float yawDegrees = 0.0f) {
    // The 90 degrees about x lay a sprite flat on the board's XZ plane, and the yaw then turns it
    // on the board.
    return Engine::QuatFromEuler(Vec3(90.0f, yawDegrees, 0.0f));
}

std::shared_ptr<Engine::Material> SpriteMaterial() {
    // Each call makes a new material, so giving the body strip its gradient leaves the shadow and
    // tongue strips untextured.
    return std::make_shared<Engine::Material>(Engine::Shader::Find("Sprites/Default"));
}

// A strip with the board's settings: world-space points, no shadows, a fresh sprite material.
LineStrip* AddStrip(Engine::GameObject& object, Color color, float startWidth, float endWidth,
                    int capVertices, int cornerVertices, int order) {
    auto* strip = object.AddComponent<LineStrip>();
    strip->material = SpriteMaterial();
    strip->startColor = strip->endColor = color;
    strip->startWidth = startWidth;
    strip->endWidth = endWidth;
    strip->numCapVertices = capVertices;
    strip->numCornerVertices = cornerVertices;
    strip->sortingOrder = order;
    strip->useWorldSpace = true;
    strip->castShadows = strip->receiveShadows = false;
    return strip;
}

std::shared_ptr<Engine::Sprite> WholeTextureSprite(std::shared_ptr<Engine::Texture2D> texture) {
    // The width stands for both sides, so the texture has to be square, as the marker textures
    // are.
    const float size = static_cast<float>(texture->width());
    return Engine::Sprite::Create(texture, {0.0f, 0.0f, size, size}, Vec2(0.5f), size);
}

// A square marker texture with the pixels for which `covered` holds set to `color`.
template <class Covered>
std::shared_ptr<Engine::Texture2D> MarkerTexture(Color color, Covered covered) {
    auto texture = std::make_shared<Engine::Texture2D>(MARKER_TEXTURE_SIZE, MARKER_TEXTURE_SIZE);
    texture->filterMode = Engine::FilterMode::Bilinear;
    for (int y = 0; y < MARKER_TEXTURE_SIZE; ++y) {
        for (int x = 0; x < MARKER_TEXTURE_SIZE; ++x) {
            // `covered` gets the pixel's indices, 0 to 31 on both axes, not its centre. Pixels
            // outside the shape become fully transparent, and bilinear filtering softens the edge
            // between the two.
            texture->SetPixel(
                x, y, covered(static_cast<float>(x), static_cast<float>(y)) ? color : Color(0.0f));
        }
    }
    texture->Apply();
    return texture;
}

// Textures every snake draws with, made once: the renderer batches pieces by texture, so
// snakes that share them are drawn together whatever their number. Colour comes from the
// vertices (strip and sprite colours), never from the texture.
const std::shared_ptr<Engine::Texture2D>& SharedBodyGradient() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the whole run.
    static const auto texture = TangleSnake::CreateCylinderGradient(GRADIENT_HEIGHT);
    return texture;
}

const std::shared_ptr<Engine::Sprite>& SharedChevronSprite() {
    static const auto sprite = WholeTextureSprite(TangleSnake::CreateChevronTexture());
    return sprite;
}

const std::shared_ptr<Engine::Sprite>& SharedCrossSprite() {
    static const auto sprite = WholeTextureSprite(TangleSnake::CreateCrossTexture());
    return sprite;
}

// Switches the whole object off, not just its renderer. A handle that resolves to null is skipped,
// so callers need no check of their own.
void SetObjectActive(const Engine::Handle<SpriteRenderer>& renderer, bool active) {
    if (SpriteRenderer* r = renderer.Get()) r->gameObject().SetActive(active);
}

// Switches the component alone. The body strip sits on the snake's own object, the parent of the
// shadow, eyes, tongue and markers, so that object must not be deactivated just to hide the body.
void SetStripOn(const Engine::Handle<LineStrip>& strip, bool on) {
    if (LineStrip* s = strip.Get()) s->SetEnabled(on);
}

}  // namespace

const Color TangleSnake::tongueColor{0.9f, 0.2f, 0.35f, 1.0f};

// ---- Set-up ---------------------------------------------------------------------------------

void TangleSnake::Init(const std::string& key, Color color, const std::vector<Cell>& segs,
                       float cellSize, Vec3 gridOrigin, std::shared_ptr<Engine::Sprite> sprite,
                       Vec3 offset, bool moveByTail) {
    // The order matters: InitDrawing sizes and colours its pieces from the values passed here and
    // hands circleSprite to the eyes, so both must be set before it runs.
    Init(key, color, segs, cellSize, gridOrigin, moveByTail);
    circleSprite = std::move(sprite);
    shadowOffset = offset;
    InitDrawing();
}

void TangleSnake::InitDrawing() {
    CreateLineStrip();
    CreateShadowRenderer();
    CreateEyes();
    CreateTongue();
    CreateTailIndicators();
    // Timers and limits both start at random values, so snakes created together do not blink,
    // glance or flick their tongues in step. The timer may start beyond its limit: 2.8 against 2.1
    // makes the snake blink on its first eye update.
    blinkTimer = RandomRange(0.0f, 3.0f);
    nextBlinkTime = RandomRange(2.0f, 5.0f);
    lookTimer = RandomRange(0.0f, 2.0f);
    nextLookTime = RandomRange(1.5f, 3.5f);
    tongueTimer = RandomRange(0.0f, 4.0f);
    nextTongueTime = RandomRange(3.0f, 8.0f);
    // The most points a drawing can have (two per corner), so no frame needs to grow a buffer.
    const size_t mostPoints = 2 * std::max<size_t>(segments.size(), 1);
    // Five cells reserve 10 points, while at most 8 are used: the two ends plus two cut points at
    // each of the three inner joints.
    smoothPoints_.reserve(mostPoints);
    lineStrip->points.reserve(mostPoints);
    shadowRenderer->points.reserve(mostPoints);
    // Draws once straight away, so that the strips have points and the eyes their places before
    // the next regular update.
    UpdateVisuals(world().time.deltaTime);
}

float TangleSnake::RandomRange(float min, float max) const {
    // Every draw advances the world's generator, so adding or reordering calls changes the values
    // that later draws get.
    return world().random.Range(min, max);
}

void TangleSnake::CreateLineStrip() {
    // Equal start and end widths keep the body even from head to tail. Half of it, 0.375 of a
    // cell, is the measure the tongue's root is placed against.
    const float width = cellSize_ * 0.75f;
    LineStrip* strip = AddStrip(gameObject(), snakeColor, width, width, ROUND_VERTICES,
                                ROUND_VERTICES, BODY_ORDER);
    strip->material->mainTexture = SharedBodyGradient();
    lineStrip = strip;
}

void TangleSnake::CreateShadowRenderer() {
    // The shadow gets a child object of its own because the body strip already occupies the
    // snake's object. At 0.8 of a cell against 0.75 it shows 0.025 of a cell on each side even
    // with no offset.
    Engine::GameObject* shadow = world().CreateObject("Shadow", &gameObject());
    const float width = cellSize_ * 0.8f;
    shadowRenderer =
        AddStrip(*shadow, SHADOW_COLOR, width, width, ROUND_VERTICES, ROUND_VERTICES, SHADOW_ORDER);
}

std::shared_ptr<Engine::Texture2D> TangleSnake::CreateCylinderGradient(int height) {
    auto texture = std::make_shared<Engine::Texture2D>(1, height);
    texture->wrapMode = Engine::WrapMode::Clamp;
    texture->filterMode = Engine::FilterMode::Bilinear;
    const int rows = texture->height();
    // At least 1, so that a one-row texture does not divide by zero; its single row then gets the
    // edge brightness of 0.55.
    const float span = static_cast<float>(std::max(rows - 1, 1));
    for (int i = 0; i < rows; ++i) {
        // Maps the rows to angles from -90 to 90 degrees, whose cosine shades the strip like a lit
        // cylinder: 0.55 at both edges, rising to almost 1 in the middle. With 32 rows the peak
        // falls between rows 15 and 16.
        const float c = std::cos((static_cast<float>(i) / span - 0.5f) * glm::pi<float>());
        // The clamp also catches the last row, where rounding can make the cosine of 90 degrees
        // come out slightly negative.
        const float v = 0.55f + 0.45f * std::clamp(c, 0.0f, 1.0f);
        texture->SetPixel(0, i, Color(v, v, v, 1.0f));
    }
    texture->Apply();
    return texture;
}

SpriteRenderer* TangleSnake::CreateCircleSprite(const std::string& name, Color color, float radius,
                                                int sortOrder) {
    Engine::GameObject* object = world().CreateObject(name, &gameObject());
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->sprite = circleSprite;
    renderer->color = color;
    renderer->sortingOrder = sortOrder;
    object->transform.localRotation = FlatRotation();
    // Without a sprite the width counts as 1, which keeps the division below valid. With one, the
    // scale cancels the sprite's own size: radius 0.22 and a sprite 0.5 wide give 0.88.
    const float spriteWidth = circleSprite ? circleSprite->worldSize().x : 1.0f;
    object->transform.localScale = Vec3(2.0f * radius / spriteWidth);
    return renderer;
}

void TangleSnake::CreateEyes() {
    // The whites are twice as wide as the pupils, which leaves 0.11 of a cell for the pupils to
    // wander. Positions are not set here; UpdateEyeAnimation writes them on each update.
    eyeWhiteL = CreateCircleSprite("EyeL", WHITE, 0.22f * cellSize_, EYE_ORDER);
    eyeWhiteR = CreateCircleSprite("EyeR", WHITE, 0.22f * cellSize_, EYE_ORDER);
    pupilL = CreateCircleSprite("PupilL", PUPIL_COLOR, 0.11f * cellSize_, PUPIL_ORDER);
    pupilR = CreateCircleSprite("PupilR", PUPIL_COLOR, 0.11f * cellSize_, PUPIL_ORDER);
}

void TangleSnake::CreateTongue() {
    tongueProngL = CreateTongueProng("TongueL");
    tongueProngR = CreateTongueProng("TongueR");
}

LineStrip* TangleSnake::CreateTongueProng(const std::string& name) {
    Engine::GameObject* object = world().CreateObject(name, &gameObject());
    // Tapers from 0.055 to 0.008 of a cell. A prong is one straight line of two points, so it
    // needs no corner vertices.
    LineStrip* prong =
        AddStrip(*object, tongueColor, 0.055f * cellSize_, 0.008f * cellSize_, 3, 0, TONGUE_ORDER);
    prong->points.resize(2);
    // Stays off until UpdateTongueAnimation starts a flick.
    prong->SetEnabled(false);
    return prong;
}

std::shared_ptr<Engine::Texture2D> TangleSnake::CreateChevronTexture() {
    return MarkerTexture(Color(0.0f, 0.0f, 0.0f, 0.5f), [](float x, float y) {
        // `b` is the distance of the two arms from the middle column. It shrinks from 12.8 at row
        // 0 to 0 at row 31, so the arms meet towards high y and the chevron points that way.
        const float b = 12.8f * (1.0f - y / 31.0f);
        // A pixel is set when it lies within 3.84 columns of an arm: row 0 fills columns 0 to 7
        // and 25 to 31. The test on `b` ends the shape at row 28, before the tip closes.
        return b > 1.0f && std::fabs(std::fabs(x - 16.0f) - b) < 3.84f;
    });
}

std::shared_ptr<Engine::Texture2D> TangleSnake::CreateCrossTexture() {
    return MarkerTexture(Color(0.8f, 0.1f, 0.1f, 0.6f), [](float x, float y) {
        const float dx = x - 16.0f;
        const float dy = y - 16.0f;
        // Each test is a band around one diagonal of the square, and together they form the cross.
        const bool onBar = std::fabs(dx - dy) < 4.16f || std::fabs(dx + dy) < 4.16f;
        // The disc of radius 14 trims the bars' ends: pixel (7, 7) is 12.7 from the middle and
        // stays, while (6, 6) at 14.1 is left clear.
        return onBar && std::sqrt(dx * dx + dy * dy) < 14.0f;
    });
}

void TangleSnake::CreateTailIndicators() {
    auto makeMarker = [this](const char* name, const std::shared_ptr<Engine::Sprite>& sprite,
                             float across) {
        Engine::GameObject* object = world().CreateObject(name, &gameObject());
        auto* renderer = object->AddComponent<SpriteRenderer>();
        renderer->sprite = sprite;
        // White leaves the marker's colour to its texture: black at half alpha for the chevron,
        // red at 0.6 for the cross.
        renderer->color = WHITE;
        renderer->sortingOrder = TAIL_MARKER_ORDER;
        object->transform.localRotation = FlatRotation();
        // Dividing by the sprite's own width makes the marker `across` wide whatever size the
        // sprite has.
        object->transform.localScale = Vec3(across / renderer->sprite->worldSize().x);
        object->SetActive(false);
        return renderer;
    };
    // Both markers are made at set-up, since UpdateTailIndicator chooses between them anew on each
    // update from canMoveByTail.
    tailArrowIndicator = makeMarker("TailArrow", SharedChevronSprite(), 0.35f * cellSize_);
    tailXIndicator = makeMarker("TailX", SharedCrossSprite(), 0.4f * cellSize_);
}

// ---- Corner smoothing -----------------------------------------------------------------------

std::vector<Vec3> TangleSnake::BuildSmoothPositions() const {
    std::vector<Vec3> smooth;
    BuildSmoothPositions(smooth);
    return smooth;
}

void TangleSnake::BuildSmoothPositions(std::vector<Vec3>& out) const {
    const std::vector<Vec3>& p = realWorldPositions;
    // Clearing keeps the capacity, so a buffer reused from frame to frame need not allocate again.
    // `out` must not be realWorldPositions itself, which would be emptied before it is read.
    out.clear();
    // With fewer than three points there is no inner joint to cut, and an empty list must not
    // reach front() and back() below.
    if (p.size() < 3) {
        out.assign(p.begin(), p.end());
        return;
    }
    out.push_back(p.front());
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const Vec3 a = p[i] - p[i - 1];
        const Vec3 b = p[i + 1] - p[i];
        const float la = glm::length(a);
        const float lb = glm::length(b);
        // Nearly straight joints and coinciding points need no cut.
        if (la < 0.001f || lb < 0.001f || glm::dot(a / la, b / lb) >= 0.95f) {
            // The length tests come first in the condition, so a / la and b / lb never divide by
            // zero. A dot of 0.95 is a turn of about 18 degrees; a right-angled bend gives 0 and
            // is cut.
            out.push_back(p[i]);
            continue;
        }
        // Never more than 0.4 of the shorter link, so the two cut points cannot cross.
        const float r = std::min({0.2f * cellSize_, 0.4f * la, 0.4f * lb});
        // One corner becomes two points, one on each link. With cells of size 1, a joint at (2, 0)
        // between (1, 0) and (2, 1) has r = 0.2 and yields (1.8, 0) and (2, 0.2). If dragging
        // shortens a link to 0.3, r falls to 0.12.
        out.push_back(p[i] - a / la * r);
        out.push_back(p[i] + b / lb * r);
    }
    out.push_back(p.back());
}

// ---- Per-frame update -----------------------------------------------------------------------

void TangleSnake::UpdateVisuals(float dt) {
    // Kept outside DrawBody, which returns at once when the snake is in the hole, so the burst
    // goes on after the body has gone.
    UpdateHoleParticles(dt);
    // Runs down even when nothing is being dragged, though the push is drawn only by
    // UpdateDragAnimation.
    nudge = std::max(nudge - dt, 0.0f);
    DrawBody(dt);
    // Comes last because DrawBody may move the points or put the snake in the hole, and the
    // symbol's place and visibility depend on both.
    UpdateColorSymbol();
}

void TangleSnake::DrawBody(float dt) {
    if (inHole) return;
    // While auto-solving, realWorldPositions is drawn just as it stands. Snapping or drag easing
    // here would overwrite those points.
    if (autoSolving) {
        if (!realWorldPositions.empty()) DrawStrips();
        SetTongueOut(false);
        UpdateEyeAnimation(dt);
        UpdateTailIndicator();
        return;
    }
    if (enteringHole) {
        // The slide owns the points from here on, so they are neither snapped nor matched to the
        // cells, which would pull the body back out. An empty list afterwards means that the whole
        // snake is in.
        UpdateHoleSlide(dt);
        if (realWorldPositions.empty()) {
            SetInHole();
            return;
        }
    } else {
        // A drag with no points yet takes the other branch, and MatchPointsToSegments then fills
        // the list from the cells.
        if (isDragging && !realWorldPositions.empty()) {
            UpdateDragAnimation(dt);
        } else {
            SnapToCells();
        }
        // Afterwards there is exactly one point per cell, so an empty list means that the snake
        // has no cells.
        MatchPointsToSegments();
        if (realWorldPositions.empty()) return;
    }
    DrawStrips();
    UpdateHighlightFlash(dt);
    // The face goes when the snake enters head first. Entering by the other end leaves the head on
    // the board, so the eyes and tongue stay alive.
    if (enteringHole && enteringHoleFrom == HEAD) {
        SetFaceVisible(false);
        SetTongueOut(false);
    } else {
        UpdateEyeAnimation(dt);
        UpdateTongueAnimation(dt);
    }
    UpdateTailIndicator();
}

void TangleSnake::SnapToCells() {
    // Covers the indices both lists have; MatchPointsToSegments deals with the difference in
    // length.
    const size_t n = std::min(realWorldPositions.size(), segments.size());
    for (size_t i = 0; i < n; ++i)
        realWorldPositions[i] = GridToWorld(segments[i]);
    // Forgets the last drag's direction, so the next drag does not start out looking the old way.
    dragLookDirX = dragLookDirZ = 0.0f;
    _dragTargetDirX = _dragTargetDirZ = 0.0f;
}

void TangleSnake::MatchPointsToSegments() {
    // Index 0 is the head, so points are dropped and added at the tail end and the head's point
    // keeps its place. Four points for five cells gain one, set on the last cell.
    if (realWorldPositions.size() > segments.size()) realWorldPositions.resize(segments.size());
    for (size_t k = realWorldPositions.size(); k < segments.size(); ++k)
        realWorldPositions.push_back(GridToWorld(segments[k]));
}

void TangleSnake::DrawStrips() {
    BuildSmoothPositions(smoothPoints_);
    if (LineStrip* body = lineStrip.Get()) {
        // Copies into the strip's existing buffer rather than swapping, so both vectors keep the
        // capacity reserved in InitDrawing.
        body->points.assign(smoothPoints_.begin(), smoothPoints_.end());
    }
    if (LineStrip* shadow = shadowRenderer.Get()) {
        shadow->points.resize(smoothPoints_.size());
        for (size_t k = 0; k < smoothPoints_.size(); ++k) {
            // The shadow lies flat at SHADOW_HEIGHT, whatever the body's height; just the x and z
            // of shadowOffset count.
            shadow->points[k] = Vec3(smoothPoints_[k].x + shadowOffset.x, SHADOW_HEIGHT,
                                     smoothPoints_[k].z + shadowOffset.z);
        }
    }
}

void TangleSnake::UpdateHighlightFlash(float dt) {
    LineStrip* body = lineStrip.Get();
    if (!body) return;
    if (autoSolveHighlighted) {
        // The phase counts whole pulses, so 2.5 per second makes one pulse last 0.4 seconds.
        highlightPhase += 2.5f * dt;
        // Swings between 0 and 0.6 and starts at 0.3. The blend includes alpha: an opaque body
        // drops to 0.76 at the peak, since the highlight's alpha is 0.6.
        const float t = std::clamp(
            0.3f * (std::sin(2.0f * glm::pi<float>() * highlightPhase) + 1.0f), 0.0f, 1.0f);
        body->startColor = body->endColor = snakeColor + (HIGHLIGHT_COLOR - snakeColor) * t;
        _wasHighlighted = true;
    } else if (_wasHighlighted) {
        // Runs once after the highlight ends; the flag then keeps later frames from writing the
        // colour again.
        body->startColor = body->endColor = snakeColor;
        _wasHighlighted = false;
        highlightPhase = 0.0f;
    }
}

// ---- Drag animation -------------------------------------------------------------------------

void TangleSnake::UpdateDragAnimation(float dt) {
    const int count = static_cast<int>(segments.size());
    // Cells run from head to tail, so the held end is index 0 or the last one, and `step` below
    // points from it into the body.
    const int end = dragFromHead ? 0 : count - 1;
    if (end < 0 || end >= static_cast<int>(realWorldPositions.size())) return;
    const Vec3 centre = GridToWorld(segments[static_cast<size_t>(end)]);
    // The order matters: the lean sets the held point afresh, the nudge adds to it, and the steps
    // after that read the result. Because the lean overwrites the point each time, nudges do not
    // add up over frames.
    LeanHeldEnd(end, centre);
    AddNudge(end);
    AimHeldEnd(end, centre, dt);
    const int step = dragFromHead ? 1 : -1;
    if (end + step >= 0) PullFollowers(end, step, dt);
    // The far end is also the last follower, so it is eased twice in a frame. This call continues
    // from where PullFollowers left the point.
    if (count >= 2) DrawInFarEnd(end, centre, dt);
}

// The held end follows the pointer inside its cell: up to half a cell towards an open side,
// 0.15 of a cell towards a blocked one.
void TangleSnake::LeanHeldEnd(int end, Vec3 centre) {
    const float h = cellSize_ * 0.5f;
    // With cells of size 1 and the centre at x = 3, a pointer at 3.8 puts the end at 3.5 when the
    // right side is open and at 3.15 when it is blocked.
    const float left = centre.x - (dragBlockLeft ? 0.3f * h : h);
    const float right = centre.x + (dragBlockRight ? 0.3f * h : h);
    const float down = centre.z - (dragBlockDown ? 0.3f * h : h);
    const float up = centre.z + (dragBlockUp ? 0.3f * h : h);
    realWorldPositions[static_cast<size_t>(end)] =
        Vec3(std::clamp(dragWorldPos.x, left, right), BOARD_HEIGHT,
             std::clamp(dragWorldPos.z, down, up));
}

void TangleSnake::StartNudge(Cell dir) {
    nudgeDir = dir;
    // A push that arrives during another starts over from the full time, with the new direction.
    nudge = NUDGE_DURATION;
}

// Out and back once over the push's time; the board's rows grow downwards, world z upwards.
void TangleSnake::AddNudge(int end) {
    if (nudge <= 0.0f) return;
    // The sine is 0 when the push starts, 1 at half its time and 0 again at the end, so the end
    // comes back without a jump.
    const float push =
        NUDGE_DISTANCE * cellSize_ * std::sin(glm::pi<float>() * (1.0f - nudge / NUDGE_DURATION));
    // Added after the clamp in LeanHeldEnd, so it may carry the end further: towards a blocked
    // side up to 0.15 + 0.14 = 0.29 of a cell.
    realWorldPositions[static_cast<size_t>(end)] +=
        Vec3(static_cast<float>(nudgeDir.x), 0.0f, -static_cast<float>(nudgeDir.y)) * push;
}

// The look direction turns towards the lean, minus any part pointing back into the body.
void TangleSnake::AimHeldEnd(int end, Vec3 centre, float dt) {
    const Vec3 drawn = realWorldPositions[static_cast<size_t>(end)];
    // Board directions are held as Vec2 with world z in the y component, here and in the face
    // code.
    Vec2 v(drawn.x - centre.x, drawn.z - centre.z);
    const float length = glm::length(v);
    // A lean this small has no dependable direction, so the previous target stays in force.
    if (length > 0.06f * cellSize_) {
        v /= length;
        const int neighbour = dragFromHead ? 1 : static_cast<int>(segments.size()) - 2;
        Vec2 target(_dragTargetDirX, _dragTargetDirZ);
        if (neighbour < 0 || neighbour >= static_cast<int>(segments.size())) {
            target = v;
        } else {
            const Cell from = segments[static_cast<size_t>(end)];
            const Cell to = segments[static_cast<size_t>(neighbour)];
            // Unit direction from the held end to its neighbour. Rows grow downwards, so a
            // neighbour with a smaller cell y lies towards +z and gives (0, 1).
            const Vec2 g = to.x != from.x ? Vec2(to.x > from.x ? 1.0f : -1.0f, 0.0f)
                                          : Vec2(0.0f, to.y <= from.y ? 1.0f : -1.0f);
            const float p = glm::dot(v, g);
            if (p > 0.0f) {
                // Takes away the share that points into the body: v = (0.6, 0.8) with g = (0, 1)
                // leaves (0.6, 0), which normalizes to (1, 0). A lean straight into the body
                // leaves almost nothing, and the old target is kept.
                const Vec2 w = v - p * g;
                if (glm::length(w) > 0.001f) target = glm::normalize(w);
            } else {
                target = v;
            }
        }
        _dragTargetDirX = target.x;
        _dragTargetDirZ = target.y;
    }
    const float k = EaseFactor(8.0f, dt);
    dragLookDirX += (_dragTargetDirX - dragLookDirX) * k;
    dragLookDirZ += (_dragTargetDirZ - dragLookDirZ) * k;
    const float lookLength = std::sqrt(dragLookDirX * dragLookDirX + dragLookDirZ * dragLookDirZ);
    // Mixing two directions shortens the result, so it is brought back to length 1. Starting from
    // zero after a snap, the first step therefore already points fully at the target; a near-zero
    // mix is left as it is.
    if (lookLength > 0.001f) {
        dragLookDirX /= lookLength;
        dragLookDirZ /= lookLength;
    }
}

// Each follower is pulled along its link by part of its leader's offset; the pull fades along
// the body and weakens at bends.
void TangleSnake::PullFollowers(int end, int step, float dt) {
    const float h = cellSize_ * 0.5f;
    const int segmentCount = static_cast<int>(segments.size());
    const int pointCount = static_cast<int>(realWorldPositions.size());
    for (int j = 0;; ++j) {
        const int follower = end + step * (j + 1);
        // Checks both lists, because MatchPointsToSegments runs after this and their lengths may
        // still differ.
        if (follower < 0 || follower >= segmentCount || follower >= pointCount) break;
        const int leader = follower - step;
        const Vec3 cL = GridToWorld(segments[static_cast<size_t>(leader)]);
        const Vec3 cF = GridToWorld(segments[static_cast<size_t>(follower)]);
        Vec3& drawnF = realWorldPositions[static_cast<size_t>(follower)];
        const Vec2 link(cL.x - cF.x, cL.z - cF.z);
        const float d2 = glm::dot(link, link);
        // Two neighbours on the same spot give no direction to pull in, so the follower goes to
        // its cell's centre.
        if (d2 < 0.0001f) {
            drawnF = cF;
            continue;
        }
        const float distance = std::sqrt(d2);
        const Vec2 u = distance < 0.00001f ? Vec2(0.0f) : link / distance;
        // Working outwards from the held end, the leader has already been moved this frame, so
        // each pull builds on the latest one.
        const Vec3 drawnL = realWorldPositions[static_cast<size_t>(leader)];
        const float share = j == 0 ? 0.85f : 0.55f;
        // Just the leader's offset along this link counts; an offset at right angles to it pulls
        // nothing. On a straight body with cells of size 1, a lean of 0.5 gives the first follower
        // 0.425 and, once settled, the second 0.55 * 0.425 = 0.23.
        const float o =
            std::clamp(share * glm::dot(Vec2(drawnL.x - cL.x, drawnL.z - cL.z), u), -h, h);
        const Vec3 target(cF.x + u.x * o, BOARD_HEIGHT, cF.z + u.y * o);
        // The first follower eases twice as fast as the rest: at 60 frames per second it covers
        // about 21 percent of the way per frame, the others 11.
        drawnF = EaseTowards(drawnF, target, j == 0 ? 14.0f : 7.0f, dt);
    }
}

// Leaning the held end outwards draws the far end into the body; pushing it back lets it out.
void TangleSnake::DrawInFarEnd(int end, Vec3 centre, float dt) {
    const float h = cellSize_ * 0.5f;
    const int count = static_cast<int>(segments.size());
    const int neighbour = dragFromHead ? 1 : count - 2;
    // Points outwards, from the neighbouring cell to the held one; the snake must have at least
    // two cells.
    const Vec3 axis = centre - GridToWorld(segments[static_cast<size_t>(neighbour)]);
    if (glm::dot(axis, axis) <= 0.0001f) return;
    const Vec3 a = glm::normalize(axis);
    // Measured from the centre at BOARD_HEIGHT, so a difference in height does not count as lean.
    const Vec3 lean =
        realWorldPositions[static_cast<size_t>(end)] - Vec3(centre.x, BOARD_HEIGHT, centre.z);
    // 1 is a lean of half a cell outwards, -1 the same towards the body. The clamp matters because
    // a nudge can push the end beyond half a cell.
    const float q = std::clamp(glm::dot(lean, a) / h, -1.0f, 1.0f);
    const size_t far = dragFromHead ? static_cast<size_t>(count - 1) : 0;
    const size_t beforeFar = dragFromHead ? static_cast<size_t>(count - 2) : 1;
    if (far >= realWorldPositions.size()) return;
    const Vec3 cT = GridToWorld(segments[far]);
    const Vec3 inward = GridToWorld(segments[beforeFar]) - cT;
    if (glm::dot(inward, inward) <= 0.0001f) return;
    // Moves at most a quarter of a cell. With cells of size 1, q = 1 draws the far end 0.25
    // inwards and q = -1 lets it out by 0.25.
    const Vec3 target = cT + glm::normalize(inward) * (h * q * 0.5f);
    realWorldPositions[far] = EaseTowards(realWorldPositions[far], target, 10.0f, dt);
}

// ---- Face -----------------------------------------------------------------------------------

Vec2 TangleSnake::HeadDirection(bool forEyes) const {
    // The direction a one-cell snake faces, towards +z, unless a drag or a look target replaces it
    // below.
    Vec2 f(0.0f, 1.0f);
    if (segments.size() >= 2) {
        const Cell head = segments[0];
        const Cell second = segments[1];
        if (head.x > second.x) {
            f = Vec2(1.0f, 0.0f);
        } else if (head.x < second.x) {
            // Taken from the second cell to the head, with x compared first. The y cases swap sign
            // because rows grow downwards.
            f = Vec2(-1.0f, 0.0f);
        } else if (head.y > second.y) {
            f = Vec2(0.0f, -1.0f);
        } else if (head.y < second.y) {
            f = Vec2(0.0f, 1.0f);
        } else {
            // Head and second cell coincide, so there is no direction, and whatever is placed
            // along it lands on the head point.
            f = Vec2(0.0f);
        }
    }
    // While the head is held, the eased look direction replaces the cell direction, so the face
    // turns smoothly.
    if (isDragging && dragFromHead && (dragLookDirX != 0.0f || dragLookDirZ != 0.0f)) {
        f = Vec2(dragLookDirX, dragLookDirZ);
    }
    // Applies to the eyes alone; the tongue and the one-cell symbol ask with forEyes false and
    // keep to the head's own direction.
    if (forEyes && autoSolving && autoSolveLookTarget && !realWorldPositions.empty()) {
        const Vec3 head = realWorldPositions.front();
        const Vec2 d(autoSolveLookTarget->x - head.x, autoSolveLookTarget->z - head.z);
        if (glm::length(d) > 0.01f) f = glm::normalize(d);
    }
    return f;
}

void TangleSnake::UpdateEyeAnimation(float dt) {
    SpriteRenderer* whiteL = eyeWhiteL.Get();
    SpriteRenderer* whiteR = eyeWhiteR.Get();
    if (!whiteL || !whiteR || realWorldPositions.empty()) return;

    blinkTimer += dt;
    if (isBlinking) {
        blinkTimeLeft -= dt;
        if (blinkTimeLeft <= 0.0f) {
            isBlinking = false;
            // Reset when the blink ends, so the next interval is counted from the reopening.
            blinkTimer = 0.0f;
            nextBlinkTime = RandomRange(2.0f, 6.0f);
        }
    } else if (blinkTimer >= nextBlinkTime) {
        isBlinking = true;
        blinkTimeLeft = RandomRange(0.08f, 0.15f);
    }

    lookTimer += dt;
    if (lookTimer >= nextLookTime) {
        lookTimer = 0.0f;
        nextLookTime = RandomRange(1.5f, 4.0f);
        Engine::Random& random = world().random;
        // Below 0.35 the glance returns to the middle; otherwise it goes to a random spot within
        // 0.04 of a cell.
        targetLookOffset =
            random.Value() < 0.35f ? Vec2(0.0f) : random.InsideUnitCircle() * (0.04f * cellSize_);
    }
    // The clamp keeps a long frame, above 0.25 seconds, from overshooting the target.
    currentLookOffset += (targetLookOffset - currentLookOffset) * std::clamp(4.0f * dt, 0.0f, 1.0f);

    const Vec3 head = realWorldPositions.front();
    const Vec2 f = HeadDirection(true);
    // A quarter turn of the facing direction: f = (0, 1) gives left (-1, 0) and right (1, 0).
    const Vec2 left(-f.y, f.x);
    const Vec2 right(f.y, -f.x);
    // Each eye sits 0.16 of a cell forwards and as much sideways. The centres are thus 0.32 apart,
    // less than the 0.44 width of a white, so the whites overlap in the middle.
    const float s = 0.16f * cellSize_;
    const Vec2 headXZ(head.x, head.z);
    const Vec2 eyeL = headXZ + s * (f + left);
    const Vec2 eyeR = headXZ + s * (f + right);
    // A blink paints the whites in a darker body colour, like closed lids, instead of hiding them.
    const Color whiteTint = isBlinking ? snakeColor * 0.85f : WHITE;
    whiteL->transform().SetPosition(Vec3(eyeL.x, head.y + EYE_LIFT, eyeL.y));
    whiteR->transform().SetPosition(Vec3(eyeR.x, head.y + EYE_LIFT, eyeR.y));
    whiteL->color = whiteR->color = whiteTint;

    // Looking ahead and glancing shift a pupil by at most 0.04 + 0.04 of a cell. With its radius
    // of 0.11 it reaches 0.19 and stays inside the white's 0.22.
    const Vec2 pupilShift = 0.04f * cellSize_ * f + currentLookOffset;
    auto placePupil = [&](const Engine::Handle<SpriteRenderer>& pupil, Vec2 eye) {
        SpriteRenderer* r = pupil.Get();
        if (!r) return;
        // The same call brings the pupils back once the blink is over.
        r->gameObject().SetActive(!isBlinking);
        if (isBlinking) return;
        const Vec2 at = eye + pupilShift;
        r->transform().SetPosition(Vec3(at.x, head.y + PUPIL_LIFT, at.y));
    };
    placePupil(pupilL, eyeL);
    placePupil(pupilR, eyeR);
}

void TangleSnake::UpdateTongueAnimation(float dt) {
    if (!tongueProngL || !tongueProngR || realWorldPositions.empty()) return;
    // Phases: 0 waits, 1 pushes out, 2 holds and 3 draws back in, after which the tongue waits
    // again. The next waiting time is drawn when a flick starts.
    if (tonguePhase == 0) {
        tongueTimer += dt;
        if (tongueTimer < nextTongueTime) return;
        tonguePhase = 1;
        tonguePhaseTime = 0.0f;
        tongueExtend = 0.0f;
        tongueTimer = 0.0f;
        nextTongueTime = RandomRange(3.0f, 8.0f);
        // The prongs get their points from the next frame on.
        SetTongueOut(true);
        return;
    }
    constexpr float OUT_TIME = 0.15f;
    constexpr float HOLD_TIME = 0.25f;
    constexpr float IN_TIME = 0.15f;
    // Each phase starts again from zero and drops the time by which the last one overran, so a
    // flick takes at least 0.55 seconds.
    tonguePhaseTime += dt;
    switch (tonguePhase) {
        case 1:
            tongueExtend = std::clamp(tonguePhaseTime / OUT_TIME, 0.0f, 1.0f);
            if (tonguePhaseTime >= OUT_TIME) {
                tonguePhase = 2;
                tonguePhaseTime = 0.0f;
            }
            break;
        case 2:
            tongueExtend = 1.0f;
            if (tonguePhaseTime >= HOLD_TIME) {
                tonguePhase = 3;
                tonguePhaseTime = 0.0f;
            }
            break;
        default:
            tongueExtend = 1.0f - std::clamp(tonguePhaseTime / IN_TIME, 0.0f, 1.0f);
            if (tonguePhaseTime >= IN_TIME) {
                tonguePhase = 0;
                tongueExtend = 0.0f;
                SetTongueOut(false);
            }
            break;
    }
    PlaceTongue();
}

void TangleSnake::PlaceTongue() {
    const Vec3 head = realWorldPositions.front();
    const Vec2 f = HeadDirection(false);
    const Vec2 left(-f.y, f.x);
    const Vec2 right(f.y, -f.x);
    // The root lies 0.35 of a cell ahead of the head point, just inside the body's half width of
    // 0.375, so no gap shows between tongue and head.
    const Vec2 base = Vec2(head.x, head.z) + 0.35f * cellSize_ * f;
    const float y = head.y + PUPIL_LIFT;
    // Length and spread grow together: halfway out, a tip is 0.175 of a cell beyond the root and
    // 0.04 to its side. At zero both tips fall on the root.
    const float length = 0.35f * cellSize_ * tongueExtend;
    const float spread = 0.08f * cellSize_ * tongueExtend;
    auto place = [&](const Engine::Handle<LineStrip>& prong, Vec2 side) {
        LineStrip* strip = prong.Get();
        if (!strip) return;
        const Vec2 tip = base + length * f + spread * side;
        strip->points.resize(2);
        strip->points[0] = Vec3(base.x, y, base.y);
        strip->points[1] = Vec3(tip.x, y, tip.y);
    };
    place(tongueProngL, left);
    place(tongueProngR, right);
}

void TangleSnake::SetFaceVisible(bool visible) {
    SetObjectActive(eyeWhiteL, visible);
    SetObjectActive(eyeWhiteR, visible);
    SetObjectActive(pupilL, visible);
    SetObjectActive(pupilR, visible);
}

void TangleSnake::SetTongueOut(bool out) {
    SetStripOn(tongueProngL, out);
    SetStripOn(tongueProngR, out);
}

// ---- Tail marker ----------------------------------------------------------------------------

void TangleSnake::UpdateTailIndicator() {
    SpriteRenderer* arrow = tailArrowIndicator.Get();
    SpriteRenderer* cross = tailXIndicator.Get();
    if (!arrow || !cross) return;
    // The direction and position below need two cells and two points, so shorter snakes show no
    // marker.
    if (enteringHole || inHole || autoSolving || segments.size() < 2 ||
        realWorldPositions.size() < 2) {
        arrow->gameObject().SetActive(false);
        cross->gameObject().SetActive(false);
        return;
    }
    SpriteRenderer* shown = canMoveByTail ? arrow : cross;
    (canMoveByTail ? cross : arrow)->gameObject().SetActive(false);
    shown->gameObject().SetActive(true);

    // Zero turns the chevron towards +z, which also serves a tail lying one row above its
    // neighbour. The cross keeps this yaw whatever way the tail points.
    float yaw = 0.0f;
    if (canMoveByTail) {
        const Cell tail = segments.back();
        const Cell before = segments[segments.size() - 2];
        // In 64 bits: the cells may lie anywhere in the 32-bit range.
        const int64_t dx = static_cast<int64_t>(tail.x) - before.x;
        const int64_t dy = static_cast<int64_t>(tail.y) - before.y;
        // The chevron points away from the body: a tail at (4, 2) after (3, 2) has dx = 1 and a
        // yaw of 90.
        if (dx == -1) {
            yaw = -90.0f;
        } else if (dx == 1) {
            yaw = 90.0f;
        } else if (dy == 1) {
            yaw = 180.0f;
        }
        if (isDragging && !dragFromHead && (dragLookDirX != 0.0f || dragLookDirZ != 0.0f)) {
            // Measured from +z towards +x, which agrees with the fixed cases above: (1, 0) gives
            // 90 and (0, -1) gives 180.
            yaw = std::atan2(dragLookDirX, dragLookDirZ) * 180.0f / glm::pi<float>();
        }
    }
    const Vec3 tailPoint = realWorldPositions.back();
    Engine::Transform& marker = shown->transform();
    marker.SetPosition(Vec3(tailPoint.x, TAIL_MARKER_HEIGHT, tailPoint.z));
    marker.SetRotation(FlatRotation(yaw));
}

// ---- Colour symbol --------------------------------------------------------------------------

void TangleSnake::CreateColorSymbol(std::shared_ptr<Engine::Sprite> sprite) {
    Engine::GameObject* object = world().CreateObject("ColorSymbol", &gameObject());
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->sprite = std::move(sprite);
    renderer->color = SYMBOL_TONE;
    renderer->sortingOrder = SYMBOL_ORDER;
    object->transform.localRotation = FlatRotation();
    // Reads the sprite through the renderer because the parameter has been moved from. The sprite
    // must not be null here.
    object->transform.localScale =
        Vec3(SYMBOL_ACROSS * cellSize_ / renderer->sprite->worldSize().x);
    object->SetActive(false);
    colorSymbol = renderer;
}

// Halfway between the head and the next drawn point, clear of the eyes and the tail marker; a
// one-cell snake carries it behind its face.
void TangleSnake::UpdateColorSymbol() {
    SpriteRenderer* symbol = colorSymbol.Get();
    if (!symbol) return;
    // Decided on each update, so a change of showColorSymbol takes effect the next time the
    // visuals are updated.
    const bool shown = showColorSymbol && !inHole && !enteringHole && !realWorldPositions.empty();
    symbol->gameObject().SetActive(shown);
    if (!shown) return;
    const Vec3 head = realWorldPositions.front();
    Vec3 at = head;
    if (realWorldPositions.size() >= 2) {
        at = (head + realWorldPositions[1]) * 0.5f;
    } else {
        const Vec2 f = HeadDirection(false);
        // A quarter of a cell against the facing direction; the height is replaced below.
        at -= Vec3(f.x, 0.0f, f.y) * (0.25f * cellSize_);
    }
    symbol->transform().SetPosition(Vec3(at.x, SYMBOL_HEIGHT, at.z));
}

// ---- Hole particles -------------------------------------------------------------------------

void TangleSnake::UseParticlePool(std::shared_ptr<SpritePool> pool) {
    // Do not swap the pool while dots are in flight: UpdateHoleParticles hands each dot to
    // whichever pool is set at that moment.
    particlePool_ = std::move(pool);
    // Room for every dot the pool holds, so that a burst never grows the list.
    if (particlePool_) holeParticles.reserve(static_cast<size_t>(particlePool_->size()));
}

void TangleSnake::SpawnHoleBurst() {
    // A snake that draws nothing has no sprite and no board to put the dots on.
    if (!circleSprite) return;
    if (!particlePool_) {
        Engine::GameObject* board = gameObject().parent();
        if (!board) return;
        // Without a pool from outside, the snake makes one on its first burst, with room for a
        // single burst. It hangs on the board, not on the snake.
        UseParticlePool(std::make_shared<SpritePool>(world(), *board, "HoleParticle", circleSprite,
                                                     PARTICLES_PER_BURST));
    }
    const float spriteWidth = circleSprite->worldSize().x;
    for (int i = 0; i < PARTICLES_PER_BURST; ++i) {
        SpriteRenderer* renderer = particlePool_->Take();
        // An exhausted pool cuts the burst short, and the dots already taken still fly.
        if (!renderer) return;
        Engine::Transform& transform = renderer->transform();
        transform.SetPosition(Vec3(holeWorldPos_.x, PARTICLE_HEIGHT, holeWorldPos_.z));
        transform.localRotation = FlatRotation();
        renderer->color = snakeColor;
        renderer->sortingOrder = PARTICLE_ORDER;
        // Diameter and speed are in world units and do not follow the cell size.
        const float diameter = RandomRange(0.06f, 0.135f);
        const float scale = diameter / spriteWidth;
        transform.localScale = Vec3(scale);
        const float theta = RandomRange(0.0f, 2.0f * glm::pi<float>());
        const float speed = RandomRange(0.6f, 1.5f);
        HoleParticle particle;
        particle.sr = renderer;
        particle.velocity = Vec3(speed * std::cos(theta), 0.0f, speed * std::sin(theta));
        // Kept because the shrinking is worked out from the starting scale each time, not from the
        // previous frame's.
        particle.startScale = scale;
        holeParticles.push_back(particle);
    }
}

void TangleSnake::UpdateHoleParticles(float dt) {
    // Runs backwards, so an erase shifts just the entries that have already been handled.
    for (size_t i = holeParticles.size(); i-- > 0;) {
        HoleParticle& particle = holeParticles[i];
        particle.age += dt;
        SpriteRenderer* renderer = particle.sr.Get();
        if (particle.age >= PARTICLE_LIFETIME || !renderer) {
            // A dot whose renderer has gone is dropped from the list without being handed back.
            if (renderer) particlePool_->Give(*renderer);
            holeParticles.erase(holeParticles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Slows the dot by a share of its speed, about 5 percent per frame at 60 frames per
        // second.
        particle.velocity *= 1.0f - 3.0f * dt;
        Engine::Transform& transform = renderer->transform();
        transform.SetPosition(transform.position() + particle.velocity * dt);
        // Size and alpha fall together in a straight line: half at an age of 0.25 seconds, zero at
        // 0.5.
        const float f = 1.0f - 2.0f * particle.age;
        transform.localScale = Vec3(f * particle.startScale);
        renderer->color = Color(snakeColor.x, snakeColor.y, snakeColor.z, f);
    }
}

void TangleSnake::HideVisuals() {
    // Leaves the dots and the colour symbol alone; those are handled by UpdateHoleParticles and
    // UpdateColorSymbol. The rest stays hidden as long as inHole makes DrawBody return early,
    // since otherwise UpdateTailIndicator could show a marker again.
    SetStripOn(lineStrip, false);
    SetStripOn(shadowRenderer, false);
    SetTongueOut(false);
    SetFaceVisible(false);
    SetObjectActive(tailArrowIndicator, false);
    SetObjectActive(tailXIndicator, false);
}

}  // namespace Brisklane
