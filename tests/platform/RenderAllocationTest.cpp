// A steady frame of the renderer makes no heap allocations of its own: every per-frame list,
// batch and layout buffer is kept from the frames before. Counts C++ allocations (operator new)
// made on the test's thread while frames are drawn; the GL driver's worker threads (which
// compile shaders with LLVM) are not counted. A frame that meets new glyphs allocates nothing
// either.
#include <gtest/gtest.h>

#include "engine/render/Renderers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "tests/platform/AllocationCounter.h"
#include "tests/platform/OffscreenFixture.h"

namespace PlatformTest {
namespace {

using Engine::GameObject;

class RenderAllocationTest : public OffscreenFixture {};

TEST_F(RenderAllocationTest, SteadyFramesDoNotAllocate) {
    AddCamera(false, {0, 4, -4}, {45, 0, 0});
    world_.CreateObject("Light")->AddComponent<Engine::Light>();
    auto cube = Engine::CreateCubeMesh();
    auto texture = std::make_shared<Engine::Texture2D>(4, 4);
    for (int i = 0; i < 30; ++i) {
        GameObject* wall = world_.CreateObject("Wall");
        wall->transform.localPosition = {-1.5f + 0.1f * i, 0, 0};
        wall->transform.localScale = Vec3(0.08f);
        wall->AddComponent<Engine::MeshFilter>()->mesh = cube;
        wall->AddComponent<Engine::MeshRenderer>();
        auto* sprite = world_.CreateObject("Dot")->AddComponent<Engine::SpriteRenderer>();
        sprite->sprite = Engine::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f}, 40);
        sprite->sortingOrder = i % 3;
    }
    auto* strip = world_.CreateObject("Snake")->AddComponent<Engine::LineStrip>();
    strip->points = {{-1, 0.2f, 0}, {0, 0.2f, 0.5f}, {1, 0.2f, 0}};
    strip->numCapVertices = 4;
    strip->numCornerVertices = 4;
    GameObject* canvas = world_.CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    GameObject* label = world_.CreateObject("Label", canvas);
    label->AddComponent<Engine::RectTransform>()->sizeDelta = {60, 20};
    label->AddComponent<Engine::Text>()->text = "Level <color=yellow>7</color>";
    world_.CreateObject("Panel", canvas)->AddComponent<Engine::Image>();

    for (int i = 0; i < 3; ++i)
        Render();  // uploads, glyphs and buffers settle
    context_->Bind();
    StartCountingAllocations();
    for (int i = 0; i < 5; ++i)
        renderer_->RenderFrame(world_, WIDTH, HEIGHT);
    EXPECT_EQ(StopCountingAllocations(), 0);
    EXPECT_GT(renderer_->stats().blendedItems, 30) << "the frame did draw the scene";
}

// A countdown turning to digits it has not shown yet: the glyphs are rasterised into the atlas,
// its mipmaps made and the changed part uploaded, all in room kept from the start.
TEST_F(RenderAllocationTest, AFrameShowingNewDigitsDoesNotAllocate) {
    GameObject* canvas = world_.CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    GameObject* object = world_.CreateObject("Countdown", canvas);
    object->AddComponent<Engine::RectTransform>()->sizeDelta = {60, 30};
    auto* countdown = object->AddComponent<Engine::Text>();
    countdown->text = "0:59";
    countdown->fontSize = 24;
    for (int i = 0; i < 3; ++i)
        Render();
    const std::vector<uint8_t> before = pixels_;
    countdown->text = "0:48";
    context_->Bind();
    StartCountingAllocations();
    renderer_->RenderFrame(world_, WIDTH, HEIGHT);
    EXPECT_EQ(StopCountingAllocations(), 0);
    context_->ReadPixels(pixels_);
    EXPECT_NE(pixels_, before) << "the new digits are drawn";
}

}  // namespace
}  // namespace PlatformTest
