// The SDL2 application shell: a GL ES 3 window, input from the mouse, touch and keys, the app's
// life cycle, and the frame loop (input, then World::Step, then render and present).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Input.h"  // WindowToScreenPoint
#include "engine/core/Math.h"

namespace Engine {

class World;
class GlRenderer;

struct WindowSettings {
    std::string title;
    int width = 540;  // in window units; a high-DPI screen draws at more pixels
    int height = 960;
    bool vsync = true;
    int maxFrames = 0;  // the loop stops after this many frames; 0: until the window closes
    // Called before each frame with the frame's step; returns the game step the world gets
    // (zero holds game time still while frames go on). Empty: the step itself.
    std::function<float(float)> gameStep;
    // Called once, right after the first frame is presented: work that the first picture does
    // not need (opening the sound device) waits until the player sees something.
    std::function<void()> firstFramePresented;
    // The renderer's program cache (GlRenderer::Init); empty for none.
    std::string programCacheFile;
};

class SdlApp {
public:
    SdlApp();
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Creates the window, its GL context and the renderer; false with the reason in *error.
    bool Open(const WindowSettings& settings, std::string* error);

    // Runs frames until the window is closed (or maxFrames). `afterRender` runs after each
    // frame is drawn and before it is shown, with the drawable size. Returns the frames run.
    int Run(World& world, const std::function<void(int, int)>& afterRender = {});

    // Starts a frame's input and delivers the pending SDL events to the world's input and to
    // the life cycle; false once the app was asked to quit.
    bool PollEvents(World& world);
    // Sets world.screen to the drawable size.
    void UpdateScreenSize(World& world) const;
    bool paused() const;
    GlRenderer& renderer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
