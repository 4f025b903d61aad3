// Canvases: the root of an interface tree, drawn over the screen or placed in the world;
// the scaler that sizes a screen canvas; and the per-canvas hit-tester.
#pragma once

#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Graphic;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // overlay canvases: higher draws later, on top
    // World-space canvases: the camera pointer hits are computed from (null: the main camera).
    Handle<Camera> worldCamera;
    // Overlay canvases: lay out in the screen minus the bands that overlays reserve along its
    // top and bottom edges (ScreenInsets.h), so that nothing of this canvas lies under them.
    bool keepClearOfReservedEdges = false;
    // Overlay canvases: the widest shape, as width / height, the layout takes. A wider screen
    // (landscape, square) gets a centred column of this shape, the rest left to the world
    // behind (pillar-boxed); the scaler then sizes the layout to that column. 0: no limit.
    float maxAspect = 0.0f;

    // Screen pixels per canvas unit (overlay canvases).
    // 1 unless a CanvasScaler on the same object says otherwise; world canvases always 1.
    float scaleFactor() const;
    // The canvas's own rectangle in canvas units (overlay: the screen from (0, 0), or the part
    // of it between the reserved bands).
    UiRect rect() const;
    // The part of the screen an overlay canvas lays out in, in pixels: the whole screen, or the
    // centred column that maxAspect allows (before the reserved bands are taken off).
    UiRect screenArea() const;
    // The camera used for world-space hits and drawing.
    Camera* eventCamera() const;

    // Scene fields: "renderMode" ("ScreenSpaceOverlay" or "WorldSpace"), "sortingOrder",
    // "worldCamera" (object path of a camera), "keepClearOfReservedEdges", "maxAspect".
    void Deserialize(FieldReader& reader) override;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Scales a screen canvas so that a layout made for the reference resolution fits the screen,
// blending between matching the width (0) and the height (1) on a logarithmic scale.
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;  // ConstantPixelSize
    Vec2 referenceResolution{800.0f, 600.0f};
    float matchWidthOrHeight = 0.0f;

    float ScaleFor(Vec2 screenSize) const;

    // Scene fields: "uiScaleMode" ("ConstantPixelSize" or "ScaleWithScreenSize"),
    // "scaleFactor", "referenceResolution", "matchWidthOrHeight".
    void Deserialize(FieldReader& reader) override;
};

struct UiHit {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    int depth = 0;  // draw position within its canvas; later is on top
};

// Routes pointer hits to the graphics of the canvas on the same object; canvases without one
// receive no pointer input.
class GraphicRaycaster : public Component {
public:
    // Appends the hit-testable graphics under `screenPoint`, in no particular order.
    void Raycast(Vec2 screenPoint, std::vector<UiHit>& hits) const;
};

// The top-level canvas at or above `object`, or null.
Canvas* FindCanvasAbove(GameObject& object);

}  // namespace Engine
