// Layout of one interface element inside its parent's rectangle: anchors, pivot, offset and size.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class GameObject;
class World;

// An axis-aligned rectangle; in canvas units unless stated otherwise.
struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// An element's corners follow its anchors (fractions of the parent rectangle); sizeDelta is
// what the rectangle adds to the anchored span and anchoredPosition moves the pivot from the
// point the anchors give it. An object of a canvas without a RectTransform fills its parent.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // Anchors (0, 0)-(1, 1) with no size or offset.
    void FillParent();
    // The rectangle inside `parent`, before the object's scale is applied.
    UiRect RectIn(const UiRect& parent) const;

    // Scene fields: "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta".
    void Deserialize(FieldReader& reader) override;
};

// Where an element built in code sits in its parent; the defaults centre it with no size.
struct RectPlacement {
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 position{0.0f};  // anchoredPosition
    Vec2 size{0.0f};      // sizeDelta
};

// A new object `name` under `parent` with a RectTransform placed as given.
GameObject* CreateUiElement(World& world, GameObject* parent, std::string name,
                            const RectPlacement& placement);

}  // namespace Engine
