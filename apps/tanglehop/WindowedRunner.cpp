#include "apps/tanglehop/WindowedRunner.h"

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/tanglehop/GameSetup.h"
#include "apps/tanglehop/NetworkAdPause.h"
#include "engine/core/World.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/Audio.h"
#include "engine/platform/SdlApp.h"
#include "engine/platform/SdlAudio.h"

namespace TangleHop {
namespace {

// Draws the world once more into the back buffer and saves it: the frame the loop ended on.
bool SaveLastFrame(Engine::SdlApp& app, Engine::World& world, const std::string& path,
                   std::string* error) {
    std::vector<uint8_t> rgba;
    // After a swap the back buffer's contents are undefined, so the frame must be drawn again
    // before it is read.
    app.renderer().RenderFrame(world, world.screen.width, world.screen.height);
    Engine::ReadFramebufferTopDown(world.screen.width, world.screen.height, rgba);
    return Engine::WritePng(path, world.screen.width, world.screen.height, rgba, error);
}

}  // namespace

int RunWindowed(const AppOptions& options, std::ostream& errors) {
    if (!options.dataDir.empty() && !std::filesystem::is_directory(options.dataDir)) {
        errors << options.dataDir << ": the data directory does not exist\n";
        return 1;
    }
    if (const auto sceneError = MissingSceneError(options)) {
        errors << "tanglehop: " << *sceneError << "\n";
        return 2;
    }
    RegisterAllComponents();
    Engine::SdlApp app;
    Engine::WindowSettings settings;
    settings.title = "Tangle Hop";
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.maxFrames = options.frames.value_or(0);
    settings.programCacheFile = UserProgramCacheFile();
    std::unique_ptr<NetworkAdPause> adPause;
    // Captured by reference, since the ad pause is made only after the window opens; until then,
    // and after its reset, steps pass through unchanged.
    settings.gameStep = [&adPause](float step) { return adPause ? adPause->GameStep(step) : step; };
    settings.firstFramePresented = [] {
        Engine::Audio::SetBackend(std::make_unique<Engine::SdlAudioBackend>());
    };
    std::string error;
    if (!app.Open(settings, &error)) {
        errors << "tanglehop: the window cannot start: " << error << "\n";
        return 1;
    }
    int status = 0;
    {
        // The inner scope ends the world while the window and its renderer still exist.
        Engine::World world;
        // Effects vary from run to run unless a seed is asked for.
        world.random.Seed(options.seed ? *options.seed : SDL_GetPerformanceCounter());
        app.UpdateScreenSize(world);
        ConfigureWorld(world, options.dataDir, options.prefsFile);
        const SdkStandIns sdks = InstallSdkStandIns(world, false, WallClockTimer());
        adPause = std::make_unique<NetworkAdPause>(sdks.adNetwork);
        if (!world.LoadSceneNow(options.firstScene)) {
            errors << "tanglehop: the first scene '" << options.firstScene
                   << "' could not be loaded\n";
            status = 1;
        } else {
            app.Run(world);
            if (!options.screenshotFile.empty() &&
                !SaveLastFrame(app, world, options.screenshotFile, &error)) {
                errors << error << "\n";
                status = 1;
            }
        }
        // Declared outside this scope, it would otherwise outlive the world it was set up with.
        adPause.reset();
    }
    Engine::Audio::Shutdown();
    return status;
}

}  // namespace TangleHop
