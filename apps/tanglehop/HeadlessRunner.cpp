/*
 * Carries a headless run from its options to an exit status. The script is read and the paths are
 * checked first, so bad input ends the run before a session starts. Then the session and, if asked
 * for, an off-screen renderer are started, and one callback draws each frame and writes its trace
 * line. The screenshot comes last and shows the world as the final frame left it.
 */
#include "apps/tanglehop/HeadlessRunner.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/tanglehop/GameSetup.h"
#include "apps/tanglehop/HeadlessSession.h"
#include "apps/tanglehop/Script.h"
#include "engine/core/Files.h"
#include "engine/core/JsonWriter.h"
#include "engine/core/World.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"
#include "engine/gl/Screenshot.h"

namespace TangleHop {
namespace {

// 16 times 1,048,576, which is 16,777,216 bytes.
constexpr size_t MAX_SCRIPT_FILE_BYTES = 16u << 20;

// Without a script file a default Script is used, so a run can be set up from the options alone.
// None means the reason has already been written to `errors`.
std::optional<Script> LoadScript(const AppOptions& options, std::ostream& errors) {
    Script script;
    if (!options.scriptFile.empty()) {
        std::string problem;
        const auto text =
            Engine::ReadRegularFile(options.scriptFile, MAX_SCRIPT_FILE_BYTES, &problem);
        if (!text) {
            errors << options.scriptFile << ": cannot read the script file (it " << problem
                   << ")\n";
            return std::nullopt;
        }
        std::string error;
        auto parsed = ParseScript(*text, options.scriptFile, &error);
        if (!parsed) {
            errors << error << "\n";
            return std::nullopt;
        }
        script = std::move(*parsed);
    }
    // Applied after parsing, so the command line wins: --frames 60 on a script of 300 frames runs
    // 60, and events after frame 60 are not reached. The tests ask whether a value was given, not
    // whether it is zero, so --frames 0 counts.
    if (options.frames) script.frames = *options.frames;
    if (options.dt) script.dt = *options.dt;
    if (options.seed) script.seed = *options.seed;
    return script;
}

// Draws every frame off screen at the window's size, with the renderer the window uses.
class FrameRenderer {
public:
    // The renderer is made only once a context exists. After false the object may be half set up,
    // with no context or renderer, so Draw and Describe must not be called.
    bool Start(int width, int height, std::string* error) {
        context_ = Engine::OffscreenGl::Create(width, height, error);
        if (!context_) return false;
        renderer_ = std::make_unique<Engine::GlRenderer>();
        return renderer_->Init(error);
    }

    // The frame is finished before the next one starts, as a presented frame would be.
    void Draw(Engine::World& world) {
        context_->Bind();
        renderer_->RenderFrame(world, context_->width(), context_->height());
        Engine::gl.Finish();
    }

    void Describe(Engine::JsonWriter& out) const {
        const Engine::RenderStats& stats = renderer_->stats();
        out.Object("render", [&] {
            out.Member("drawCalls", stats.drawCalls);
            out.Member("stateChanges", stats.stateChanges);
            out.Member("cpuMs", stats.cpuMs);
        });
    }

private:
    // Declared before the renderer and so destroyed after it: the renderer goes while its GL
    // context still exists.
    std::unique_ptr<Engine::OffscreenGl> context_;
    std::unique_ptr<Engine::GlRenderer> renderer_;
};

}  // namespace

int RunHeadless(const AppOptions& options, std::ostream& errors) {
    const auto script = LoadScript(options, errors);
    if (!script) return 2;
    if (!options.dataDir.empty() && !std::filesystem::is_directory(options.dataDir)) {
        errors << options.dataDir << ": the data directory does not exist\n";
        return 2;
    }
    if (const auto prefsError = UnusablePrefsError(options)) {
        errors << *prefsError << "\n";
        return 2;
    }
    if (const auto sceneError = MissingSceneError(options)) {
        errors << *sceneError << "\n";
        return 2;
    }
    std::unique_ptr<std::ofstream> trace;
    if (!options.traceFile.empty()) {
        // Opening truncates the file, so doing it after the checks above leaves an earlier trace
        // untouched when one of them fails.
        trace = std::make_unique<std::ofstream>(options.traceFile, std::ios::trunc);
        if (!*trace) {
            errors << options.traceFile << ": cannot write the trace file\n";
            return 2;
        }
    }
    SessionConfig config;
    config.dataDir = options.dataDir;
    config.prefsFile = options.prefsFile;
    config.firstScene = options.firstScene;
    config.screenWidth = options.windowWidth;
    config.screenHeight = options.windowHeight;
    config.seed = script->seed;
    config.dt = script->dt;
    config.traced = trace != nullptr;
    HeadlessSession session;
    // The input has been accepted by now, so later failures return 1, even for a scene file that
    // exists but cannot be loaded.
    if (!session.Start(config, errors)) return 1;
    std::unique_ptr<FrameRenderer> renderer;
    if (options.render) {
        renderer = std::make_unique<FrameRenderer>();
        std::string renderError;
        if (!renderer->Start(options.windowWidth, options.windowHeight, &renderError)) {
            errors << "the frames cannot be drawn off screen: " << renderError << "\n";
            return 1;
        }
    }
    // One writer for every line: its buffers are kept for the run.
    Engine::JsonWriter line;
    session.RunFrames(*script, [&](HeadlessSession& frame) {
        // Drawing comes before the line is written, because Describe reads the renderer's figures.
        // It also happens without a trace.
        if (renderer) renderer->Draw(session.world());
        if (!trace) return;
        // Called once a frame, since describing a frame also empties its records of events,
        // answers, sounds and log lines. `text` refers to the writer's own buffer, which the next
        // call clears, so it is written out at once.
        const std::string& text = frame.WriteLine(line, [&](Engine::JsonWriter& out) {
            if (renderer) renderer->Describe(out);
        });
        trace->write(text.data(), static_cast<std::streamsize>(text.size()));
        trace->put('\n');
    });
    // Closing flushes what is still buffered, so a full disk may show only here. The stream keeps
    // its error state, so the one test after it also catches writes that failed during the run.
    if (trace) trace->close();
    if (trace && trace->fail()) {
        errors << options.traceFile << ": writing the trace failed\n";
        return 1;
    }
    std::string screenshotError;
    if (!options.screenshotFile.empty() &&
        !Engine::WriteScreenshot(session.world(), options.screenshotFile, options.windowWidth,
                                 options.windowHeight, &screenshotError)) {
        errors << screenshotError << "\n";
        return 1;
    }
    return 0;
}

}  // namespace TangleHop
