// Reserved screen bands: which elements reserve which edge, canvases that keep clear of them in
// layout and hit-testing, and element rectangles that agree with the canvas layout.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/ScreenInsets.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiLayout.h"

namespace {

using Engine::GameObject;
using Engine::Vec2;

constexpr float EPS = 1e-3f;

class ScreenInsetsTest : public ::testing::Test {
protected:
    void SetUp() override { world_.screen = {540, 960}; }

    // An overlay canvas scaled from 1080x1920 matched half by width and height: 0.5 here.
    GameObject* AddCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* object = world_.CreateObject(name);
        object->AddComponent<Engine::Canvas>()->sortingOrder = sortingOrder;
        auto* scaler = object->AddComponent<Engine::CanvasScaler>();
        scaler->uiScaleMode = Engine::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;
        object->AddComponent<Engine::GraphicRaycaster>();
        return object;
    }

    // An element with an image, anchored between `anchorMin` and `anchorMax` with that pivot.
    GameObject* AddElement(GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                           Vec2 size) {
        GameObject* object = world_.CreateObject("Element", parent);
        auto* rect = object->AddComponent<Engine::RectTransform>();
        rect->anchorMin = anchorMin;
        rect->anchorMax = anchorMax;
        rect->pivot = pivot;
        rect->sizeDelta = size;
        object->AddComponent<Engine::Image>();
        return object;
    }

    // A full-width strip of `height` canvas units along the bottom (e = 0) or top (e = 1).
    GameObject* AddStrip(GameObject* parent, float e, float height) {
        return AddElement(parent, {0, e}, {1, e}, {0.5f, e}, {0, height});
    }

    Engine::World world_;
};

struct Placement {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, size;
    Vec2 offset;
    bool active;
    float top, bottom;  // expected bands in pixels, at a canvas scale of 0.5
};

// Cases print as their names in test listings.
void PrintTo(const Placement& c, std::ostream* os) {
    *os << c.name;
}

class ReservationPlacement : public ScreenInsetsTest,
                             public ::testing::WithParamInterface<Placement> {};

TEST_P(ReservationPlacement, ReservesTheEdgeItTouches) {
    const Placement& p = GetParam();
    GameObject* element =
        AddElement(AddCanvas("Overlay"), p.anchorMin, p.anchorMax, p.pivot, p.size);
    element->GetComponent<Engine::RectTransform>()->anchoredPosition = p.offset;
    element->AddComponent<Engine::ScreenEdgeReservation>();
    element->SetActive(p.active);
    const Engine::ScreenInsets insets = Engine::ReservedScreenInsets(world_);
    EXPECT_NEAR(insets.top, p.top, EPS);
    EXPECT_NEAR(insets.bottom, p.bottom, EPS);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReservationPlacement,
    ::testing::Values(
        // An 84-unit strip is 42 pixels at half scale.
        Placement{"BottomStrip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 84}, {0, 0}, true, 0, 42},
        Placement{"TopStrip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 84}, {0, 0}, true, 42, 0},
        Placement{"HiddenStrip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 84}, {0, 0}, false, 0, 0},
        // Lifted 10 units (5 pixels) off the edge: it covers none of it.
        Placement{"LiftedOffTheEdge", {0, 0}, {1, 0}, {0.5f, 0}, {0, 84}, {0, 10}, true, 0, 0},
        // Pushed half off the screen: only the visible part counts.
        Placement{"HalfOffScreen", {0, 1}, {1, 1}, {0.5f, 1}, {0, 84}, {0, 42}, true, 21, 0},
        // A small box in a bottom corner still reserves the band up to its top.
        Placement{"CornerBox", {1, 0}, {1, 0}, {1, 0}, {200, 300}, {0, 0}, true, 0, 150},
        // Touching both edges is a full-screen panel, not a band.
        Placement{"FullScreen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, true, 0, 0},
        Placement{
            "Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 80}, {0, 0}, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenInsetsTest, TheDeepestReservationOfAnEdgeWinsAndEdgesAreIndependent) {
    GameObject* overlay = AddCanvas("Overlay");
    AddStrip(overlay, 0, 84)->AddComponent<Engine::ScreenEdgeReservation>();
    AddStrip(overlay, 0, 120)->AddComponent<Engine::ScreenEdgeReservation>();
    AddStrip(AddCanvas("Other"), 1, 50)->AddComponent<Engine::ScreenEdgeReservation>();
    const Engine::ScreenInsets insets = Engine::ReservedScreenInsets(world_);
    EXPECT_NEAR(insets.bottom, 60.0f, EPS);
    EXPECT_NEAR(insets.top, 25.0f, EPS);
}

TEST_F(ScreenInsetsTest, ADisabledReservationOrCanvasReservesNothing) {
    GameObject* overlay = AddCanvas("Overlay");
    auto* reservation = AddStrip(overlay, 0, 84)->AddComponent<Engine::ScreenEdgeReservation>();
    reservation->SetEnabled(false);
    EXPECT_NEAR(Engine::ReservedScreenInsets(world_).bottom, 0.0f, EPS);
    reservation->SetEnabled(true);
    overlay->GetComponent<Engine::Canvas>()->SetEnabled(false);
    EXPECT_NEAR(Engine::ReservedScreenInsets(world_).bottom, 0.0f, EPS);
}

// The game's canvas keeps clear of a banner on the overlay above it: its bottom bar moves up by
// the banner's height, and hit-testing follows the moved layout.
TEST_F(ScreenInsetsTest, ACanvasThatKeepsClearLaysOutAndHitTestsAboveTheBand) {
    GameObject* game = AddCanvas("Game");
    game->GetComponent<Engine::Canvas>()->keepClearOfReservedEdges = true;
    GameObject* bar = AddStrip(game, 0, 360);
    AddStrip(game, 1, 260);
    GameObject* overlay = AddCanvas("Overlay", 9999);
    GameObject* banner = AddStrip(overlay, 0, 84);
    banner->AddComponent<Engine::ScreenEdgeReservation>();
    banner->GetComponent<Engine::Image>()->raycastTarget = false;  // let hits through to the bar

    Engine::CanvasLayout layout;
    LayoutCanvas(*game->GetComponent<Engine::Canvas>(), layout);
    ASSERT_EQ(layout.elements.size(), 2u);
    EXPECT_NEAR(layout.elements[0].rect.min.y, 84.0f, EPS);    // the bar, in canvas units
    EXPECT_NEAR(layout.elements[0].rect.max.y, 444.0f, EPS);   // 84 + 360
    EXPECT_NEAR(layout.elements[1].rect.max.y, 1920.0f, EPS);  // the top edge stays

    auto* raycaster = game->GetComponent<Engine::GraphicRaycaster>();
    std::vector<Engine::UiHit> hits;
    raycaster->Raycast({270, 20}, hits);  // inside the band, in pixels
    EXPECT_TRUE(hits.empty());
    raycaster->Raycast({270, 215}, hits);  // just under the moved bar's top (222 px)
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(&hits[0].graphic->gameObject(), bar);

    // Hidden banner: the canvas is the whole screen again.
    banner->SetActive(false);
    LayoutCanvas(*game->GetComponent<Engine::Canvas>(), layout);
    EXPECT_NEAR(layout.elements[0].rect.min.y, 0.0f, EPS);
    // A top banner moves the top bar down instead.
    banner->SetActive(true);
    auto* bannerRect = banner->GetComponent<Engine::RectTransform>();
    bannerRect->anchorMin = {0, 1};
    bannerRect->anchorMax = {1, 1};
    bannerRect->pivot = {0.5f, 1};
    LayoutCanvas(*game->GetComponent<Engine::Canvas>(), layout);
    EXPECT_NEAR(layout.elements[0].rect.min.y, 0.0f, EPS);
    EXPECT_NEAR(layout.elements[1].rect.max.y, 1920.0f - 84.0f, EPS);
}

// A reservation on a canvas that is itself laid out by the reservations would depend on
// itself; it is ignored.
TEST_F(ScreenInsetsTest, AReservationOnACanvasThatKeepsClearIsIgnored) {
    GameObject* game = AddCanvas("Game");
    game->GetComponent<Engine::Canvas>()->keepClearOfReservedEdges = true;
    AddStrip(game, 0, 84)->AddComponent<Engine::ScreenEdgeReservation>();
    EXPECT_NEAR(Engine::ReservedScreenInsets(world_).bottom, 0.0f, EPS);
    EXPECT_NEAR(game->GetComponent<Engine::Canvas>()->rect().min.y, 0.0f, EPS);
}

// ElementRect follows the same placement as the canvas layout: nested anchors, scales about
// the pivot, and a scroll view's content.
TEST_F(ScreenInsetsTest, ElementRectAgreesWithTheCanvasLayout) {
    GameObject* canvas = AddCanvas("Canvas");
    GameObject* panel = AddElement(canvas, {0.1f, 0.2f}, {0.9f, 0.6f}, {0.3f, 0.7f}, {20, -40});
    panel->transform.localScale = {0.5f, 2.0f, 1.0f};
    GameObject* view = AddElement(panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    auto* scroll = view->AddComponent<Engine::ScrollRect>();
    GameObject* content = AddElement(view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 900});
    scroll->content = content->GetComponent<Engine::RectTransform>();
    scroll->verticalNormalizedPosition = 0.25f;
    GameObject* leaf = AddElement(content, {1, 0}, {1, 0}, {1, 0}, {30, 10});
    leaf->transform.localScale = {3.0f, 3.0f, 1.0f};

    Engine::CanvasLayout layout;
    LayoutCanvas(*canvas->GetComponent<Engine::Canvas>(), layout);
    ASSERT_EQ(layout.elements.size(), 4u);
    const GameObject* objects[] = {panel, view, content, leaf};
    for (size_t i = 0; i < layout.elements.size(); ++i) {
        Engine::UiRect rect;
        ASSERT_TRUE(Engine::ElementRect(*objects[i], rect));
        EXPECT_NEAR(rect.min.x, layout.elements[i].rect.min.x, EPS) << i;
        EXPECT_NEAR(rect.min.y, layout.elements[i].rect.min.y, EPS) << i;
        EXPECT_NEAR(rect.max.x, layout.elements[i].rect.max.x, EPS) << i;
        EXPECT_NEAR(rect.max.y, layout.elements[i].rect.max.y, EPS) << i;
    }
    Engine::UiRect unused;
    EXPECT_FALSE(Engine::ElementRect(*world_.CreateObject("Loose"), unused));
}

}  // namespace
