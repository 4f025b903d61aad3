// Lays out every canvas of the world into drawable elements, in draw order. The renderer and
// the hit-testers share it; buffers are kept between frames.
#pragma once

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace Engine {

class World;

struct UiElement {
    Graphic* graphic = nullptr;
    UiRect rect;  // canvas units, after the objects' scales
    UiRect clip;  // canvas units; only meaningful when clipped
    bool clipped = false;
    float fontScale = 1.0f;  // accumulated scale for text glyphs
};

struct CanvasLayout {
    Canvas* canvas = nullptr;
    float scaleFactor = 1.0f;
    UiRect rect;
    std::vector<UiElement> elements;  // draw order: later covers earlier

    // Canvas units to screen pixels (overlay canvases only).
    Vec2 ToScreen(Vec2 canvasPoint) const { return canvasPoint * scaleFactor; }
};

// Lays out one canvas (any render mode) into `out`, replacing its elements.
void LayoutCanvas(Canvas& canvas, CanvasLayout& out);

// The rectangle of an element (active or not) in its top-level canvas's units, as LayoutCanvas
// places it; false when the object is on no canvas.
bool ElementRect(const GameObject& object, UiRect& out);

class UiLayout {
public:
    // Rebuilds the layout of all top-level canvases: world-space ones first, then overlays by
    // sortingOrder (stable in scene order).
    void Build(const World& world);
    // Canvases in draw order; only the first count() entries are valid.
    const std::vector<CanvasLayout>& canvases() const { return canvases_; }
    size_t count() const { return count_; }

private:
    std::vector<CanvasLayout> canvases_;
    std::vector<Canvas*> found_;
    size_t count_ = 0;
};

}  // namespace Engine
