// GL ES 3.0 contexts through SDL: one for a window, and one off screen that renders into its own
// framebuffer (for tests, tools and screenshots).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/gl/GlApi.h"

struct SDL_Window;

namespace Engine {

// Asks SDL for an OpenGL ES 3.0 context with depth and stencil; call before creating a window.
void RequestGlContextAttributes();

// Starts SDL video once per process (with `preferredDriver` unless SDL_VIDEODRIVER is set) and
// loads the GL library for good: it stays loaded until the process ends, since unloading the
// driver is slow to undo and leaves its memory unreachable. False with the reason in *error.
bool StartSdlVideo(const char* preferredDriver, std::string* error);

// A context for a window, current on the calling thread, with its functions loaded.
class GlContext {
public:
    // Null with the reason in *error when the driver cannot give an ES 3 context.
    static std::unique_ptr<GlContext> Create(SDL_Window* window, std::string* error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes this context current on `window` again (after another context was used).
    void MakeCurrent(SDL_Window* window) const;

private:
    explicit GlContext(void* context) : context_(context) {}
    void* context_;
};

// A hidden window's context with a framebuffer of its own. Uses SDL's "offscreen" video driver
// unless SDL_VIDEODRIVER names another one or video is already running.
class OffscreenGl {
public:
    static std::unique_ptr<OffscreenGl> Create(int width, int height, std::string* error);
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Makes the context current and binds the framebuffer for drawing and reading.
    void Bind();
    // The framebuffer's pixels as RGBA, top row first.
    void ReadPixels(std::vector<uint8_t>& rgba);

private:
    OffscreenGl() = default;
    bool CreateFramebuffer(std::string* error);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<GlContext> context_;
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

// Reads the bound framebuffer as RGBA rows, top row first (GL's rows run bottom up).
void ReadFramebufferTopDown(int width, int height, std::vector<uint8_t>& rgba);
// Writes RGBA rows (top row first) as a PNG file; false with the reason in *error.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);

}  // namespace Engine
