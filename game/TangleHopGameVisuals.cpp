// Board visuals: the generated static scene of a level (disc sprite, light, ground, wall
// placeholders, holes) and the short-lived board effects (tile flashes, hole bounce and
// vanish). The merged wall meshes are in TangleHopGameWalls.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "game/GameSettings.h"
#include "game/SpritePool.h"
#include "game/TangleColors.h"
#include "game/TangleHopGame.h"

namespace Brisklane {
namespace {

// Builds the visible board from the level data and animates its brief effects. CreateSprites has
// to come first, since holes, symbols and particles draw on what it makes; the snakes must exist
// before symbols and particle pools are handed to them. Each hole's discs and symbol are kept in
// holeVisuals_ under its colour, where the rules start a bounce or a vanish by setting timers and
// UpdateHoleBounce plays them. Tile flashes come from a reused list in which a timer at zero marks
// a free entry.
constexpr int DISC_SIZE = 64;
constexpr int GRID_PIXELS_PER_CELL = 20;
constexpr int GRID_TEXTURE_MAX_SIDE = 1024;  // pixels; grids of up to 51 cells keep 20 per cell
constexpr float GROUND_HEIGHT = 0.001f;
constexpr float FLASH_HEIGHT = 0.002f;
constexpr float PLACEHOLDER_HEIGHT = 0.0675f;
constexpr float RING_HEIGHT = 0.03f;
constexpr float CENTER_HEIGHT = 0.034f;
constexpr float SHADOW_CASTER_HEIGHT = 0.075f;
constexpr float FLASH_ALPHA = 0.35f;
constexpr const char* WALL_MATERIAL_ASSET = "SnakeWallAndGround";
const Engine::Color GRID_CELL_COLOR{117 / 255.0f, 139 / 255.0f, 171 / 255.0f, 1.0f};
const Engine::Color GRID_LINE_COLOR{175 / 255.0f, 185 / 255.0f, 200 / 255.0f, 1.0f};
const Engine::Color OUTLINE_LAVENDER{0.7529412f, 0.69411767f, 0.8980392f, 1.0f};
const Engine::Color HOLE_CENTER_COLOR{0.11764706f, 0.15294118f, 0.18039216f, 1.0f};
const Engine::Color WHITE{1.0f};
constexpr float HOLE_SYMBOL_ALPHA = 0.9f;

// A quarter turn about X lays an upright quad or sprite flat on the board. It is computed once, on
// first use, and shared.
const Engine::Quat& FlatFacingUp() {
    static const Engine::Quat rotation = Engine::QuatFromEuler(Vec3(90.0f, 0.0f, 0.0f));
    return rotation;
}

// A flat unit quad facing up, its material neither casting nor receiving shadows.
Engine::MeshRenderer* AddFlatQuad(GameObject& object, Vec3 position, Vec3 scale) {
    object.transform.SetPosition(position);
    object.transform.localRotation = FlatFacingUp();
    object.transform.localScale = scale;
    object.AddComponent<Engine::MeshFilter>()->mesh = Engine::CreateQuadMesh();
    // The caller still has to give the renderer a material and choose its shadow flags, as
    // SpawnGrid does.
    return object.AddComponent<Engine::MeshRenderer>();
}

// A flat sprite (the disc or another) under `parent`, `across` world units wide.
GameObject* SpawnDisc(Engine::World& world, GameObject& parent, const std::string& name,
                      const std::shared_ptr<Engine::Sprite>& disc, Vec3 position,
                      Engine::Color tint, int order, float across) {
    GameObject* object = world.CreateObject(name, &parent);
    object->transform.SetPosition(position);
    object->transform.localRotation = FlatFacingUp();
    // Dividing by the sprite's own width makes `across` the final width whatever the sprite's
    // size. The same factor is used on all axes, so proportions are kept.
    object->transform.localScale = Vec3(across / disc->worldSize().x);
    auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
    renderer->sprite = disc;
    renderer->color = tint;
    renderer->sortingOrder = order;
    return object;
}

}  // namespace

// ---- Scene construction ---------------------------------------------------------------------

std::shared_ptr<Engine::Sprite> TangleHopGame::CreateDiscSprite() {
    auto texture = std::make_shared<Engine::Texture2D>(DISC_SIZE, DISC_SIZE);
    texture->filterMode = Engine::FilterMode::Bilinear;
    const float centre = DISC_SIZE / 2.0f;
    for (int r = 0; r < DISC_SIZE; ++r) {
        for (int c = 0; c < DISC_SIZE; ++c) {
            const float d =
                std::hypot(static_cast<float>(r) - centre, static_cast<float>(c) - centre);
            // The centre is at 32, so a radius of 31 fills columns 1 to 63 of the middle row and
            // leaves column 0 clear. The disc is white so that each renderer's tint supplies the
            // colour.
            texture->SetPixel(c, r, d <= 31.0f ? WHITE : Engine::Color(0.0f));
        }
    }
    texture->Apply();
    return Engine::Sprite::Create(texture, {0.0f, 0.0f, DISC_SIZE, DISC_SIZE}, Engine::Vec2(0.5f),
                                  static_cast<float>(DISC_SIZE));
}

void TangleHopGame::CreateSprites() {
    circleSprite_ = CreateDiscSprite();
    _colorSymbols = std::make_unique<ColorSymbols>();
    _guideSprites = std::make_unique<GuideSprites>();
}

// Gives how far the shadow of something at SHADOW_CASTER_HEIGHT falls sideways along light
// direction d. For d = (0.5, -0.75, 0.4) the lift is 0.075 / 0.75 = 0.1, so the offset is (0.05,
// 0, 0.04). d.y must not be zero; a level light casts no finite shadow.
Vec3 TangleHopGame::ShadowOffsetFor(Vec3 d) {
    const float lift = SHADOW_CASTER_HEIGHT / std::fabs(d.y);
    return {d.x * lift, 0.0f, d.z * lift};
}

// Uses the first active directional light in the world, or creates one. Either way its rotation
// and shadow settings are overwritten.
void TangleHopGame::SetupLighting() {
    Engine::Light* light = nullptr;
    for (Engine::Component* component : world().AllComponents()) {
        auto* candidate = dynamic_cast<Engine::Light*>(component);
        // A switched-off light lights nothing, so aiming it would leave the board dark.
        if (candidate && candidate->type == Engine::LightType::Directional &&
            candidate->isActiveAndEnabled() && !candidate->gameObject().destroyPending()) {
            light = candidate;
            break;
        }
    }
    if (!light) {
        GameObject* object = world().CreateObject("DirectionalLight", &gameObject());
        light = object->AddComponent<Engine::Light>();
        light->type = Engine::LightType::Directional;
        light->color = WHITE;
        light->intensity = 1.0f;
    }
    light->transform().SetRotation(Engine::QuatFromEuler(Vec3(50.0f, -30.0f, 0.0f)));
    light->shadows = Engine::LightShadows::Soft;
    light->shadowStrength = 0.6f;
    // Read after the rotation is set, because the offset depends on the light's final direction.
    shadowOffset_ = ShadowOffsetFor(light->direction());
}

// Makes a matte material with the shader of the wall asset if one was loaded, otherwise with the
// first of the three named shaders that is found. SpawnObstacles fills that cache, so materials
// made before it runs use the named shaders.
std::shared_ptr<Engine::Material> TangleHopGame::CreateLitMaterial(Engine::Color color) const {
    const Engine::Shader* shader = _cachedLitShader;
    for (const char* name : {"Lit", "Standard", "Sprites/Default"}) {
        if (!shader) shader = Engine::Shader::Find(name);
    }
    auto material = std::make_shared<Engine::Material>(shader);
    material->color = color;
    // The gloss setting goes by either name depending on the shader, so each is set only where it
    // exists.
    if (material->HasProperty("_Smoothness")) material->SetFloat("_Smoothness", 0.0f);
    if (material->HasProperty("_Glossiness")) material->SetFloat("_Glossiness", 0.0f);
    return material;
}

// Draws the cells and their lines into one texture. A 10 by 8 board gets 20 pixels per cell and a
// 200 by 160 texture; at 100 columns 1024 / 100 leaves 10 per cell, so the width is 1000. A size
// of zero still yields one cell, so the texture is never empty.
std::shared_ptr<Engine::Texture2D> TangleHopGame::CreateGridTexture(int cols, int rows) {
    cols = std::clamp(cols, 0, GRID_TEXTURE_MAX_SIDE);
    rows = std::clamp(rows, 0, GRID_TEXTURE_MAX_SIDE);
    // Large grids get fewer pixels per cell, so the texture's memory stays bounded.
    const int perCell =
        std::clamp(GRID_TEXTURE_MAX_SIDE / std::max({cols, rows, 1}), 1, GRID_PIXELS_PER_CELL);
    const int w = std::max(cols, 1) * perCell;
    const int h = std::max(rows, 1) * perCell;
    auto texture = std::make_shared<Engine::Texture2D>(w, h);
    texture->filterMode = Engine::FilterMode::Bilinear;
    // The bottom row holds the vertical lines; every other row starts as its copy, and the
    // horizontal lines are drawn over the copies.
    for (int x = 0; x < w; ++x)
        texture->SetPixel(x, 0, GRID_CELL_COLOR);
    // There is one more line than there are columns, and the last would fall just outside: with 10
    // columns it lands on 200 and is clamped to 199.
    for (int k = 0; k <= cols; ++k)
        texture->SetPixel(std::clamp(k * perCell, 0, w - 1), 0, GRID_LINE_COLOR);
    std::vector<uint8_t>& bytes = texture->mutableBytes();
    // Four bytes per pixel. The copy below depends on rows lying one after another in the buffer
    // without padding.
    const auto rowBytes = static_cast<std::ptrdiff_t>(w) * 4;
    for (int y = 1; y < h; ++y)
        std::copy(bytes.begin(), bytes.begin() + rowBytes, bytes.begin() + y * rowBytes);
    for (int k = 0; k <= rows; ++k) {
        // Lines are counted from the top edge down. With 8 rows and a height of 160, k = 0 is
        // clamped from 160 to 159, k = 1 gives 140 and k = 8 gives 0.
        const int y = std::clamp(h - k * perCell, 0, h - 1);
        for (int x = 0; x < w; ++x)
            texture->SetPixel(x, y, GRID_LINE_COLOR);
    }
    texture->Apply();
    return texture;
}

// A single quad centred on the origin covers the whole board. Once laid flat, its local y runs
// along the world's z, which is why the rows go into the second scale component.
void TangleHopGame::SpawnGrid() {
    GameObject* ground = world().CreateObject("GridGround", &gameObject());
    Engine::MeshRenderer* renderer = AddFlatQuad(
        *ground, Vec3(0.0f, GROUND_HEIGHT, 0.0f),
        Vec3(static_cast<float>(cols_) * CELL_SIZE, static_cast<float>(rows_) * CELL_SIZE, 1.0f));
    // White leaves the colours of the grid texture unchanged.
    auto material = CreateLitMaterial(WHITE);
    material->mainTexture = CreateGridTexture(cols_, rows_);
    renderer->material = material;
    renderer->castShadows = false;
    renderer->receiveShadows = true;
}

void TangleHopGame::SpawnObstacles() {
    std::shared_ptr<Engine::Material> asset;
    // A missing wall material is normal (white walls); a broken one is worth a line.
    const std::string assetFile = std::string("Materials/") + WALL_MATERIAL_ASSET + ".json";
    if (std::filesystem::exists(world().assets.Resolve(assetFile))) {
        std::string error;
        asset = Engine::LoadMaterial(world().assets, WALL_MATERIAL_ASSET, &error);
        if (!asset) Engine::Log::Error(error);
    }
    // Set before the outline material below is made, so that walls and outlines share a shader.
    if (asset) _cachedLitShader = asset->shader;
    // A copy of the loaded material, so later changes for this board stay out of the loaded one.
    _wallMaterial = asset ? std::make_shared<Engine::Material>(*asset) : CreateLitMaterial(WHITE);
    _wallOutlineMaterial = CreateLitMaterial(OUTLINE_LAVENDER);

    obstacleObjects_.clear();
    // Both containers are emptied and refilled together. IsWall reads only _wallPositions, so a
    // wall missing there would not stop a snake even if its object existed.
    _wallPositions.clear();
    for (const GridPos& p : levelObstacles_) {
        GameObject* placeholder = world().CreateObject(
            "Obstacle_" + std::to_string(p.x) + "_" + std::to_string(p.y), &gameObject());
        Vec3 position = GridToWorld(p.x, p.y);
        position.y = PLACEHOLDER_HEIGHT;
        placeholder->transform.SetPosition(position);
        obstacleObjects_[Pack(p.x, p.y)] = placeholder;
        _wallPositions.insert(p.ToCell());
    }
    // Comes last, once every wall cell has been recorded.
    BuildMergedWallVisuals();
}

// Lays a coloured ring disc and a smaller dark centre disc on each hole's cell. The visuals are
// stored by colour, so a second hole of the same colour would replace the first one's entry, and
// only the later one would animate.
void TangleHopGame::SpawnHoles() {
    constexpr int RING_ORDER = 2;
    constexpr int CENTER_ORDER = 3;
    for (const LevelHole& hole : *levelHoles_) {
        const Vec3 cell = GridToWorld(hole.position.x, hole.position.y);
        const Engine::Color color = TangleColors::GetColor(hole.colorKey);
        GameObject* ring =
            SpawnDisc(world(), gameObject(), "HoleRing_" + hole.colorKey, circleSprite_,
                      Vec3(cell.x, RING_HEIGHT, cell.z), color, RING_ORDER, 0.85f * CELL_SIZE);
        GameObject* center = SpawnDisc(world(), gameObject(), "HoleCenter_" + hole.colorKey,
                                       circleSprite_, Vec3(cell.x, CENTER_HEIGHT, cell.z),
                                       HOLE_CENTER_COLOR, CENTER_ORDER, 0.65f * CELL_SIZE);
        HoleVisual visual;
        visual.ring = ring;
        visual.center = center;
        // The resting scales are kept because the animations always scale from them.
        visual.ringBaseScale = ring->transform.localScale;
        visual.centerBaseScale = center->transform.localScale;
        // Must run before the visual is copied into the map, or the stored copy would have no
        // symbol.
        SpawnHoleSymbol(visual, hole, cell);
        holeVisuals_[hole.colorKey] = visual;
    }
}

// The hole's symbol lies on its dark centre in the hole's own colour, so it stands out there
// the way the dark symbol does on a snake's body.
void TangleHopGame::SpawnHoleSymbol(HoleVisual& visual, const LevelHole& hole, Vec3 cell) {
    constexpr int SYMBOL_ORDER = 4;
    constexpr float SYMBOL_HEIGHT = 0.036f;
    const std::shared_ptr<Engine::Sprite>& sprite =
        _colorSymbols->SpriteFor(ColorSymbols::ShapeFor(hole.colorKey));
    Engine::Color tone = TangleColors::GetColor(hole.colorKey);
    tone.w = HOLE_SYMBOL_ALPHA;
    GameObject* symbol =
        SpawnDisc(world(), gameObject(), "HoleSymbol_" + hole.colorKey, sprite,
                  Vec3(cell.x, SYMBOL_HEIGHT, cell.z), tone, SYMBOL_ORDER, 0.42f * CELL_SIZE);
    // Starts hidden; UpdateColorSymbols shows it when the setting is on.
    symbol->SetActive(false);
    visual.symbol = symbol;
    visual.symbolBaseScale = symbol->transform.localScale;
}

// Needs both the snakes and the symbols from CreateSprites to exist already.
void TangleHopGame::GiveSnakesSymbols() {
    for (size_t i = 0; i < snakes_.size(); ++i) {
        if (TangleSnake* snake = LiveSnake(i)) {
            snake->CreateColorSymbol(
                _colorSymbols->SpriteFor(ColorSymbols::ShapeFor(snake->colorKey)));
        }
    }
}

void TangleHopGame::ListenToSettings() {
    // Read once and then followed, so that no frame looks up the preferences.
    _colorSymbolsOn = GameSettings::ColorSymbols();
    // The listener holds a handle instead of `this`, so a change arriving after the board is gone
    // finds nothing and does nothing.
    const Engine::Handle<TangleHopGame> self(this);
    _settingsListener = GameSettings::Changed().Add([self](const SettingsValues& values) {
        if (TangleHopGame* board = self.Get()) board->_colorSymbolsOn = values.colorSymbols;
    });
}

void TangleHopGame::OnDestroy() {
    // Zero means no listener was ever added.
    if (_settingsListener != 0) GameSettings::Changed().Remove(_settingsListener);
}

void TangleHopGame::UpdateColorSymbols() {
    for (auto& [key, hole] : holeVisuals_) {
        const GameObject* center = hole.center.Get();
        if (GameObject* symbol = hole.symbol.Get()) {
            // The centre is checked too, because AnimateHole hides it when the hole has vanished;
            // without that test the symbol would reappear on an empty cell.
            symbol->SetActive(_colorSymbolsOn && center && center->activeSelf());
        }
    }
    for (size_t i = 0; i < snakes_.size(); ++i) {
        if (TangleSnake* snake = LiveSnake(i)) snake->showColorSymbol = _colorSymbolsOn;
    }
}

// ---- Effects --------------------------------------------------------------------------------

void TangleHopGame::CreateEffectPools() {
    // One step a frame at most; a flash outlives TILE_FLASH_DURATION * 60 frames by one.
    constexpr int FLASHES = static_cast<int>(TILE_FLASH_DURATION * 60.0f) + 2;
    // A swallowed segment every HOLE_ANIM_INTERVAL, each burst living PARTICLE_LIFETIME.
    constexpr int BURSTS =
        static_cast<int>(TangleSnake::PARTICLE_LIFETIME / HOLE_ANIM_INTERVAL) + 1;
    // All flashes share this mesh, so it has to be made before the first AddTileFlash call.
    _tileFlashQuad = Engine::CreateQuadMesh();
    _tileFlashes.reserve(FLASHES);
    for (int i = 0; i < FLASHES; ++i)
        AddTileFlash();
    // One pool serves all snakes, sized for the bursts that can overlap when segments are
    // swallowed one per interval.
    _holeParticlePool =
        std::make_shared<SpritePool>(world(), gameObject(), "HoleParticle", circleSprite_,
                                     TangleSnake::PARTICLES_PER_BURST * BURSTS);
    for (size_t i = 0; i < snakes_.size(); ++i) {
        if (TangleSnake* snake = LiveSnake(i)) snake->UseParticlePool(_holeParticlePool);
    }
}

// Adds a hidden, idle flash. Use the returned reference before adding another, since growth of the
// list can move its elements.
TangleHopGame::TileFlash& TangleHopGame::AddTileFlash() {
    constexpr float FLASH_SIZE = 0.95f * CELL_SIZE;
    GameObject* object = world().CreateObject("TileFlash", &gameObject());
    object->transform.localRotation = FlatFacingUp();
    object->transform.localScale = Vec3(FLASH_SIZE, FLASH_SIZE, 1.0f);
    object->AddComponent<Engine::MeshFilter>()->mesh = _tileFlashQuad;
    auto* renderer = object->AddComponent<Engine::MeshRenderer>();
    // Each flash has its own material, because every flash fades at its own time.
    renderer->material =
        std::make_shared<Engine::Material>(Engine::Shader::Find("Sprites/Default"));
    renderer->castShadows = renderer->receiveShadows = false;
    object->SetActive(false);
    return _tileFlashes.emplace_back(TileFlash{object, renderer, 0.0f});
}

TangleHopGame::TileFlash& TangleHopGame::FreeTileFlash() {
    for (TileFlash& flash : _tileFlashes) {
        // An idle entry whose object or renderer has been destroyed is passed over. When none
        // fits, the list grows, so a flash is not dropped for lack of room.
        if (flash.timer <= 0.0f && flash.go.Get() && flash.mr.Get()) return flash;
    }
    return AddTileFlash();
}

void TangleHopGame::FlashTile(Cell cell) {
    TileFlash& flash = FreeTileFlash();
    GameObject* object = flash.go.Get();
    if (!object) return;
    const Vec3 centre = GridToWorld(cell.x, cell.y);
    object->transform.SetPosition(Vec3(centre.x, FLASH_HEIGHT, centre.z));
    // The renderer needs no test here, as FreeTileFlash returns an entry with a live one or one it
    // has just made.
    flash.mr->material->color = Engine::Color(1.0f, 1.0f, 1.0f, FLASH_ALPHA);
    object->SetActive(true);
    flash.timer = TILE_FLASH_DURATION;
}

void TangleHopGame::UpdateTileFlashes() {
    const float dt = world().time.deltaTime;
    for (TileFlash& flash : _tileFlashes) {
        if (flash.timer <= 0.0f) continue;
        const float t = flash.timer - dt;
        // Stopping at zero is what frees the entry for FreeTileFlash.
        flash.timer = std::max(t, 0.0f);
        if (t <= 0.0f) {
            if (GameObject* object = flash.go.Get()) object->SetActive(false);
            continue;
        }
        if (Engine::MeshRenderer* renderer = flash.mr.Get(); renderer && renderer->material) {
            // The fade is linear in the time left: halfway through, the alpha is 0.175.
            renderer->material->color =
                Engine::Color(1.0f, 1.0f, 1.0f, FLASH_ALPHA * t / TILE_FLASH_DURATION);
        }
    }
}

size_t TangleHopGame::liveTileFlashCount() const {
    return static_cast<size_t>(std::count_if(_tileFlashes.begin(), _tileFlashes.end(),
                                             [](const TileFlash& f) { return f.timer > 0.0f; }));
}

// Rises in a straight line from 1 to HOLE_BOUNCE_SCALE at the peak time, then falls back to 1 at
// the full duration. With a scale of 1.2, halfway to the peak would give 1.1. The peak must lie
// strictly between zero and the duration, since both stretches are used as divisors.
float TangleHopGame::HoleBounceFactor(float t) {
    const float growth = HOLE_BOUNCE_SCALE - 1.0f;
    if (t < 0.0f || t >= HOLE_BOUNCE_DURATION) return 1.0f;
    if (t < HOLE_BOUNCE_PEAK_TIME) {
        return 1.0f + growth * std::clamp(t / HOLE_BOUNCE_PEAK_TIME, 0.0f, 1.0f);
    }
    const float shrinkTime = HOLE_BOUNCE_DURATION - HOLE_BOUNCE_PEAK_TIME;
    return HOLE_BOUNCE_SCALE -
           growth * std::clamp((t - HOLE_BOUNCE_PEAK_TIME) / shrinkTime, 0.0f, 1.0f);
}

namespace {

// Works from the stored base scales, not the current ones, so factors from successive frames do
// not multiply up.
void ScaleHole(const HoleVisual& hole, float k) {
    if (GameObject* ring = hole.ring.Get()) ring->transform.localScale = hole.ringBaseScale * k;
    if (GameObject* center = hole.center.Get()) {
        center->transform.localScale = hole.centerBaseScale * k;
    }
    if (GameObject* symbol = hole.symbol.Get()) {
        symbol->transform.localScale = hole.symbolBaseScale * k;
    }
}

}  // namespace

// Advances one hole by dt. Vanishing takes precedence: while it runs, the bounce timer stands
// still and the bounce is not applied.
void TangleHopGame::AnimateHole(HoleVisual& hole, float dt) {
    if (hole.completing) {
        hole.completeTimer += dt;
        // Progress from 0 to 1. At half the time the factor is 1 - 0.25 = 0.75, so most of the
        // shrinking falls in the second half.
        const float a = std::clamp(hole.completeTimer / HOLE_VANISH_DURATION, 0.0f, 1.0f);
        // Slow at first, then fast, down to nothing.
        ScaleHole(hole, 1.0f - a * a);
        if (a >= 1.0f) {
            if (GameObject* ring = hole.ring.Get()) ring->SetActive(false);
            if (GameObject* center = hole.center.Get()) center->SetActive(false);
            if (GameObject* symbol = hole.symbol.Get()) symbol->SetActive(false);
            hole.completing = false;
        }
        return;
    }
    if (hole.bounceTimer < 0.0f) return;
    const float t = hole.bounceTimer + dt;
    hole.bounceTimer = t;
    // Only the stored timer goes idle; the local t still reaches the call below, where it gives a
    // factor of 1 and puts the hole back at its resting size.
    if (t >= HOLE_BOUNCE_DURATION) hole.bounceTimer = -1.0f;
    ScaleHole(hole, HoleBounceFactor(t));
}

void TangleHopGame::UpdateHoleBounce() {
    const float dt = world().time.deltaTime;
    for (auto& [key, hole] : holeVisuals_)
        AnimateHole(hole, dt);
}

}  // namespace Brisklane
