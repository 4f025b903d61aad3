#include "apps/tanglehop/HeadlessRunner.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/tanglehop/GameSetup.h"
#include "apps/tanglehop/Script.h"
#include "engine/core/Camera.h"
#include "engine/core/LoadSceneOnStart.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/BoardTrace.h"
#include "game/LevelManager.h"
#include "game/SoundManager.h"
#include "game/TangleHopGame.h"

namespace TangleHop {
namespace {

// Collects log lines between two trace frames. Lines may come from any thread.
class LogCollector {
public:
    LogCollector() {
        id_ = Engine::Log::AddListener([this](Engine::LogLevel level, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.push_back({{"level", Engine::LogLevelName(level)}, {"text", std::string(line)}});
        });
    }
    ~LogCollector() { Engine::Log::RemoveListener(id_); }

    nlohmann::json Take() {
        std::lock_guard lock(mutex_);
        nlohmann::json taken = std::move(lines_);
        lines_ = nlohmann::json::array();
        return taken;
    }

private:
    std::mutex mutex_;
    nlohmann::json lines_ = nlohmann::json::array();
    int id_ = 0;
};

std::optional<Script> LoadScript(const AppOptions& options, std::ostream& errors) {
    Script script;
    if (!options.scriptFile.empty()) {
        std::ifstream in(options.scriptFile, std::ios::binary);
        if (!in) {
            errors << options.scriptFile << ": cannot read the script file\n";
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto parsed = ParseScript(text.str(), options.scriptFile, &error);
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

// The screen point (pixels from the bottom-left) of a cell's centre on the current level.
Engine::Vec2 CellToScreen(Engine::Cell cell) {
    const Engine::Camera* camera = Engine::Camera::main();
    const Brisklane::LevelData* level = Brisklane::LevelManager::GetCurrentLevel();
    if (!camera || !level) {
        Engine::Log::Warning("Script: no main camera or no level to place a cell on");
        return {0.0f, 0.0f};
    }
    const Engine::Vec3 origin =
        Brisklane::TangleHopGame::GridOriginFor(level->cols, level->rows);
    const Engine::Vec3 world(origin.x + static_cast<float>(cell.x) *
                                            Brisklane::TangleHopGame::CELL_SIZE,
                             0.045f,
                             origin.z - static_cast<float>(cell.y) *
                                            Brisklane::TangleHopGame::CELL_SIZE);
    const Engine::Vec3 screen = camera->WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

void ApplyEvent(Engine::World& world, const ScriptEvent& event) {
    Engine::Input& input = world.input;
    switch (event.kind) {
        case ScriptEvent::Kind::Key: input.KeyDown(event.key); return;
        case ScriptEvent::Kind::Click:
            Engine::Log::Warning("Script: no button named " + event.click + " to click");
            return;
        case ScriptEvent::Kind::Pointer: break;
    }
    const Engine::Vec2 p =
        event.cell ? CellToScreen(*event.cell)
                   : Engine::Vec2(event.screen->x,
                                  static_cast<float>(world.screen.height) - event.screen->y);
    switch (event.pointer) {
        case ScriptEvent::Pointer::Down: input.PointerDown(p); break;
        case ScriptEvent::Pointer::Move: input.PointerMove(p); break;
        case ScriptEvent::Pointer::Up: input.PointerUp(p); break;
    }
}

nlohmann::json FrameLine(int frame, Engine::World& world, LogCollector& log, bool sceneLoaded) {
    nlohmann::json line;
    line["frame"] = frame;
    line["levelIndex"] = Brisklane::LevelManager::CurrentLevelIndex();
    if (sceneLoaded) line["scene"] = world.activeSceneName();
    if (const auto* board = world.FindObjectOfType<Brisklane::TangleHopGame>()) {
        Brisklane::BoardTrace::Describe(*board, line);
    }
    line["sounds"] = Brisklane::SoundManager::TakePlayedOperations();
    line["log"] = log.Take();
    return line;
}

// Set-up: a start-up scene that hands over to the game scene runs until it has done so, so
// that script frame 1 is the first frame of the scene it leads into.
void RunUntilHandOver(Engine::World& world, float dt) {
    constexpr int MAX_SETUP_FRAMES = 600;
    if (!world.FindObjectOfType<Engine::LoadSceneOnStart>()) return;
    const std::string first = world.activeSceneName();
    for (int i = 0; i < MAX_SETUP_FRAMES && world.activeSceneName() == first; ++i) {
        world.input.BeginFrame();
        world.Step(dt);
    }
}

}  // namespace

int RunHeadless(const AppOptions& options, std::ostream& errors) {
    const auto script = LoadScript(options, errors);
    if (!script) return 2;
    if (!options.dataDir.empty() && !std::filesystem::is_directory(options.dataDir)) {
        errors << options.dataDir << ": the data directory does not exist\n";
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

    RegisterAllComponents();
    LogCollector log;
    Engine::World world;
    world.screen = {options.windowWidth, options.windowHeight};
    world.random.Seed(script->seed);
    ConfigureWorld(world, options.dataDir, options.prefsFile);
    Brisklane::LevelManager::ForceReload();
    Brisklane::SoundManager::TakePlayedOperations();
    if (!world.LoadSceneNow(options.firstScene)) {
        errors << "the first scene '" << options.firstScene << "' could not be loaded\n";
        return 1;
    }

    RunUntilHandOver(world, script->dt);

    bool sceneLoaded = true;
    size_t next = 0;
    for (int frame = 1; frame <= script->frames; ++frame) {
        world.input.BeginFrame();
        while (next < script->events.size() && script->events[next].frame == frame) {
            ApplyEvent(world, script->events[next++]);
        }
        world.Step(script->dt);
        sceneLoaded = sceneLoaded || world.sceneLoadedThisFrame();
        if (trace) *trace << FrameLine(frame, world, log, sceneLoaded).dump() << "\n";
        sceneLoaded = false;
    }
    if (trace && !trace->flush()) {
        errors << options.traceFile << ": writing the trace failed\n";
        return 1;
    }
    return 0;
}

}  // namespace TangleHop
