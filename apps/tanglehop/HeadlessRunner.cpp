#include "apps/tanglehop/HeadlessRunner.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/tanglehop/GameSetup.h"
#include "apps/tanglehop/HeadlessSession.h"
#include "apps/tanglehop/Script.h"
#include "engine/core/Files.h"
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
    HeadlessSession session;
    if (!session.Start(config, errors)) return 1;
    session.Run(*script, [&](const nlohmann::json& line) {
        // A name or log line with bytes that are not UTF-8 must not stop the trace.
        if (trace)
            *trace << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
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
