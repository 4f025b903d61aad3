/*
 * Keeps a colour and a depth texture behind one framebuffer so that a drawn picture can be reused.
 * Target hands out the framebuffer and marks its picture stale, the caller draws into it, and Keep
 * stamps it with a signature that Holds compares later. CopyOut then draws the colour texture into
 * whichever framebuffer is bound.
 */
#include "engine/gl/GlOpaqueCache.h"

#include "engine/gl/GlShaders.h"
#include "engine/gl/GlState.h"

namespace Engine {
namespace {

GLuint MakeTexture(GLint unit, GLint format, GLenum pixelFormat, GLenum type, int width,
                   int height) {
    GLuint id = 0;
    gl.GenTextures(1, &id);
    glState.BindTexture(unit, id);
    gl.TexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, pixelFormat, type, nullptr);
    // There are no mipmaps, and GL's default minifying filter would need them; nearest also suits
    // a depth texture, which ES 3.0 cannot filter linearly without comparison.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

}  // namespace

OpaqueCache::~OpaqueCache() {
    Free();
    if (vertexArray_) {
        glState.DeletedVertexArray(vertexArray_);
        gl.DeleteVertexArrays(1, &vertexArray_);
    }
}

void OpaqueCache::Free() {
    if (framebuffer_) gl.DeleteFramebuffers(1, &framebuffer_);
    for (GLuint* texture : {&color_, &depth_}) {
        if (!*texture) continue;
        // GL may hand out the same id again, so the state tracker must forget it.
        glState.Deleted(*texture);
        gl.DeleteTextures(1, texture);
        *texture = 0;
    }
    framebuffer_ = 0;
    width_ = height_ = 0;
}

GLuint OpaqueCache::Target(int width, int height) {
    // Stale even when the size matches, because the caller is about to draw over the picture.
    valid_ = false;
    if (framebuffer_ && width == width_ && height == height_) return framebuffer_;
    Free();
    color_ = MakeTexture(UNIT_MAIN, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height);
    depth_ = MakeTexture(UNIT_MAIN, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                         width, height);
    gl.GenFramebuffers(1, &framebuffer_);
    glState.BindFramebuffer(framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    width_ = width;
    height_ = height;
    return framebuffer_;
}

void OpaqueCache::Keep(uint64_t signature) {
    signature_ = signature;
    valid_ = true;
}

int OpaqueCache::CopyOut(GLuint copyProgram) {
    if (!vertexArray_) gl.GenVertexArrays(1, &vertexArray_);
    glState.UseProgram(copyProgram);
    glState.BindTexture(UNIT_MAIN, color_);
    glState.BindVertexArray(vertexArray_);
    glState.Set(GL_BLEND, false);
    // With the depth test off GL writes no depth either, so the target's depth stays as it was.
    glState.Set(GL_DEPTH_TEST, false);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    return 1;
}

}  // namespace Engine
