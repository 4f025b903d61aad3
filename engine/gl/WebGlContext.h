// The WebGL 2 context of the page's canvas (GL ES 3.0 in the browser), with the engine's GL
// functions loaded from it. The browser build's counterpart of GlContext.h.
#pragma once

#include <emscripten/html5_webgl.h>

#include <memory>
#include <string>

namespace Engine {

class WebGlContext {
public:
    // A context on the canvas named by the CSS selector ("#canvas"), current from now on; null
    // with the reason in *error when the browser gives no WebGL 2.
    static std::unique_ptr<WebGlContext> Create(const char* canvasSelector, std::string* error);
    ~WebGlContext();
    WebGlContext(const WebGlContext&) = delete;
    WebGlContext& operator=(const WebGlContext&) = delete;

private:
    explicit WebGlContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) : context_(context) {}
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_;
};

}  // namespace Engine
