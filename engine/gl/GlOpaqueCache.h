// The colours of a frame's opaque part (the cleared background, the lit meshes with their
// shadows) kept in a texture, and copied into the frame by one full-screen draw while nothing
// it shows has changed; the renderer then lays down the meshes' depth alone, which costs
// little. A board's walls, ground and light stay put for most frames, so most frames skip the
// shadow map and the lit shading, which cost the most.
#pragma once

#include "engine/gl/GlApi.h"

namespace Engine {

class OpaqueCache {
public:
    OpaqueCache() = default;
    OpaqueCache(const OpaqueCache&) = delete;
    OpaqueCache& operator=(const OpaqueCache&) = delete;
    ~OpaqueCache();

    // Whether the kept picture shows what `signature` describes at this size.
    bool Holds(uint64_t signature, int width, int height) const {
        return valid_ && signature == signature_ && width == width_ && height == height_;
    }
    // The framebuffer the opaque part is drawn into, made or resized for this size; what it
    // held is forgotten until Keep().
    GLuint Target(int width, int height);
    // The opaque part was drawn into Target() for `signature`.
    void Keep(uint64_t signature);
    // Draws the kept colours into the bound framebuffer (depth untouched) with the copy program
    // (CopyProgram); returns the draw calls.
    int CopyOut(GLuint copyProgram);

private:
    void Free();

    GLuint vertexArray_ = 0;  // empty: the full-screen triangle comes from the vertex ids
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    uint64_t signature_ = 0;
    bool valid_ = false;
};

}  // namespace Engine
