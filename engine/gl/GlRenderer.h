// The GL ES 3 renderer: draws a world's renderers, light and shadows from its camera, then its
// interface canvases, into the currently bound framebuffer.
//
// Meshes with a sprite-shader material are drawn unlit (texture x colours).
//
// Order of a frame: shadow map (opaque meshes that cast), opaque meshes (both kept from the
// last frame while nothing in them changes: GlOpaqueCache.h), then everything alpha
// blended (sprites, line strips, transparent meshes) by sortingOrder; within one order, pieces
// that share a texture are drawn together (one draw call) and back to front among themselves,
// lit transparent meshes after them. Then world-space canvases, then overlay canvases by their
// sorting order.
//
// Draw calls do not grow with the number of objects: opaque meshes of one material and shadow
// flags are one call (instances of one mesh, or a world-space copy of several meshes that is
// rebuilt only when one of them changes or moves); unlit transparent meshes are batched with
// the sprites; consecutive blended pieces of one texture share a call across orders; the
// interface draws from one atlas of glyphs and images in one call per kind of canvas.
#pragma once

#include <memory>
#include <string>

namespace Engine {

class World;

struct RenderStats {
    int drawCalls = 0;
    // Program, texture, vertex array, framebuffer, viewport, capability, depth, blend and
    // scissor changes sent to the driver, and instance-attribute rebinds (GlState.h).
    int stateChanges = 0;
    double cpuMs = 0.0;  // time spent in RenderFrame on the calling thread
    int shadowCasters = 0;
    int opaqueMeshes = 0;
    int blendedItems = 0;  // sprites, strips and transparent meshes
    int uiElements = 0;
    // Whether the kept opaque picture (GlOpaqueCache.h) was drawn again this frame.
    bool opaqueRedrawn = false;
    // Programs this frame compiled from their sources, and loaded from the program cache (the
    // first frame also counts those Init made).
    int programsCompiled = 0;
    int programsLoaded = 0;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the programs and shared resources. Needs a current GL ES 3 context with its
    // functions loaded (GlContext.h); false with the reason in *error. Installs the interface
    // font for text layout while the renderer lives (without the font text is not drawn). With
    // `programCacheFile`, linked programs are kept in that file and loaded from it on later
    // runs (GlProgramCache.h).
    bool Init(std::string* error, const std::string& programCacheFile = {});

    // Draws one frame at this pixel size. world.screen should have the same size, since the
    // camera's aspect and the canvases' layout read it.
    void RenderFrame(World& world, int pixelWidth, int pixelHeight);

    // Frees now the GPU copies of textures and meshes that are gone and of merged meshes not
    // drawn in the last frame, which frames otherwise do every few hundred frames. Returns the
    // number of copies kept.
    size_t ReleaseUnused();

    // Counts of the last frame.
    const RenderStats& stats() const;
    int drawCalls() const { return stats().drawCalls; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
