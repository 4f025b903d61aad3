#include "apps/tanglehop/HeadlessRunner.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/tanglehop/GameSetup.h"
#include "apps/tanglehop/HeadlessSession.h"
#include "apps/tanglehop/Script.h"
#include "engine/core/Files.h"
#include "engine/core/World.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"
#include "engine/gl/Screenshot.h"

namespace TangleHop {
namespace {

constexpr size_t MAX_SCRIPT_FILE_BYTES = 16u << 20;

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
    if (options.frames) script.frames = *options.frames;
    if (options.dt) script.dt = *options.dt;
    if (options.seed) script.seed = *options.seed;
    return script;
}

// Draws every frame off screen at the window's size, with the renderer the window uses.
class FrameRenderer {
public:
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

    void Describe(nlohmann::json& line) const {
        const Engine::RenderStats& stats = renderer_->stats();
        line["render"] = {{"drawCalls", stats.drawCalls},
                          {"stateChanges", stats.stateChanges},
                          {"cpuMs", stats.cpuMs}};
    }

private:
    std::unique_ptr<Engine::OffscreenGl> context_;
    std::unique_ptr<Engine::GlRenderer> renderer_;
};

// Writes the trace line by line through one text buffer and one serializer, kept for the run.
class TraceWriter {
public:
    explicit TraceWriter(std::ofstream& out)
        : out_(out),
          // A name or log line with bytes that are not UTF-8 must not stop the trace.
          serializer_(nlohmann::detail::output_adapter<char>(text_), ' ',
                      nlohmann::json::error_handler_t::replace) {}

    void Write(const nlohmann::json& line) {
        text_.clear();
        serializer_.dump(line, false, false, 0);
        text_.push_back('\n');
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    }

private:
    std::ofstream& out_;
    std::string text_;
    nlohmann::detail::serializer<nlohmann::json> serializer_;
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
    std::unique_ptr<TraceWriter> writer;
    if (trace) writer = std::make_unique<TraceWriter>(*trace);
    nlohmann::json line;
    session.RunFrames(*script, [&](HeadlessSession& frame) {
        if (renderer) renderer->Draw(session.world());
        if (!writer) return;
        frame.Describe(line);
        if (renderer) renderer->Describe(line);
        writer->Write(line);
    });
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
