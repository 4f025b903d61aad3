/*
 * Draws one frame of a world into an offscreen context, reads the pixels back and passes them to
 * WritePng; a failure before that point returns false without writing to the path.
 */
#include "engine/gl/Screenshot.h"

#include <vector>

#include "engine/core/World.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"

namespace Engine {

bool WriteScreenshot(World& world, const std::string& pngPath, int width, int height,
                     std::string* error) {
    if (width < 1 || height < 1) {
        if (error) *error = pngPath + ": the screenshot size must be positive";
        return false;
    }
    std::string reason;
    auto context = OffscreenGl::Create(width, height, &reason);
    if (!context) {
        if (error) *error = pngPath + ": cannot render the screenshot: " + reason;
        return false;
    }
    std::vector<uint8_t> pixels;
    {
        // This block ends the renderer's life while its context still exists, and before the PNG
        // is written.
        GlRenderer renderer;
        if (!renderer.Init(&reason)) {
            if (error) *error = pngPath + ": cannot render the screenshot: " + reason;
            return false;
        }
        // The caller's own size is put back after the frame, so the world carries on unchanged.
        const ScreenSize saved = world.screen;
        world.screen = {width, height};
        context->Bind();
        renderer.RenderFrame(world, width, height);
        world.screen = saved;
        context->ReadPixels(pixels);
    }
    return WritePng(pngPath, width, height, pixels, error);
}

}  // namespace Engine
