// The pipeline state the renderer sets (program, textures, vertex array, framebuffer, viewport,
// capabilities, depth and blend functions, scissor box), remembered so that only real changes
// reach the driver, and counted. Every renderer file sets this state through `glState`, never
// through `gl` directly; Forget() at the start of a frame drops what anything else may have
// changed since (another context, a read-back, the window's swap).
#pragma once

#include <array>

#include "engine/gl/GlApi.h"

namespace Engine {

class GlState {
public:
    // The next call of every kind goes through to the driver.
    void Forget();
    // Changes sent to the driver since the last ResetCount().
    int changes() const { return changes_; }
    void ResetCount() { changes_ = 0; }

    void UseProgram(GLuint program);
    void BindTexture(GLint unit, GLuint texture);
    void BindVertexArray(GLuint vertexArray);
    void BindFramebuffer(GLuint framebuffer);
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    // GL_DEPTH_TEST, GL_BLEND, GL_SCISSOR_TEST or GL_POLYGON_OFFSET_FILL.
    void Set(GLenum capability, bool on);
    void DepthMask(bool write);
    void DepthFunc(GLenum func);
    void BlendFuncSeparate(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha);
    void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    // A change made through `gl` that the cache cannot see (vertex attribute pointers).
    void Count() { ++changes_; }

    // Deleted objects: their names may be handed out again.
    void Deleted(GLuint texture);
    void DeletedVertexArray(GLuint vertexArray);

private:
    static constexpr int UNITS = 4;
    static constexpr int CAPABILITIES = 4;
    static constexpr GLuint UNKNOWN = ~0u;
    static int CapabilityIndex(GLenum capability);

    int changes_ = 0;
    GLuint program_ = UNKNOWN;
    GLint activeUnit_ = -1;
    std::array<GLuint, UNITS> textures_{};
    GLuint vertexArray_ = UNKNOWN;
    GLuint framebuffer_ = UNKNOWN;
    std::array<GLint, 4> viewport_{};
    bool viewportKnown_ = false;
    std::array<int, CAPABILITIES> capabilities_{};  // -1 unknown, 0 off, 1 on
    int depthMask_ = -1;
    GLenum depthFunc_ = 0;
    std::array<GLenum, 4> blend_{};
    std::array<GLint, 4> scissor_{};
    bool scissorKnown_ = false;
};

// The state of the current context (one GL context at a time is assumed, as for `gl`).
extern GlState glState;

}  // namespace Engine
