// The opaque part of a frame (the cleared background, the lit meshes with their shadows) kept
// in a colour and a depth texture, and copied into the frame by one full-screen draw while
// nothing it shows has changed. A board's walls, ground and light stay put for most frames, so
// most frames skip the shadow map and the lit meshes, which cost the most to shade.
#pragma once

#include <string>

#include "engine/gl/GlApi.h"

namespace Engine {

class OpaqueCache {
public:
    OpaqueCache() = default;
    OpaqueCache(const OpaqueCache&) = delete;
    OpaqueCache& operator=(const OpaqueCache&) = delete;
    ~OpaqueCache();

    // Builds the copy program; false with the reason in *error.
    bool Init(std::string* error);
    // Whether the kept picture shows what `signature` describes at this size.
    bool Holds(uint64_t signature, int width, int height) const {
        return valid_ && signature == signature_ && width == width_ && height == height_;
    }
    // The framebuffer the opaque part is drawn into, made or resized for this size; what it
    // held is forgotten until Keep().
    GLuint Target(int width, int height);
    // The opaque part was drawn into Target() for `signature`.
    void Keep(uint64_t signature);
    // Draws the kept colour and depth into the bound framebuffer; returns the draw calls.
    int CopyOut();

private:
    void Free();

    GLuint program_ = 0;
    GLuint vertexArray_ = 0;  // empty: the full-screen triangle comes from the vertex ids
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    uint64_t signature_ = 0;
    bool valid_ = false;
};

}  // namespace Engine
