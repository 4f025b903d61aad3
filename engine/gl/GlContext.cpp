/*
 * Opens OpenGL ES 3 contexts through SDL and turns rendered pixels into PNG files. The order is
 * fixed: video starts, attributes are requested, the window is made, then its context, then the GL
 * functions are loaded, and only then can framebuffers be created. OffscreenGl goes through all of
 * these steps and undoes them in reverse.
 */
#include "engine/gl/GlContext.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Files.h"

namespace Engine {

bool LoadGlFunctions(std::string* error) {
    return LoadGlFunctionsFrom(SDL_GL_GetProcAddress, error);
}

void RequestGlContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool StartSdlVideo(const char* preferredDriver, std::string* error) {
    // When video already runs, neither the preferred driver nor the attributes below are applied,
    // which is why OffscreenGl::Create requests the attributes again.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (preferredDriver && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, preferredDriver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video cannot start: ") + SDL_GetError();
        return false;
    }
    // The attributes decide which GL library is loaded; the reference of our own keeps it
    // loaded when the last window goes.
    RequestGlContextAttributes();
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

std::unique_ptr<GlContext> GlContext::Create(SDL_Window* window, std::string* error) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        if (error) *error = std::string("no OpenGL ES 3 context: ") + SDL_GetError();
        return nullptr;
    }
    // The owner takes the context before anything else can fail, so the early returns below delete
    // it.
    std::unique_ptr<GlContext> owner(new GlContext(context));
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        if (error) *error = std::string("cannot use the OpenGL ES context: ") + SDL_GetError();
        return nullptr;
    }
    // Loaded after the context is current, because on some platforms the function lookup depends
    // on the current context.
    if (!LoadGlFunctions(error)) return nullptr;
    return owner;
}

GlContext::~GlContext() {
    SDL_GL_DeleteContext(context_);
}

void GlContext::MakeCurrent(SDL_Window* window) const {
    SDL_GL_MakeCurrent(window, context_);
}

std::unique_ptr<OffscreenGl> OffscreenGl::Create(int width, int height, std::string* error) {
    // The object exists before its resources, so each early return runs the destructor, which
    // frees just what was made so far. In this function the name `gl` means this pointer and hides
    // the function table.
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
    if (!StartSdlVideo("offscreen", error)) return nullptr;
    RequestGlContextAttributes();
    // The window's 16x16 size does not matter: drawing goes to the framebuffer made below, which
    // has the requested size.
    gl->window_ =
        SDL_CreateWindow("offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!gl->window_) {
        if (error) *error = std::string("no window for an OpenGL ES context: ") + SDL_GetError();
        return nullptr;
    }
    gl->context_ = GlContext::Create(gl->window_, error);
    if (!gl->context_) return nullptr;
    // Sizes below 1 become 1, since attachments without any pixels leave a framebuffer incomplete.
    gl->width_ = std::max(1, width);
    gl->height_ = std::max(1, height);
    if (!gl->CreateFramebuffer(error)) return nullptr;
    return gl;
}

bool OffscreenGl::CreateFramebuffer(std::string* error) {
    gl.GenRenderbuffers(1, &color_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, color_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    gl.GenRenderbuffers(1, &depth_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Depth and stencil share one packed buffer, hence the single combined attachment below.
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    gl.GenFramebuffers(1, &framebuffer_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               depth_);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the offscreen framebuffer is incomplete";
        return false;
    }
    return true;
}

// The GL objects need their context current to be deleted, and the context goes before the window
// it was made for.
OffscreenGl::~OffscreenGl() {
    if (context_) {
        context_->MakeCurrent(window_);
        if (framebuffer_) gl.DeleteFramebuffers(1, &framebuffer_);
        if (color_) gl.DeleteRenderbuffers(1, &color_);
        if (depth_) gl.DeleteRenderbuffers(1, &depth_);
        context_.reset();
    }
    if (window_) SDL_DestroyWindow(window_);
}

void OffscreenGl::Bind() {
    context_->MakeCurrent(window_);
    if (framebuffer_) gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void OffscreenGl::ReadPixels(std::vector<uint8_t>& rgba) {
    Bind();
    ReadFramebufferTopDown(width_, height_, rgba);
}

void ReadFramebufferTopDown(int width, int height, std::vector<uint8_t>& rgba) {
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    // Rows must be packed without gaps for the swap below. With an alignment of 8, a row of 3
    // pixels (12 bytes) would take up 16.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Swaps rows in pairs from the outside in: of 5 rows, 0 trades with 4 and 1 with 3, while row
    // 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = rgba.data() + row * static_cast<size_t>(y);
        uint8_t* bottom = rgba.data() + row * static_cast<size_t>(height - 1 - y);
        std::swap_ranges(top, top + row, bottom);
    }
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    // The encoder gets a bare pointer and reads width * height * 4 bytes from it, so a short
    // buffer has to be refused first.
    if (rgba.size() < static_cast<size_t>(width) * height * 4) {
        if (error)
            *error = path + ": not enough pixels for a " + std::to_string(width) + "x" +
                     std::to_string(height) + " image";
        return false;
    }
    // Encoded in memory and written with every byte checked: stb's own file writer does not
    // report a full disk.
    std::string png;
    // The encoder may hand over its output in several pieces, so each one is appended. The lambda
    // captures nothing because it must convert to a plain C callback; the string travels as the
    // context pointer.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
    };
    std::string problem;
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        problem = "cannot be encoded";
    } else if (WriteWholeFile(path, png, &problem)) {
        return true;
    }
    // `problem` finishes this sentence, whether the encoder or the file write filled it in.
    if (error) *error = path + ": cannot write the PNG file: it " + problem;
    return false;
}

}  // namespace Engine
