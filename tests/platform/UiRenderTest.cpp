// Interface canvases drawn by the GL renderer: scaler and anchors at two screen sizes, one draw
// for several canvases, the dim look of a button that is not interactable, and labels with
// rich-text colours.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "tests/platform/OffscreenFixture.h"

namespace PlatformTest {
namespace {

using Engine::GameObject;

class UiRenderTest : public OffscreenFixture {
protected:
    GameObject* AddCanvas() {
        GameObject* object = world_.CreateObject("Canvas");
        object->AddComponent<Engine::Canvas>();
        return object;
    }

    // An element of `size` canvas units anchored at `anchor` of its parent, pivot on the anchor.
    GameObject* AddElement(GameObject* parent, Vec2 anchor, Vec2 size) {
        GameObject* object = world_.CreateObject("Element", parent);
        auto* rect = object->AddComponent<Engine::RectTransform>();
        rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
        rect->sizeDelta = size;
        return object;
    }

    void RenderAt(int width, int height) {
        world_.screen = {width, height};
        context_->Bind();
        renderer_->RenderFrame(world_, width, height);
        context_->ReadPixels(pixels_);
    }
};

// The game's scaler settings: a 1080x1920 layout matched half by width, half by height.
TEST_F(UiRenderTest, ScalerAndAnchorsPlaceACornerImageAtTwoScreenSizes) {
    GameObject* canvas = AddCanvas();
    auto* scaler = canvas->AddComponent<Engine::CanvasScaler>();
    scaler->uiScaleMode = Engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    const float units = 360.0f;
    AddElement(canvas, {1, 1}, {units, units})->AddComponent<Engine::Image>()->color =
        Color(0, 1, 0, 1);
    for (const auto& [w, h] : {std::pair{64, 64}, std::pair{40, 60}}) {
        RenderAt(w, h);
        const float size = units * std::sqrt((w / 1080.0f) * (h / 1920.0f));
        const auto inside =
            Pixel(static_cast<int>(w - 0.5f * size), static_cast<int>(h - 0.5f * size));
        const auto left =
            Pixel(static_cast<int>(w - 1.5f * size), static_cast<int>(h - 0.5f * size));
        const auto below =
            Pixel(static_cast<int>(w - 0.5f * size), static_cast<int>(h - 1.5f * size));
        EXPECT_EQ(inside, Color(0, 1, 0, 1)) << w << "x" << h << ", image of " << size << " px";
        EXPECT_EQ(left, Color(0, 0, 0, 1)) << w << "x" << h;
        EXPECT_EQ(below, Color(0, 0, 0, 1)) << w << "x" << h;
    }
}

// Overlays stack by sorting order whatever their scene order; all of them cover the world.
TEST_F(UiRenderTest, OverlayCanvasesStackBySortingOrderOverWorldCanvases) {
    AddCamera(true, {0, 0, -10}, {0, 0, 0});
    GameObject* worldCanvas = AddCanvas();
    worldCanvas->GetComponent<Engine::Canvas>()->renderMode = Engine::RenderMode::WorldSpace;
    worldCanvas->AddComponent<Engine::RectTransform>()->sizeDelta = {3, 3};
    worldCanvas->AddComponent<Engine::Image>()->color = Color(0, 0, 1, 1);
    GameObject* top = AddCanvas();
    top->GetComponent<Engine::Canvas>()->sortingOrder = 5;
    AddElement(top, {0.5f, 0.5f}, {20, 20})->AddComponent<Engine::Image>()->color =
        Color(1, 0, 0, 1);
    GameObject* below = AddCanvas();
    below->GetComponent<Engine::Canvas>()->sortingOrder = 1;
    AddElement(below, {0.5f, 0.5f}, {40, 40})->AddComponent<Engine::Image>()->color =
        Color(0, 1, 0, 1);
    Render();
    EXPECT_EQ(Pixel(WIDTH / 2, HEIGHT / 2), Color(1, 0, 0, 1)) << "order 5 over order 1";
    EXPECT_EQ(Pixel(WIDTH / 2 + 15, HEIGHT / 2), Color(0, 1, 0, 1)) << "order 1 over the world";
    // The world canvas, 3 units across with the camera showing 4, is seen around the overlays.
    EXPECT_EQ(Pixel(WIDTH / 2 + 22, HEIGHT / 2), Color(0, 0, 1, 1));
    EXPECT_EQ(Pixel(WIDTH - 2, HEIGHT / 2), Color(0, 0, 0, 1));
}

// Labels and images of several overlay canvases come from one atlas: one draw for them all,
// the canvas of the higher order still over the other.
TEST_F(UiRenderTest, OverlayLabelsAndImagesOfSeveralCanvasesAreOneDraw) {
    auto icon = std::make_shared<Engine::Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            icon->SetPixel(x, y, Color(1, 1, 0, 1));
    }
    icon->Apply();
    for (int order : {2, 1}) {
        GameObject* canvas = AddCanvas();
        canvas->GetComponent<Engine::Canvas>()->sortingOrder = order;
        AddElement(canvas, {0.5f, 0.5f}, {30.0f / order, 30.0f / order})
            ->AddComponent<Engine::Image>()
            ->color = order == 2 ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1);
        AddElement(canvas, {0.0f, 0.0f}, {16, 16})->AddComponent<Engine::Image>()->sprite =
            Engine::Sprite::Create(icon, {0, 0, 8, 8}, {0.5f, 0.5f});
        auto* label = AddElement(canvas, {0.5f, 1.0f}, {60, 20})->AddComponent<Engine::Text>();
        label->text = "Level 7";
        label->fontSize = 14;
    }
    Render();
    EXPECT_EQ(renderer_->drawCalls(), 1);
    EXPECT_EQ(Pixel(WIDTH / 2, HEIGHT / 2), Color(1, 0, 0, 1)) << "order 2 over order 1";
    EXPECT_EQ(Pixel(WIDTH / 2 + 11, HEIGHT / 2), Color(0, 1, 0, 1)) << "order 1 around it";
    EXPECT_EQ(Pixel(3, 3), Color(1, 1, 0, 1)) << "the icon from the atlas";
}

// Content larger than its scroll view shows only inside the view, also on a scaled canvas.
TEST_F(UiRenderTest, ScrollViewClipsItsContent) {
    GameObject* canvas = AddCanvas();
    auto* scaler = canvas->AddComponent<Engine::CanvasScaler>();
    scaler->scaleFactor = 2.0f;  // 32 x 32 canvas units on the 64 x 64 screen
    GameObject* view = AddElement(canvas, {0.5f, 0.5f}, {10, 10});
    auto* scroll = view->AddComponent<Engine::ScrollRect>();
    GameObject* content = AddElement(view, {0.5f, 0.5f}, {30, 30});
    content->AddComponent<Engine::Image>()->color = Color(1, 1, 0, 1);
    scroll->content = content->GetComponent<Engine::RectTransform>();
    Render();
    // The view spans pixels 22..42 each way.
    EXPECT_EQ(Pixel(WIDTH / 2, HEIGHT / 2), Color(1, 1, 0, 1));
    EXPECT_EQ(Pixel(23, 23), Color(1, 1, 0, 1));
    EXPECT_EQ(Pixel(20, HEIGHT / 2), Color(0, 0, 0, 1));
    EXPECT_EQ(Pixel(WIDTH / 2, 20), Color(0, 0, 0, 1)) << "content runs down past the view";
}

TEST_F(UiRenderTest, ButtonThatIsNotInteractableIsDimmed) {
    GameObject* canvas = AddCanvas();
    GameObject* buttonObject = AddElement(canvas, {0.5f, 0.5f}, {40, 40});
    buttonObject->AddComponent<Engine::Image>();
    auto* button = buttonObject->AddComponent<Engine::Button>();
    Render();
    const float normal = Brightness(Pixel(WIDTH / 2, HEIGHT / 2));
    button->interactable = false;
    Render();
    const float dimmed = Brightness(Pixel(WIDTH / 2, HEIGHT / 2));
    EXPECT_GT(normal, 0.95f);
    EXPECT_LT(dimmed, normal * 0.6f);
    EXPECT_GT(dimmed, 0.1f) << "dimmed, not hidden";
}

// Red pixels where the tagged part of the label is and white ones where the rest is.
TEST_F(UiRenderTest, LabelDrawsGlyphsInItsRichTextColours) {
    GameObject* canvas = AddCanvas();
    auto* label = AddElement(canvas, {0.5f, 0.5f}, {64, 40})->AddComponent<Engine::Text>();
    label->text = "<color=#ff0000>EE</color>EE";  // one line, about 40 pixels wide
    label->fontSize = 16;
    label->alignment = Engine::TextAnchor::MiddleCenter;
    Render();
    int redLeft = 0, whiteRight = 0, redRight = 0, anyOutside = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const Color c = Pixel(x, y);
            const bool red = c.x > 0.6f && c.y < 0.2f;
            const bool white = c.x > 0.6f && c.y > 0.6f;
            if (y < 12 || y > 52) anyOutside += red || white;
            if (x < WIDTH / 2) redLeft += red;
            if (x > WIDTH / 2 + 3) {
                whiteRight += white;
                redRight += red;
            }
        }
    }
    EXPECT_GT(redLeft, 20);
    EXPECT_GT(whiteRight, 20);
    EXPECT_EQ(redRight, 0);
    EXPECT_EQ(anyOutside, 0) << "the glyphs stay inside the label's lines";
}

}  // namespace
}  // namespace PlatformTest
