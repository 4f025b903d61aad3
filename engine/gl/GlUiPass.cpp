#include "engine/gl/GlUiPass.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/GlState.h"

namespace Engine {
namespace {

void RectCorners(const UiRect& r, Vec3 (&out)[4]) {
    out[0] = {r.min.x, r.min.y, 0.0f};
    out[1] = {r.max.x, r.min.y, 0.0f};
    out[2] = {r.max.x, r.max.y, 0.0f};
    out[3] = {r.min.x, r.max.y, 0.0f};
}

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
    int drawCalls = 0;
    elements = 0;
    glState.UseProgram(context.program.id);
    const Mat4 pixels = glm::ortho(0.0f, static_cast<float>(pixelWidth), 0.0f,
                                   static_cast<float>(pixelHeight), -1.0f, 1.0f);
    for (size_t i = 0; i < layout_.count(); ++i) {
        const CanvasLayout& canvas = layout_.canvases()[i];
        const bool overlay = canvas.canvas->renderMode == RenderMode::ScreenSpaceOverlay;
        if (!overlay && !cameraViewProjection) continue;
        batches_.Clear();
        AddCanvas(canvas, overlay, context);
        if (batches_.batchCount() == 0) continue;
        const Mat4 matrix =
            overlay
                ? pixels * glm::scale(Mat4(1.0f), Vec3(canvas.scaleFactor, canvas.scaleFactor, 1))
                : *cameraViewProjection * canvas.canvas->transform().LocalToWorldMatrix();
        gl.UniformMatrix4fv(context.program.viewProjection, 1, GL_FALSE, glm::value_ptr(matrix));
        SetBlendState(!overlay);
        if (context.font) context.font->AtlasTexture();  // uploads glyphs added by this canvas
        drawCalls += batches_.Draw(context.stream);
        elements += static_cast<int>(canvas.elements.size());
    }
    return drawCalls;
}

void UiPass::AddCanvas(const CanvasLayout& layout, bool overlay, UiPassContext& context) {
    for (const UiElement& element : layout.elements) {
        const ScissorRect scissor = ScissorFor(element, layout, overlay);
        if (dynamic_cast<const Text*>(element.graphic)) {
            AddText(element, scissor, context);
        } else if (dynamic_cast<const Image*>(element.graphic)) {
            AddImage(element, scissor, context);
        }
    }
}

ScissorRect UiPass::ScissorFor(const UiElement& element, const CanvasLayout& layout,
                               bool overlay) const {
    // Clipping of world-space scroll views is not supported; they draw unclipped.
    if (!element.clipped || !overlay) return {};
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
    Vec3 corners[4];
    RectCorners(element.rect, corners);
    if (image.sprite) {
        batches_.AddQuad(corners, image.sprite->uvMin(), image.sprite->uvMax(), color,
                         context.textures.Get(image.sprite->texture), scissor);
    } else {
        batches_.AddQuad(corners, Vec2(0.0f), Vec2(1.0f), color, context.textures.white(), scissor);
    }
}

void UiPass::AddText(const UiElement& element, const ScissorRect& scissor, UiPassContext& context) {
    if (!context.font || element.fontScale <= 0.0f) return;
    const auto& label = static_cast<const Text&>(*element.graphic);
    // The label is laid out at its own font size in the unscaled rectangle, then scaled with
    // the objects above it about the rectangle's corner.
    const float scale = element.fontScale;
    const UiRect unscaled{element.rect.min, element.rect.min + element.rect.size() / scale};
    LayoutText(label, unscaled, glyphs_);
    const GLuint atlas = context.font->AtlasTexture();
    for (const GlyphQuad& glyph : glyphs_) {
        const AtlasGlyph& entry = context.font->AtlasEntry(glyph.codepoint);
        if (!entry.visible || glyph.color.w <= 0.0f) continue;
        const UiRect rect{element.rect.min + (glyph.rect.min - element.rect.min) * scale,
                          element.rect.min + (glyph.rect.max - element.rect.min) * scale};
        Vec3 corners[4];
        RectCorners(rect, corners);
        batches_.AddQuad(corners, entry.uvMin, entry.uvMax, glyph.color, atlas, scissor);
    }
}

}  // namespace Engine
