/*
 * Turns anchors, pivot, offset and size, set from code or scene fields, into a rectangle in the
 * parent's units.
 */
#include "engine/ui/RectTransform.h"

#include <utility>

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Engine {

GameObject* CreateUiElement(World& world, GameObject* parent, std::string name,
                            const RectPlacement& placement) {
    GameObject* object = world.CreateObject(std::move(name), parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchorMin = placement.anchorMin;
    rect->anchorMax = placement.anchorMax;
    rect->pivot = placement.pivot;
    rect->anchoredPosition = placement.position;
    rect->sizeDelta = placement.size;
    return object;
}

// The pivot is left alone: with no size or offset its terms cancel in RectIn.
void RectTransform::FillParent() {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    anchoredPosition = Vec2(0.0f);
    sizeDelta = Vec2(0.0f);
}

UiRect RectTransform::RectIn(const UiRect& parent) const {
    const Vec2 parentSize = parent.size();
    const Vec2 anchorLow = parent.min + anchorMin * parentSize;
    const Vec2 anchorHigh = parent.min + anchorMax * parentSize;
    // On stretched anchors a negative sizeDelta insets the element: a span of 200 with -20 gives
    // 180.
    const Vec2 size = (anchorHigh - anchorLow) + sizeDelta;
    // The pivot is the same fraction of the span and of the size, so resizing keeps this point
    // fixed. Parent 0 to 200, anchors 0.5, pivot 0, size 100: 100 to 200.
    const Vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    UiRect rect;
    rect.min = pivotPoint - size * pivot;
    rect.max = rect.min + size;
    return rect;
}

void RectTransform::Deserialize(FieldReader& reader) {
    reader.Read("anchorMin", anchorMin);
    reader.Read("anchorMax", anchorMax);
    reader.Read("pivot", pivot);
    reader.Read("anchoredPosition", anchoredPosition);
    reader.Read("sizeDelta", sizeDelta);
}

}  // namespace Engine
