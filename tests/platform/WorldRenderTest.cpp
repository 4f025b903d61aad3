// The renderer's world passes read back from an offscreen framebuffer: placement through the
// camera, round line caps, drawing order, batching and shadows.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <span>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "tests/platform/OffscreenFixture.h"

namespace PlatformTest {
namespace {

using Engine::GameObject;

const Color RED{1, 0, 0, 1};
const Color GREEN{0, 1, 0, 1};
const Color BLUE{0, 0, 1, 1};
const Color WHITE{1, 1, 1, 1};

// A 2x2 texture, one colour per quadrant, so a flipped or mirrored upload shows.
std::shared_ptr<Engine::Texture2D> QuadrantTexture() {
    auto texture = std::make_shared<Engine::Texture2D>(2, 2);
    texture->filterMode = Engine::FilterMode::Point;
    texture->SetPixel(0, 0, RED);    // bottom-left
    texture->SetPixel(1, 0, GREEN);  // bottom-right
    texture->SetPixel(0, 1, BLUE);   // top-left
    texture->SetPixel(1, 1, WHITE);  // top-right
    texture->Apply();
    return texture;
}

std::shared_ptr<Engine::Texture2D> PlainTexture(const Color& color) {
    auto texture = std::make_shared<Engine::Texture2D>(1, 1);
    texture->SetPixel(0, 0, color);
    texture->Apply();
    return texture;
}

class WorldRenderTest : public OffscreenFixture {
protected:
    Engine::SpriteRenderer* AddSprite(const std::shared_ptr<Engine::Texture2D>& texture, Vec3 at,
                                      float worldSize, int order = 0) {
        GameObject* object = world_.CreateObject("Sprite");
        object->transform.localPosition = at;
        auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
        const float pixels = static_cast<float>(texture->width());
        renderer->sprite = Engine::Sprite::Create(texture, {0, 0, pixels, pixels}, {0.5f, 0.5f},
                                                  pixels / worldSize);
        renderer->sortingOrder = order;
        return renderer;
    }

    Engine::MeshRenderer* AddCube(Vec3 at, Vec3 scale, const Color& color) {
        GameObject* object = world_.CreateObject("Cube");
        object->transform.localPosition = at;
        object->transform.localScale = scale;
        object->AddComponent<Engine::MeshFilter>()->mesh = Engine::CreateCubeMesh();
        auto* renderer = object->AddComponent<Engine::MeshRenderer>();
        renderer->material = std::make_shared<Engine::Material>(Engine::Shader::Find("Lit"));
        renderer->material->color = color;
        return renderer;
    }

    // Lit unit cubes at these x (on the ground, seen from above) with black gaps between them.
    void ExpectCubesWithGaps(const Engine::Camera& camera, std::span<const float> xs) const {
        for (const float x : xs) {
            EXPECT_GT(Brightness(PixelAt(camera.WorldToScreenPoint({x, 0.5f, 0}))), 0.2f) << x;
            EXPECT_EQ(PixelAt(camera.WorldToScreenPoint({x + 1.0f, 0.5f, 0})), Color(0, 0, 0, 1))
                << "the gap after the cube at " << x;
        }
    }
};

struct CameraCase {
    const char* name;
    bool orthographic;
    Vec3 position;
    Vec3 euler;
};

// Cases print as their names in test listings.
void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

class SpritePlacementTest : public WorldRenderTest,
                            public ::testing::WithParamInterface<CameraCase> {};

// Each quadrant of the texture shows at the pixel the camera maps that part of the quad to.
TEST_P(SpritePlacementTest, TexturedQuadLandsWhereTheCameraSays) {
    const CameraCase& c = GetParam();
    const Engine::Camera* camera = AddCamera(c.orthographic, c.position, c.euler);
    const Vec3 centre(0.4f, -0.3f, 0.0f);
    AddSprite(QuadrantTexture(), centre, 1.6f);
    Render();
    const struct {
        Vec2 offset;  // from the centre, in world units
        Color expected;
    } quadrants[] = {{{-0.4f, -0.4f}, RED},
                     {{0.4f, -0.4f}, GREEN},
                     {{-0.4f, 0.4f}, BLUE},
                     {{0.4f, 0.4f}, WHITE}};
    for (const auto& q : quadrants) {
        const Vec3 screen = camera->WorldToScreenPoint(centre + Vec3(q.offset, 0.0f));
        EXPECT_EQ(PixelAt(screen), q.expected)
            << c.name << ": quadrant at " << q.offset.x << ", " << q.offset.y << " (pixel "
            << screen.x << ", " << screen.y << ")";
    }
    // Just outside the quad's right edge the background shows.
    const Vec3 outside = camera->WorldToScreenPoint(centre + Vec3(0.95f, 0.0f, 0.0f));
    EXPECT_EQ(PixelAt(outside), Color(0, 0, 0, 1)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cameras, SpritePlacementTest,
                         ::testing::Values(CameraCase{"orthographic", true, {0, 0, -10}, {0, 0, 0}},
                                           CameraCase{"perspective, off-centre and tilted",
                                                      false,
                                                      {1, 1.5f, -4},
                                                      {20, -10, 0}}),
                         [](const auto& info) {
                             return std::string(info.param.orthographic ? "Ortho" : "Perspective");
                         });

struct CapCase {
    const char* name;
    int capVertices;
    bool tipCovered;  // a pixel beyond the end point but inside the cap radius
};

// Cases print as their names in test listings.
void PrintTo(const CapCase& c, std::ostream* os) {
    *os << c.name;
}

class LineCapTest : public WorldRenderTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(LineCapTest, RoundCapsCoverTheDiscButNotTheSquareCorner) {
    const CapCase& c = GetParam();
    const Engine::Camera* camera = AddCamera(true, {0, 0, -10}, {0, 0, 0});
    auto* strip = world_.CreateObject("Strip")->AddComponent<Engine::LineStrip>();
    strip->points = {{-1.0f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.0f}};
    strip->startWidth = strip->endWidth = 1.0f;
    strip->numCapVertices = c.capVertices;
    Render();
    const Vec3 end(0.8f, 0.0f, 0.0f);
    EXPECT_EQ(PixelAt(camera->WorldToScreenPoint(end + Vec3(0.3f, 0.0f, 0.0f))) == WHITE,
              c.tipCovered)
        << c.name;
    // The corner of a square end of the same size: 0.57 from the end point, beyond the radius.
    EXPECT_EQ(PixelAt(camera->WorldToScreenPoint(end + Vec3(0.4f, 0.4f, 0.0f))), Color(0, 0, 0, 1))
        << c.name;
    // The body itself is drawn.
    EXPECT_EQ(PixelAt(camera->WorldToScreenPoint(Vec3(0.0f, 0.4f, 0.0f))), WHITE) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Caps, LineCapTest,
                         ::testing::Values(CapCase{"round", 8, true}, CapCase{"square", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SamplingCase {
    const char* name;
    Engine::FilterMode filter;
    Engine::WrapMode wrap;
    Color expected[4];  // at u = 0.2, 0.4, 1.2 and 1.8
};

// Cases print as their names in test listings.
void PrintTo(const SamplingCase& c, std::ostream* os) {
    *os << c.name;
}

class TextureSamplingTest : public WorldRenderTest,
                            public ::testing::WithParamInterface<SamplingCase> {};

// A red|blue texture under a sprite twice its width (u from 0 to 2).
TEST_P(TextureSamplingTest, FilterAndWrapFollowTheTexture) {
    const SamplingCase& c = GetParam();
    const Engine::Camera* camera = AddCamera(true, {0, 0, -10}, {0, 0, 0});
    auto texture = std::make_shared<Engine::Texture2D>(2, 1);
    texture->SetPixel(0, 0, RED);
    texture->SetPixel(1, 0, BLUE);
    texture->filterMode = c.filter;
    texture->wrapMode = c.wrap;
    texture->Apply();
    GameObject* object = world_.CreateObject("Sprite");
    object->transform.localPosition = {-2.0f, 0.0f, 0.0f};
    // Four pixels of a two-pixel texture, one world unit per pixel, pivot on the left edge.
    object->AddComponent<Engine::SpriteRenderer>()->sprite =
        Engine::Sprite::Create(texture, {0, 0, 4, 1}, {0.0f, 0.5f}, 1.0f);
    Render();
    const float at[] = {0.1f, 0.2f, 0.6f, 0.9f};  // of the sprite's width
    for (int i = 0; i < 4; ++i) {
        const Color seen = PixelAt(camera->WorldToScreenPoint({-2.0f + 4.0f * at[i], 0, 0}));
        EXPECT_NEAR(seen.x, c.expected[i].x, 0.08f) << c.name << " at " << at[i];
        EXPECT_NEAR(seen.z, c.expected[i].z, 0.08f) << c.name << " at " << at[i];
    }
}

// u = 0.4 is texel 0.8, between the centres of red (0.5) and blue (1.5).
const Color BLEND{0.7f, 0, 0.3f, 1};

INSTANTIATE_TEST_SUITE_P(Sampling, TextureSamplingTest,
                         ::testing::Values(SamplingCase{"PointRepeat",
                                                        Engine::FilterMode::Point,
                                                        Engine::WrapMode::Repeat,
                                                        {RED, RED, RED, BLUE}},
                                           SamplingCase{"PointClamp",
                                                        Engine::FilterMode::Point,
                                                        Engine::WrapMode::Clamp,
                                                        {RED, RED, BLUE, BLUE}},
                                           SamplingCase{"BilinearClamp",
                                                        Engine::FilterMode::Bilinear,
                                                        Engine::WrapMode::Clamp,
                                                        {RED, BLEND, BLUE, BLUE}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OrderCase {
    const char* name;
    int redOrder;
    int blueOrder;
    bool blueMadeFirst;  // scene order must not matter
    Color expected;
};

// Cases print as their names in test listings.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawingOrderTest : public WorldRenderTest, public ::testing::WithParamInterface<OrderCase> {};

// Two tints of one texture, the blue sprite nearer the camera: the drawing order decides which
// covers; in the same order the nearer one is drawn last.
TEST_P(DrawingOrderTest, HigherOrderDrawsOnTopThenNearerOverFarther) {
    const OrderCase& c = GetParam();
    AddCamera(true, {0, 0, -10}, {0, 0, 0});
    const auto white = PlainTexture(WHITE);
    auto addRed = [&] { AddSprite(white, {0.0f, 0.0f, 0.0f}, 1.0f, c.redOrder)->color = RED; };
    auto addBlue = [&] { AddSprite(white, {0.3f, 0.0f, -1.0f}, 1.0f, c.blueOrder)->color = BLUE; };
    if (c.blueMadeFirst) {
        addBlue();
        addRed();
    } else {
        addRed();
        addBlue();
    }
    Render();
    EXPECT_EQ(Pixel(WIDTH / 2 + 2, HEIGHT / 2), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Orders, DrawingOrderTest,
                         ::testing::Values(OrderCase{"RedAbove", 5, 1, false, RED},
                                           OrderCase{"RedAboveMadeLast", 5, 1, true, RED},
                                           OrderCase{"BlueAbove", 1, 5, false, BLUE},
                                           OrderCase{"SameOrderNearerWins", 0, 0, false, BLUE},
                                           OrderCase{"SameOrderNearerWinsMadeFirst", 0, 0, true,
                                                     BLUE}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sprites of one texture and order share a draw call; strips of the same texture join them.
TEST_F(WorldRenderTest, BatchesShareDrawCallsByTextureAndOrder) {
    AddCamera(true, {0, 0, -10}, {0, 0, 0});
    const auto a = PlainTexture(RED);
    const auto b = PlainTexture(BLUE);
    for (int i = 0; i < 20; ++i)
        AddSprite(a, {-1.5f + 0.15f * i, 0.5f, 0.0f}, 0.1f, 3);
    Render();
    EXPECT_EQ(renderer_->drawCalls(), 1) << "twenty sprites of one texture and order";

    for (int i = 0; i < 20; ++i)
        AddSprite(b, {-1.5f + 0.15f * i, -0.5f, 0.0f}, 0.1f, 3);
    Render();
    EXPECT_EQ(renderer_->drawCalls(), 2) << "two textures in one order";

    AddSprite(a, {0.0f, 1.5f, 0.0f}, 0.1f, 7);
    auto* strip = world_.CreateObject("Strip")->AddComponent<Engine::LineStrip>();
    strip->points = {{-1, -1.5f, 0}, {1, -1.5f, 0}};
    strip->sortingOrder = 7;
    strip->material = std::make_shared<Engine::Material>(Engine::Shader::Find("Sprites/Default"));
    strip->material->mainTexture = a;
    Render();
    EXPECT_EQ(renderer_->drawCalls(), 3) << "a sprite and a strip of that texture in order 7";
    EXPECT_EQ(renderer_->stats().blendedItems, 42);
}

// Cubes that share a mesh and a material are one instanced draw, each at its own place; a
// cube with another material is a draw of its own.
TEST_F(WorldRenderTest, SharedMeshAndMaterialDrawAsInstances) {
    const Engine::Camera* camera = AddCamera(true, {0, 10, 0}, {90, 0, 0}, 3.0f);
    world_.CreateObject("Light")->AddComponent<Engine::Light>()->shadows =
        Engine::LightShadows::None;
    auto shared = Engine::CreateCubeMesh();
    auto material = std::make_shared<Engine::Material>(Engine::Shader::Find("Lit"));
    const float xs[] = {-2.0f, 0.0f, 2.0f};
    for (const float x : xs) {
        Engine::MeshRenderer* cube = AddCube({x, 0, 0}, Vec3(1.0f), WHITE);
        cube->gameObject().GetComponent<Engine::MeshFilter>()->mesh = shared;
        cube->material = material;
    }
    AddCube({0, 0, 2}, Vec3(1.0f), RED);
    Render();
    EXPECT_EQ(renderer_->drawCalls(), 3) << "the instances, the red cube, the copy into the frame";
    ExpectCubesWithGaps(*camera, xs);
    const Color red = PixelAt(camera->WorldToScreenPoint({0, 0.5f, 2}));
    EXPECT_GT(red.x, 0.2f);
    EXPECT_EQ(red.y, 0.0f);
}

// Different meshes of one material are one draw, each where its object is.
TEST_F(WorldRenderTest, DifferentMeshesOfOneMaterialDrawAsOne) {
    const Engine::Camera* camera = AddCamera(true, {0, 10, 0}, {90, 0, 0}, 3.0f);
    world_.CreateObject("Light")->AddComponent<Engine::Light>()->shadows =
        Engine::LightShadows::None;
    auto material = std::make_shared<Engine::Material>(Engine::Shader::Find("Lit"));
    const float xs[] = {-2.0f, 0.0f, 2.0f};
    for (const float x : xs)
        AddCube({x, 0, 0}, Vec3(1.0f), WHITE)->material = material;  // a cube mesh each
    Render();
    EXPECT_EQ(renderer_->drawCalls(), 2) << "the merged cubes and the copy into the frame";
    ExpectCubesWithGaps(*camera, xs);
}

// While nothing opaque changes, a frame copies the opaque part kept from the last one; moving,
// recolouring or reshaping a mesh, or turning the camera, draws it anew.
TEST_F(WorldRenderTest, OpaquePartIsKeptUntilSomethingInItChanges) {
    Engine::Camera* camera = AddCamera(true, {0, 10, 0}, {90, 0, 0}, 3.0f);
    world_.CreateObject("Light")->AddComponent<Engine::Light>();
    Engine::MeshRenderer* cube = AddCube({0, 0, 0}, Vec3(1.0f), WHITE);
    AddCube({0, -1, 0}, Vec3(6.0f, 0.1f, 6.0f), BLUE);  // a floor that takes the shadow
    Render();
    const std::vector<uint8_t> first = pixels_;
    const int drawn = renderer_->drawCalls();
    Render();
    EXPECT_EQ(pixels_, first) << "the kept picture is the same";
    EXPECT_EQ(renderer_->drawCalls(), 1) << "only the copy";
    EXPECT_LT(renderer_->drawCalls(), drawn);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"moved",
         [&] {
             cube->transform().localPosition = {1.5f, 0, 0};
         }},
        {"recoloured", [&] { cube->material->color = RED; }},
        {"reshaped",
         [&] {
             auto mesh = cube->gameObject().GetComponent<Engine::MeshFilter>()->mesh;
             for (Vec3& v : mesh->vertices)
                 v.x *= 0.5f;
             mesh->MarkChanged();
         }},
        {"camera turned",
         [&] {
             camera->transform().SetLocalEulerAngles({90, 45, 0});
         }},
    };
    for (const Change& change : changes) {
        const std::vector<uint8_t> before = pixels_;
        change.apply();
        Render();
        EXPECT_GT(renderer_->drawCalls(), 1) << change.name;
        EXPECT_NE(pixels_, before) << change.name;
    }
}

// A mesh with the sprite shader is not lit: its pixels are the material's colour exactly.
TEST_F(WorldRenderTest, MeshWithSpriteMaterialIsUnlit) {
    const Engine::Camera* camera = AddCamera(true, {0, 0, -10}, {0, 0, 0});
    world_.CreateObject("Light")->AddComponent<Engine::Light>()->intensity = 3.0f;
    Engine::MeshRenderer* quad = AddCube({0, 0, 0}, Vec3(2.0f), WHITE);
    quad->gameObject().GetComponent<Engine::MeshFilter>()->mesh = Engine::CreateQuadMesh();
    quad->material = std::make_shared<Engine::Material>(Engine::Shader::Find("Sprites/Default"));
    quad->material->color = Color(0.6f, 0.2f, 1.0f, 1.0f);
    Render();
    const Color seen = PixelAt(camera->WorldToScreenPoint({0.3f, 0.3f, 0}));
    EXPECT_NEAR(seen.x, 0.6f, 0.01f);
    EXPECT_NEAR(seen.y, 0.2f, 0.01f);
    EXPECT_NEAR(seen.z, 1.0f, 0.01f);
}

// A transparent lit quad in front of an opaque cube: drawn after it and blended over it.
TEST_F(WorldRenderTest, TransparentLitMeshBlendsOverOpaqueOnes) {
    const Engine::Camera* camera = AddCamera(true, {0, 0, -10}, {0, 0, 0});
    world_.CreateObject("Light")->AddComponent<Engine::Light>()->shadows =
        Engine::LightShadows::None;
    AddCube({0, 0, 2}, Vec3(2.0f), RED);
    Engine::MeshRenderer* glass = AddCube({0, 0, -1}, Vec3(2.0f), Color(0, 0, 1, 0.5f));
    glass->gameObject().GetComponent<Engine::MeshFilter>()->mesh = Engine::CreateQuadMesh();
    glass->material->renderQueueTransparent = true;
    Render();
    const Color seen = PixelAt(camera->WorldToScreenPoint({0.2f, 0.2f, 0}));
    EXPECT_GT(seen.x, 0.1f) << "the red cube shows through";
    EXPECT_GT(seen.z, 0.1f) << "the blue glass is over it";
    EXPECT_EQ(renderer_->stats().blendedItems, 1);
}

// Without normals a mesh is shaded with its faces' own normals: a quad lit like one with them.
TEST_F(WorldRenderTest, MeshWithoutNormalsIsShadedByItsFaces) {
    const Engine::Camera* camera = AddCamera(true, {0, 0, -10}, {0, 0, 0});
    GameObject* lightObject = world_.CreateObject("Light");
    lightObject->transform.SetLocalEulerAngles({0, 30, 0});  // into the quads at an angle
    lightObject->AddComponent<Engine::Light>()->shadows = Engine::LightShadows::None;
    auto withNormals = Engine::CreateQuadMesh();
    auto without = Engine::CreateQuadMesh();
    without->normals.clear();
    without->MarkChanged();
    AddCube({-1, 0, 0}, Vec3(1.5f), WHITE)->gameObject().GetComponent<Engine::MeshFilter>()->mesh =
        withNormals;
    AddCube({1, 0, 0}, Vec3(1.5f), WHITE)->gameObject().GetComponent<Engine::MeshFilter>()->mesh =
        without;
    Render();
    const float lit = Brightness(PixelAt(camera->WorldToScreenPoint({-1, 0, 0})));
    const float derived = Brightness(PixelAt(camera->WorldToScreenPoint({1, 0, 0})));
    EXPECT_GT(lit, 0.5f);
    EXPECT_NEAR(derived, lit, 0.02f);
}

// Facing a light that shines from behind the camera, the standard shader shows a highlight
// that the matt lit one does not.
TEST_F(WorldRenderTest, StandardShaderHasAHighlightLitIsMatt) {
    const Engine::Camera* camera = AddCamera(true, {0, 0, -10}, {0, 0, 0});
    world_.CreateObject("Light")->AddComponent<Engine::Light>()->shadows =
        Engine::LightShadows::None;
    const Color grey(0.4f, 0.4f, 0.4f, 1.0f);
    Engine::MeshRenderer* matt = AddCube({-1, 0, 0}, Vec3(1.5f), grey);
    Engine::MeshRenderer* glossy = AddCube({1, 0, 0}, Vec3(1.5f), grey);
    glossy->material = std::make_shared<Engine::Material>(Engine::Shader::Find("Standard"));
    glossy->material->color = grey;
    for (Engine::MeshRenderer* r : {matt, glossy})
        r->gameObject().GetComponent<Engine::MeshFilter>()->mesh = Engine::CreateQuadMesh();
    Render();
    const float mattSeen = Brightness(PixelAt(camera->WorldToScreenPoint({-1, 0, 0})));
    const float glossySeen = Brightness(PixelAt(camera->WorldToScreenPoint({1, 0, 0})));
    EXPECT_NEAR(mattSeen, 0.4f * (0.35f + 1.0f), 0.02f) << "ambient plus the full light";
    EXPECT_GT(glossySeen, mattSeen + 0.3f);
}

struct ShadowCase {
    const char* name;
    float shadowStrength;
    bool casterCasts;
    bool groundReceives;
    bool darker;
};

// Cases print as their names in test listings.
void PrintTo(const ShadowCase& c, std::ostream* os) {
    *os << c.name;
}

class ShadowTest : public WorldRenderTest, public ::testing::WithParamInterface<ShadowCase> {};

// A cube over a ground slab with the light coming in from the side at 45 degrees: the ground
// next to the cube, away from the light, is in its shadow.
TEST_P(ShadowTest, LitGroundIsDarkerInTheShadowOfACube) {
    const ShadowCase& c = GetParam();
    const Engine::Camera* camera = AddCamera(true, {0, 10, 0}, {90, 0, 0}, 3.0f);
    GameObject* lightObject = world_.CreateObject("Light");
    lightObject->transform.SetLocalEulerAngles({45, 90, 0});  // travelling towards +x, down
    auto* light = lightObject->AddComponent<Engine::Light>();
    light->shadowStrength = c.shadowStrength;
    AddCube({0, 0, 0}, {8, 0.1f, 8}, WHITE)->receiveShadows = c.groundReceives;
    AddCube({0, 1, 0}, {1, 1, 1}, WHITE)->castShadows = c.casterCasts;
    ASSERT_GT(light->direction().x, 0.5f);
    ASSERT_LT(light->direction().y, -0.5f);
    Render();
    // Shadow of the cube's centre: 0.95 down and 0.95 along +x; the lit probe is opposite.
    const float shadowed = Brightness(PixelAt(camera->WorldToScreenPoint({1.3f, 0.05f, 0.0f})));
    const float lit = Brightness(PixelAt(camera->WorldToScreenPoint({-1.3f, 0.05f, 0.0f})));
    ASSERT_GT(lit, 0.2f) << c.name << ": the ground is drawn and lit";
    if (c.darker) {
        EXPECT_LT(shadowed, lit * 0.75f) << c.name;
    } else {
        EXPECT_NEAR(shadowed, lit, 0.02f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shadows, ShadowTest,
    ::testing::Values(ShadowCase{"FullStrength", 1.0f, true, true, true},
                      ShadowCase{"ZeroStrength", 0.0f, true, true, false},
                      ShadowCase{"CasterDoesNotCast", 1.0f, false, true, false},
                      ShadowCase{"GroundDoesNotReceive", 1.0f, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace PlatformTest
