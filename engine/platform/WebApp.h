// The browser application shell, the counterpart of SdlApp: the page's canvas with its WebGL 2
// context at the screen's pixel density, input from the mouse, touch and keys through
// emscripten's html5 callbacks, the page's life cycle (a hidden tab pauses the game, and the
// window's focus is reported as the desktop's), and the
// frame loop on the browser's animation frames (input, then World::Step, then render).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace Engine {

class World;
class GlRenderer;

class WebApp {
public:
    WebApp();
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Takes the canvas named by the CSS selector, its GL context and the renderer, and starts
    // listening to input; false with the reason in *error.
    bool Open(const char* canvasSelector, std::string* error);

    // Hands the frame loop to the browser and returns: from then on each animation frame
    // delivers the input that arrived since the last one, steps `world` and draws it, then calls
    // `afterFrame`. The app and the world must live as long as the page.
    void Run(World& world, std::function<void()> afterFrame = {});
    // Called before each frame with the frame's step; returns the game step the world gets
    // (zero holds game time still while frames go on). Empty: the step itself.
    void SetGameStep(std::function<float(float)> gameStep);

    // Sets the canvas's drawing buffer to its CSS size at the screen's pixel density, and
    // world.screen to it.
    void UpdateScreenSize(World& world);
    // The canvas's size in CSS pixels and in drawing-buffer pixels.
    Vec2 cssSize() const;
    Vec2 drawableSize() const;
    bool paused() const;
    GlRenderer& renderer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
