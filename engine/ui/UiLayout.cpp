#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/ScrollRect.h"

namespace Engine {
namespace {

// canvas point = offset + scale * local point
struct Mapping {
    Vec2 scale{1.0f};
    Vec2 offset{0.0f};
    Vec2 Apply(Vec2 p) const { return offset + scale * p; }
    UiRect Apply(const UiRect& r) const {
        const Vec2 a = Apply(r.min);
        const Vec2 b = Apply(r.max);
        return {glm::min(a, b), glm::max(a, b)};
    }
};

UiRect Intersect(const UiRect& a, const UiRect& b) {
    UiRect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    r.max = glm::max(r.max, r.min);
    return r;
}

// The content's rectangle inside a scroll view: top edge at the view's top when scrolled to the
// top, bottom edge at the view's bottom when scrolled to the bottom.
UiRect ScrolledContentRect(const ScrollRect& scroll, const RectTransform& content,
                           const UiRect& view) {
    UiRect rect = content.RectIn(view);
    float height = rect.size().y;
    if (const Text* label = content.gameObject().GetComponent<Text>()) {
        height = std::max(height, PreferredTextHeight(*label, rect.size().x));
    }
    const float overflow = std::max(0.0f, height - view.size().y);
    const float v = glm::clamp(scroll.verticalNormalizedPosition, 0.0f, 1.0f);
    rect.max.y = view.max.y + overflow * (1.0f - v);
    rect.min.y = rect.max.y - height;
    return rect;
}

// Where an element sits: its rectangle in its parent's local units, and the mapping of those
// units to canvas units (its own scale about its pivot, after its parents').
struct Placement {
    UiRect local;
    Mapping map;
};

const ScrollRect* EnabledScrollRect(const GameObject& object) {
    const ScrollRect* scroll = object.GetComponent<ScrollRect>();
    return scroll && scroll->enabled() ? scroll : nullptr;
}

Placement Place(const GameObject& object, const UiRect& parentRect, const Mapping& parentMap,
                const ScrollRect* parentScroll) {
    const RectTransform* rt = object.GetComponent<RectTransform>();
    Placement placed{parentRect, {}};
    if (rt && parentScroll && parentScroll->content.Get() == rt) {
        placed.local = ScrolledContentRect(*parentScroll, *rt, parentRect);
    } else if (rt) {
        placed.local = rt->RectIn(parentRect);
    }
    const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    const Vec2 pivotPoint = placed.local.min + placed.local.size() * pivot;
    placed.map.scale = parentMap.scale * Vec2(object.transform.localScale.value());
    placed.map.offset = parentMap.Apply(pivotPoint) - placed.map.scale * pivotPoint;
    return placed;
}

bool HasCanvasAbove(const GameObject& object) {
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        if (o->GetComponent<Canvas>()) return true;
    }
    return false;
}

// Places `object` by walking up to its top-level canvas; false when it is on none.
bool PlaceInCanvas(const GameObject& object, Placement& out) {
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && !HasCanvasAbove(object)) {
        out = {canvas->rect(), {}};
        return true;
    }
    const GameObject* parent = object.parent();
    Placement parentPlacement;
    if (!parent || !PlaceInCanvas(*parent, parentPlacement)) return false;
    out = Place(object, parentPlacement.local, parentPlacement.map, EnabledScrollRect(*parent));
    return true;
}

struct Walker {
    CanvasLayout& out;

    void Walk(GameObject& object, const UiRect& parentRect, const Mapping& parentMap,
              const ScrollRect* parentScroll, const UiRect* clip) {
        if (!object.activeSelf()) return;
        const Placement placed = Place(object, parentRect, parentMap, parentScroll);
        const UiRect& local = placed.local;
        const Mapping& map = placed.map;
        const UiRect rect = map.Apply(local);

        for (const auto& component : object.components()) {
            auto* graphic = dynamic_cast<Graphic*>(component.get());
            if (!graphic || !graphic->enabled()) continue;
            UiElement& e = out.elements.emplace_back();
            e.graphic = graphic;
            e.rect = rect;
            e.clipped = clip != nullptr;
            if (clip) e.clip = *clip;
            e.fontScale = std::abs(map.scale.y);
        }
        const ScrollRect* scroll = EnabledScrollRect(object);
        UiRect childClip;
        const UiRect* nextClip = clip;
        if (scroll) {
            childClip = clip ? Intersect(*clip, rect) : rect;
            nextClip = &childClip;
        }
        for (GameObject* child : object.children()) {
            Walk(*child, local, map, scroll, nextClip);
        }
    }
};

}  // namespace

void LayoutCanvas(Canvas& canvas, CanvasLayout& out) {
    out.canvas = &canvas;
    out.scaleFactor = canvas.scaleFactor();
    out.rect = canvas.rect();
    out.elements.clear();
    Walker walker{out};
    GameObject& root = canvas.gameObject();
    if (!root.activeInHierarchy()) return;
    // The canvas object itself may carry a graphic; its scale is not applied (the canvas is
    // the screen, or is placed in the world by its own transform).
    const Mapping identity;
    for (const auto& component : root.components()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        if (graphic && graphic->enabled())
            out.elements.push_back({graphic, out.rect, {}, false, 1.0f});
    }
    for (GameObject* child : root.children())
        walker.Walk(*child, out.rect, identity, nullptr, nullptr);
}

bool ElementRect(const GameObject& object, UiRect& out) {
    Placement placed;
    if (!PlaceInCanvas(object, placed)) return false;
    out = placed.map.Apply(placed.local);
    return true;
}

void UiLayout::Build(const World& world) {
    found_.clear();
    for (Component* c : world.AllComponents()) {
        auto* canvas = dynamic_cast<Canvas*>(c);
        if (!canvas || !canvas->isActiveAndEnabled() || canvas->gameObject().destroyPending())
            continue;
        if (FindCanvasAbove(canvas->gameObject()) != canvas)
            continue;  // nested: part of its parent
        found_.push_back(canvas);
    }
    // A stable insertion sort: there are few canvases, and std::stable_sort would allocate
    // a buffer every frame.
    auto drawsBefore = [](const Canvas* a, const Canvas* b) {
        const bool aOverlay = a->renderMode == RenderMode::ScreenSpaceOverlay;
        const bool bOverlay = b->renderMode == RenderMode::ScreenSpaceOverlay;
        if (aOverlay != bOverlay) return bOverlay;
        return aOverlay && a->sortingOrder < b->sortingOrder;
    };
    for (size_t i = 1; i < found_.size(); ++i) {
        for (size_t j = i; j > 0 && drawsBefore(found_[j], found_[j - 1]); --j)
            std::swap(found_[j], found_[j - 1]);
    }
    if (canvases_.size() < found_.size()) canvases_.resize(found_.size());
    for (size_t i = 0; i < found_.size(); ++i)
        LayoutCanvas(*found_[i], canvases_[i]);
    count_ = found_.size();
}

}  // namespace Engine
