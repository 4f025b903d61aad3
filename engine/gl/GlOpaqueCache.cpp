#include "engine/gl/GlOpaqueCache.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/gl/GlShaders.h"
#include "engine/gl/GlState.h"

namespace Engine {
namespace {

// One triangle that covers the screen: vertex ids 0, 1, 2 at (-1, -1), (3, -1), (-1, 3).
const char* const COPY_VERTEX = R"(#version 300 es
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Pixel for pixel.
const char* const COPY_FRAGMENT = R"(#version 300 es
precision mediump float;
uniform sampler2D uColor;
out vec4 fragColor;
void main() { fragColor = texelFetch(uColor, ivec2(gl_FragCoord.xy), 0); }
)";

GLuint MakeTexture(GLint unit, GLint format, GLenum pixelFormat, GLenum type, int width,
                   int height) {
    GLuint id = 0;
    gl.GenTextures(1, &id);
    glState.BindTexture(unit, id);
    gl.TexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, pixelFormat, type, nullptr);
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
    if (program_) gl.DeleteProgram(program_);
}

void OpaqueCache::BuildProgram() {
    programTried_ = true;
    std::string error;
    program_ = LinkProgram(COPY_VERTEX, COPY_FRAGMENT, "opaque copy", &error);
    if (!program_) {
        Log::Error("The opaque part of the frame is not shown: " + error);
        return;
    }
    glState.UseProgram(program_);
    gl.Uniform1i(gl.GetUniformLocation(program_, "uColor"), UNIT_MAIN);
    gl.GenVertexArrays(1, &vertexArray_);
}

void OpaqueCache::Free() {
    if (framebuffer_) gl.DeleteFramebuffers(1, &framebuffer_);
    for (GLuint* texture : {&color_, &depth_}) {
        if (!*texture) continue;
        glState.Deleted(*texture);
        gl.DeleteTextures(1, texture);
        *texture = 0;
    }
    framebuffer_ = 0;
    width_ = height_ = 0;
}

GLuint OpaqueCache::Target(int width, int height) {
    valid_ = false;
    if (!programTried_) BuildProgram();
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

int OpaqueCache::CopyOut() {
    glState.UseProgram(program_);
    glState.BindTexture(UNIT_MAIN, color_);
    glState.BindVertexArray(vertexArray_);
    glState.Set(GL_BLEND, false);
    glState.Set(GL_DEPTH_TEST, false);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    return 1;
}

}  // namespace Engine
