/*
 * Lays out the canvases of a world, turns their images and labels into textured quads, and draws
 * them in two batch lists. Draw points target_ at a list and a placement matrix for each canvas,
 * and AddCanvas sends its elements through AddImage or AddText to AddQuad, which applies both.
 * Nothing is drawn until all canvases are added, because adding them can put new glyphs and images
 * into the atlas. The font in the context must write to the same atlas as the context holds, since
 * label quads pair its coordinates with that atlas's id.
 */
#include "engine/gl/GlUiPass.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/GlState.h"

namespace Engine {
namespace {

// Counter-clockwise from the min corner with y up, in the canvas plane z = 0.
void RectCorners(const UiRect& r, Vec3 (&out)[4]) {
    out[0] = {r.min.x, r.min.y, 0.0f};
    out[1] = {r.max.x, r.min.y, 0.0f};
    out[2] = {r.max.x, r.max.y, 0.0f};
    out[3] = {r.min.x, r.max.y, 0.0f};
}

// Alpha uses GL_ONE as its source factor so that coverage adds up: 0.5 over an opaque 1.0 stays
// 1.0, where GL_SRC_ALPHA would leave 0.75. Depth writes stay off after the pass, and glClear
// obeys that mask, so a later depth clear has to turn them on first.
void SetBlendState(bool depthTested) {
    glState.Set(GL_BLEND, true);
    glState.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glState.DepthMask(false);
    glState.Set(GL_DEPTH_TEST, depthTested);
    if (depthTested) glState.DepthFunc(GL_LEQUAL);
}

}  // namespace

int UiPass::Draw(const World& world, int pixelWidth, int pixelHeight,
                 const Mat4* cameraViewProjection, UiPassContext& context, int& elements) {
    layout_.Build(world);
    elements = 0;
    worldBatches_.Clear();
    overlayBatches_.Clear();
    for (size_t i = 0; i < layout_.count(); ++i) {
        const CanvasLayout& canvas = layout_.canvases()[i];
        const bool overlay = canvas.canvas->renderMode == RenderMode::ScreenSpaceOverlay;
        if (!overlay && !cameraViewProjection) continue;
        target_.batches = overlay ? &overlayBatches_ : &worldBatches_;
        // Overlay units become pixels here: at scaleFactor 1.5, x = 100 lands on pixel 150. World
        // canvases go through their own transform, and the camera matrix follows at draw time.
        target_.placement =
            overlay ? glm::scale(Mat4(1.0f), Vec3(canvas.scaleFactor, canvas.scaleFactor, 1.0f))
                    : canvas.canvas->transform().LocalToWorldMatrix();
        AddCanvas(canvas, overlay, context);
        // Counts the layout's elements, including those that add no quad, such as a fully
        // transparent image.
        elements += static_cast<int>(canvas.elements.size());
    }
    if (worldBatches_.batchCount() == 0 && overlayBatches_.batchCount() == 0) return 0;
    context.atlas.Texture();  // uploads the glyphs and images added by this frame
    // The uniform calls below act on the program in use, so it has to be bound before them.
    glState.UseProgram(context.program.id);
    int drawCalls = 0;
    if (worldBatches_.batchCount() > 0) {
        // The camera matrix cannot be null here: without one, the loop above put nothing into
        // worldBatches_. Both lists share this uniform, so the world list is drawn before the
        // overlay matrix replaces it.
        gl.UniformMatrix4fv(context.program.viewProjection, 1, GL_FALSE,
                            glm::value_ptr(*cameraViewProjection));
        SetBlendState(true);
        drawCalls += worldBatches_.Draw(context.stream);
    }
    if (overlayBatches_.batchCount() > 0) {
        // Pixel (0, 0) is the bottom left corner; in a width of 800, x = 400 maps to 0. The depth
        // range -1 to 1 contains the quads' z of 0.
        const Mat4 pixels = glm::ortho(0.0f, static_cast<float>(pixelWidth), 0.0f,
                                       static_cast<float>(pixelHeight), -1.0f, 1.0f);
        gl.UniformMatrix4fv(context.program.viewProjection, 1, GL_FALSE, glm::value_ptr(pixels));
        SetBlendState(false);
        drawCalls += overlayBatches_.Draw(context.stream);
    }
    return drawCalls;
}

void UiPass::AddCanvas(const CanvasLayout& layout, bool overlay, UiPassContext& context) {
    for (const UiElement& element : layout.elements) {
        const ScissorRect scissor = ScissorFor(element, layout, overlay);
        // The type test is what makes the static_casts in AddText and AddImage valid. Other kinds
        // of graphic add nothing.
        if (dynamic_cast<const Text*>(element.graphic)) {
            AddText(element, scissor, context);
        } else if (dynamic_cast<const Image*>(element.graphic)) {
            AddImage(element, scissor, context);
        }
    }
}

void UiPass::AddQuad(const UiRect& rect, Vec2 uvMin, Vec2 uvMax, const Color& color, GLuint texture,
                     const ScissorRect& scissor, float lodBias) {
    Vec3 corners[4];
    RectCorners(rect, corners);
    for (Vec3& corner : corners)
        corner = Vec3(target_.placement * Vec4(corner, 1.0f));
    target_.batches->AddQuad(corners, uvMin, uvMax, color, texture, scissor, lodBias);
}

ScissorRect UiPass::ScissorFor(const UiElement& element, const CanvasLayout& layout,
                               bool overlay) const {
    // Clipping of world-space scroll views is not supported; they draw unclipped.
    if (!element.clipped || !overlay) return {};
    // Scales the clip to pixels and rounds outward, so partly covered edge pixels stay. At scale
    // 1.5, x from 10.3 to 20.1 is 15.45 to 30.15, giving a start of 15 and a width of 16. An
    // inverted clip gets size 0, as glScissor rejects negative sizes.
    const Vec2 min = glm::floor(element.clip.min * layout.scaleFactor);
    const Vec2 max = glm::ceil(element.clip.max * layout.scaleFactor);
    return {true, static_cast<int>(min.x), static_cast<int>(min.y),
            static_cast<int>(std::max(0.0f, max.x - min.x)),
            static_cast<int>(std::max(0.0f, max.y - min.y))};
}

void UiPass::AddImage(const UiElement& element, const ScissorRect& scissor,
                      UiPassContext& context) {
    const auto& image = static_cast<const Image&>(*element.graphic);
    const Color color = image.drawColor();
    if (color.w <= 0.0f) return;
    const GLuint atlas = context.atlas.Id();
    if (!image.sprite || !image.sprite->texture) {
        // Both corners use one white point of the atlas, so the quad shows its plain colour and
        // can share a batch with glyphs.
        const Vec2 white = context.atlas.whiteUv();
        AddQuad(element.rect, white, white, color, atlas, scissor);
        return;
    }
    const Sprite& sprite = *image.sprite;
    if (const std::optional<AtlasArea> area = context.atlas.Image(*sprite.texture)) {
        const Vec2 size = area->uvMax - area->uvMin;
        // Sprite coordinates are fractions of its own texture and are mapped into the atlas area:
        // 0.5 in an area from 0.5 to 0.75 becomes 0.625.
        AddQuad(element.rect, area->uvMin + sprite.uvMin() * size,
                area->uvMin + sprite.uvMax() * size, color, atlas, scissor, area->lodBias);
        return;
    }
    AddQuad(element.rect, sprite.uvMin(), sprite.uvMax(), color,
            context.textures.Get(sprite.texture), scissor);
}

void UiPass::AddText(const UiElement& element, const ScissorRect& scissor, UiPassContext& context) {
    // A scale of zero or less is turned away here, as the size is divided by it below.
    if (!context.font || element.fontScale <= 0.0f) return;
    const auto& label = static_cast<const Text&>(*element.graphic);
    // The label is laid out at its own font size in the unscaled rectangle, then scaled with
    // the objects above it about the rectangle's corner.
    const float scale = element.fontScale;
    // At scale 2, a rectangle 200 wide is laid out as 100 wide, and a glyph edge 30 from the min
    // corner is then drawn 60 from it.
    const UiRect unscaled{element.rect.min, element.rect.min + element.rect.size() / scale};
    LayoutText(label, unscaled, glyphs_);
    const GLuint atlas = context.atlas.Id();
    for (const GlyphQuad& glyph : glyphs_) {
        // May rasterise the glyph into the atlas, which is why Draw asks for the atlas texture
        // only after this.
        const AtlasGlyph& entry = context.font->AtlasEntry(glyph.codepoint);
        if (!entry.visible || glyph.color.w <= 0.0f) continue;
        const UiRect rect{element.rect.min + (glyph.rect.min - element.rect.min) * scale,
                          element.rect.min + (glyph.rect.max - element.rect.min) * scale};
        AddQuad(rect, entry.uvMin, entry.uvMax, glyph.color, atlas, scissor);
    }
}

}  // namespace Engine
