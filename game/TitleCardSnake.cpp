/*
 * Builds a patch of ground and a coiled snake as children of its own object, then redraws the
 * snake every frame. Start looks up the light first, since creating the snake already needs the
 * shadow offset taken from it. The snake code writes world points, so its Init and its frame
 * updates both run inside DrawInOwnSpace, and its strips are then switched to local points.
 */
#include "game/TitleCardSnake.h"

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/TangleColors.h"
#include "game/TangleHopGame.h"
#include "game/TangleSnake.h"

namespace Brisklane {
namespace {

constexpr float GROUND_HEIGHT = 0.001f;
// Below this the light grazes the board and a drop shadow would stretch without end.
constexpr float MIN_LIGHT_STEEPNESS = 0.2f;

const Engine::Quat IDENTITY{1.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

std::vector<Engine::Cell> TitleCardSnake::CoilCells(int size) {
    // Legs right, down, left, up, ...: three of size - 1 cells, then pairs each two shorter.
    static constexpr Engine::Cell STEPS[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    Engine::Cell cell{0, 0};
    std::vector<Engine::Cell> cells{cell};
    int length = size - 1;
    for (int leg = 0; length > 0; ++leg) {
        for (int i = 0; i < length; ++i) {
            cell += STEPS[leg % 4];
            cells.push_back(cell);
        }
        // Size 7 walks legs of 6, 6, 6, 4, 4, 2 and 2 steps, 31 cells with the start; an even size
        // ends on a negative length, which the loop test also stops.
        if (leg >= 2 && leg % 2 == 0) length -= 2;
    }
    return cells;
}

void TitleCardSnake::Start() {
    for (Engine::Component* component : world().AllComponents()) {
        if (auto* light = dynamic_cast<Engine::Light*>(component)) {
            light_ = light;
            break;
        }
    }
    CreateGround();
    CreateSnake();
}

void TitleCardSnake::Update() {
    TangleSnake* snake = snake_.Get();
    if (!snake) return;
    snake->shadowOffset = ShadowOffset();
    DrawInOwnSpace([&] { snake->UpdateVisuals(world().time.deltaTime); });
}

// The board's own ground: its grid texture on a flat quad that takes the light's shadows.
void TitleCardSnake::CreateGround() {
    Engine::GameObject* ground = world().CreateObject("TitleGround", &gameObject());
    const float side = static_cast<float>(coilSize) * TangleHopGame::CELL_SIZE;
    ground->transform.localPosition = Engine::Vec3(0.0f, GROUND_HEIGHT, 0.0f);
    // A quarter turn about x lays the quad flat, so its local y scale becomes the depth along z.
    ground->transform.SetLocalEulerAngles(Engine::Vec3(90.0f, 0.0f, 0.0f));
    ground->transform.localScale = Engine::Vec3(side, side, 1.0f);
    ground->AddComponent<Engine::MeshFilter>()->mesh = Engine::CreateQuadMesh();
    auto material = std::make_shared<Engine::Material>(Engine::Shader::Find("Lit"));
    material->mainTexture = TangleHopGame::CreateGridTexture(coilSize, coilSize);
    auto* renderer = ground->AddComponent<Engine::MeshRenderer>();
    renderer->material = std::move(material);
    renderer->castShadows = false;
    renderer->receiveShadows = true;
}

void TitleCardSnake::CreateSnake() {
    Engine::GameObject* object = world().CreateObject("Snake_" + colorKey, &gameObject());
    TangleSnake* snake = object->AddComponent<TangleSnake>();
    // Set before the drawing below, because DrawInOwnSpace reaches the snake through this handle.
    snake_ = snake;
    DrawInOwnSpace([&] {
        snake->Init(colorKey, TangleColors::GetColor(colorKey), CoilCells(coilSize),
                    TangleHopGame::CELL_SIZE, TangleHopGame::GridOriginFor(coilSize, coilSize),
                    TangleHopGame::CreateDiscSprite(), ShadowOffset(), true);
    });
    // The strips' points are then read in their objects' space, which is this object's.
    for (Engine::LineStrip* strip : {snake->lineStrip.Get(), snake->shadowRenderer.Get(),
                                     snake->tongueProngL.Get(), snake->tongueProngR.Get()}) {
        if (strip) strip->useWorldSpace = false;
    }
}

Engine::Vec3 TitleCardSnake::ShadowOffset() const {
    const Engine::Light* light = light_.Get();
    if (!light) return Engine::Vec3(0.0f);
    // The light's world direction is turned into this object's space, so the offset is worked out
    // afresh as the picture turns.
    const Engine::Vec3 direction = glm::inverse(transform().rotation()) * light->direction();
    // A light shining down has a negative y: -0.9 passes, while -0.1 or a light from below gives
    // no offset.
    if (direction.y > -MIN_LIGHT_STEEPNESS) return Engine::Vec3(0.0f);
    return TangleHopGame::ShadowOffsetFor(direction);
}

template <class Draw>
void TitleCardSnake::DrawInOwnSpace(Draw draw) {
    Engine::Transform& t = snake_->transform();
    t.SetPosition(Engine::Vec3(0.0f));
    t.SetRotation(IDENTITY);
    // Cancels the inherited scale: under a total scale of 2 the local scale becomes 0.5, so one
    // drawn unit is one world unit.
    t.localScale = 1.0f / transform().lossyScale();
    draw();
    // Back in line with this object, where the points just written belong.
    t.localPosition = Engine::Vec3(0.0f);
    t.localRotation = IDENTITY;
    t.localScale = Engine::Vec3(1.0f);
}

void TitleCardSnake::Deserialize(Engine::FieldReader& reader) {
    reader.Read("colorKey", colorKey);
    // Read writes straight into the member, so the earlier value is kept: with 7 before, an
    // authored 20 is reported and 7 stays.
    const int authoredSize = coilSize;
    reader.Read("coilSize", coilSize);
    if (coilSize < MIN_COIL_SIZE || coilSize > MAX_COIL_SIZE) {
        reader.Fail("coilSize", "expected " + std::to_string(MIN_COIL_SIZE) + " to " +
                                    std::to_string(MAX_COIL_SIZE) + " cells");
        coilSize = authoredSize;
    }
}

}  // namespace Brisklane
