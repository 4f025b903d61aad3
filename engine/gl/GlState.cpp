/*
 * A setter here compares its arguments with the values last sent, returns early when they match,
 * and otherwise calls the driver, stores them and adds one to the change count. The comparison
 * only holds while the stored values mirror the context, so state changed elsewhere needs
 * Forget(), and a deleted texture or vertex array must be reported through its Deleted method.
 */
#include "engine/gl/GlState.h"

namespace Engine {

GlState glState;

// Only the memory is reset, with no driver call. The -1 values equal neither on (1) nor off (0),
// and 0 is not a GL depth function, so the next request for these differs and is sent.
void GlState::Forget() {
    program_ = vertexArray_ = framebuffer_ = UNKNOWN;
    activeUnit_ = -1;
    textures_.fill(UNKNOWN);
    viewportKnown_ = scissorKnown_ = false;
    capabilities_.fill(-1);
    depthMask_ = -1;
    depthFunc_ = 0;
    blend_.fill(0);
}

void GlState::UseProgram(GLuint program) {
    if (program == program_) return;
    gl.UseProgram(program);
    program_ = program;
    ++changes_;
}

void GlState::BindTexture(GLint unit, GLuint texture) {
    // A unit outside 0 to UNITS - 1 has no slot in textures_, so its bind is sent each time. An
    // early return also leaves the active unit as it was: code that edits a texture through `gl`
    // afterwards cannot assume `unit` is active.
    const bool tracked = unit >= 0 && unit < UNITS;
    if (tracked && textures_[static_cast<size_t>(unit)] == texture) return;
    if (unit != activeUnit_) {
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        activeUnit_ = unit;
    }
    gl.BindTexture(GL_TEXTURE_2D, texture);
    if (tracked) textures_[static_cast<size_t>(unit)] = texture;
    ++changes_;
}

void GlState::BindVertexArray(GLuint vertexArray) {
    if (vertexArray == vertexArray_) return;
    gl.BindVertexArray(vertexArray);
    vertexArray_ = vertexArray;
    ++changes_;
}

void GlState::BindFramebuffer(GLuint framebuffer) {
    if (framebuffer == framebuffer_) return;
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    framebuffer_ = framebuffer;
    ++changes_;
}

namespace {

// Whether `box` differs from the cached one; caches it.
bool BoxChanged(std::array<GLint, 4>& cached, bool& known, const std::array<GLint, 4>& box) {
    // Any four numbers may be a real box, even all zeros, so a separate flag marks the unknown
    // state.
    if (known && box == cached) return false;
    cached = box;
    known = true;
    return true;
}

}  // namespace

void GlState::Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!BoxChanged(viewport_, viewportKnown_, {x, y, width, height})) return;
    gl.Viewport(x, y, width, height);
    ++changes_;
}

int GlState::CapabilityIndex(GLenum capability) {
    switch (capability) {
        case GL_DEPTH_TEST:
            return 0;
        case GL_BLEND:
            return 1;
        case GL_SCISSOR_TEST:
            return 2;
        default:
            return 3;  // GL_POLYGON_OFFSET_FILL
    }
}

void GlState::Set(GLenum capability, bool on) {
    int& known = capabilities_[static_cast<size_t>(CapabilityIndex(capability))];
    if (known == (on ? 1 : 0)) return;
    if (on) {
        gl.Enable(capability);
    } else {
        gl.Disable(capability);
    }
    known = on ? 1 : 0;
    ++changes_;
}

void GlState::DepthMask(bool write) {
    if (depthMask_ == (write ? 1 : 0)) return;
    gl.DepthMask(write ? GL_TRUE : GL_FALSE);
    depthMask_ = write ? 1 : 0;
    ++changes_;
}

void GlState::DepthFunc(GLenum func) {
    if (func == depthFunc_) return;
    gl.DepthFunc(func);
    depthFunc_ = func;
    ++changes_;
}

void GlState::BlendFuncSeparate(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha) {
    const std::array<GLenum, 4> funcs{srcRgb, dstRgb, srcAlpha, dstAlpha};
    if (funcs == blend_) return;
    gl.BlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
    blend_ = funcs;
    ++changes_;
}

void GlState::Scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!BoxChanged(scissor_, scissorKnown_, {x, y, width, height})) return;
    gl.Scissor(x, y, width, height);
    ++changes_;
}

void GlState::Deleted(GLuint texture) {
    // GL may give a deleted name to a new texture; a unit still remembering it would skip the bind
    // that the new texture needs.
    for (GLuint& bound : textures_) {
        if (bound == texture) bound = UNKNOWN;
    }
}

void GlState::DeletedVertexArray(GLuint vertexArray) {
    if (vertexArray_ == vertexArray) vertexArray_ = UNKNOWN;
}

}  // namespace Engine
