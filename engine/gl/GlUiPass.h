// Draws the interface canvases: world-space ones through the camera, then overlays in pixels.
// Every canvas of a kind goes into one batch list with its vertices already placed (overlays
// in screen pixels, world canvases in world space), and glyphs and images come from one atlas,
// so an interface is drawn in one call unless clipping or a large image splits it.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/gl/GlAtlas.h"
#include "engine/gl/GlBatch.h"
#include "engine/gl/GlResources.h"
#include "engine/gl/GlShaders.h"
#include "engine/gl/GlText.h"
#include "engine/ui/UiLayout.h"

namespace Engine {

class World;

struct UiPassContext {
    TextureCache& textures;
    TextureAtlas& atlas;
    StreamBuffer& stream;
    const SpriteProgram& program;
    GlyphFont* font;  // null: labels are not drawn
};

class UiPass {
public:
    // `cameraViewProjection` is null when there is no camera (world canvases are skipped).
    // Returns the number of draw calls; `elements` counts what was drawn.
    int Draw(const World& world, int pixelWidth, int pixelHeight, const Mat4* cameraViewProjection,
             UiPassContext& context, int& elements);

private:
    // Where the pieces of the canvas being added go: its list and its units-to-list matrix.
    struct Target {
        BatchList* batches = nullptr;
        Mat4 placement{1.0f};
    };
    void AddCanvas(const CanvasLayout& layout, bool overlay, UiPassContext& context);
    void AddQuad(const UiRect& rect, Vec2 uvMin, Vec2 uvMax, const Color& color, GLuint texture,
                 const ScissorRect& scissor, float lodBias = 0.0f);
    void AddImage(const UiElement& element, const ScissorRect& scissor, UiPassContext& context);
    void AddText(const UiElement& element, const ScissorRect& scissor, UiPassContext& context);
    ScissorRect ScissorFor(const UiElement& element, const CanvasLayout& layout,
                           bool overlay) const;

    UiLayout layout_;
    BatchList worldBatches_;
    BatchList overlayBatches_;
    Target target_;
    std::vector<GlyphQuad> glyphs_;
};

}  // namespace Engine
