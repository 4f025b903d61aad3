// Draws the interface canvases: world-space ones through the camera, then overlays in pixels.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/gl/GlBatch.h"
#include "engine/gl/GlResources.h"
#include "engine/gl/GlShaders.h"
#include "engine/gl/GlText.h"
#include "engine/ui/UiLayout.h"

namespace Engine {

class World;

struct UiPassContext {
    TextureCache& textures;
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
    void AddCanvas(const CanvasLayout& layout, bool overlay, UiPassContext& context);
    void AddImage(const UiElement& element, const ScissorRect& scissor, UiPassContext& context);
    void AddText(const UiElement& element, const ScissorRect& scissor, UiPassContext& context);
    ScissorRect ScissorFor(const UiElement& element, const CanvasLayout& layout,
                           bool overlay) const;

    UiLayout layout_;
    BatchList batches_;
    std::vector<GlyphQuad> glyphs_;
};

}  // namespace Engine
