/*
 * Opens a WebGL 2 context on a canvas and fills the engine's GL function table through
 * Emscripten's address lookup. The functions are loaded only once the context is current, and a
 * failure at any step returns null with no context left behind.
 */
#include "engine/gl/WebGlContext.h"

#include "engine/gl/GlApi.h"

namespace Engine {

bool LoadGlFunctions(std::string* error) {
    return LoadGlFunctionsFrom(emscripten_webgl_get_proc_address, error);
}

std::unique_ptr<WebGlContext> WebGlContext::Create(const char* canvasSelector, std::string* error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;  // the page behind never shows through the game
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(canvasSelector, &attributes);
    // Emscripten returns zero or a negative error code on failure, and the message carries that
    // number.
    if (context <= 0) {
        if (error)
            *error = "the browser gives no WebGL 2 context (error " +
                     std::to_string(static_cast<long>(context)) + ")";
        return nullptr;
    }
    // Owned from here on, so both early returns below destroy the context.
    std::unique_ptr<WebGlContext> owner(new WebGlContext(context));
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        if (error) *error = "cannot use the WebGL 2 context";
        return nullptr;
    }
    if (!LoadGlFunctions(error)) return nullptr;
    return owner;
}

WebGlContext::~WebGlContext() {
    emscripten_webgl_destroy_context(context_);
}

}  // namespace Engine
