// The floor of a windowed run: the game's window and GL ES context, cleared frames presented
// (one by default), then exit. The game harness compares the game's cold start and peak memory
// with this program's.
//   floor_window [WIDTH HEIGHT [FRAMES]]
#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "engine/gl/GlApi.h"
#include "engine/gl/GlContext.h"

int main(int argc, char** argv) {
    int width = 540, height = 960, frames = 1;
    if (argc >= 3) {
        width = std::stoi(argv[1]);
        height = std::stoi(argv[2]);
    }
    if (argc >= 4) frames = std::max(1, std::stoi(argv[3]));
    std::string error;
    if (!Engine::StartSdlVideo(nullptr, &error)) {
        std::cerr << "floor_window: " << error << "\n";
        return 1;
    }
    Engine::RequestGlContextAttributes();
    SDL_Window* window =
        SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "floor_window: " << SDL_GetError() << "\n";
        return 1;
    }
    auto context = Engine::GlContext::Create(window, &error);
    if (!context) {
        std::cerr << "floor_window: " << error << "\n";
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    Engine::gl.ClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    for (int i = 0; i < frames; ++i) {
        Engine::gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    context.reset();
    SDL_DestroyWindow(window);
    return 0;
}
