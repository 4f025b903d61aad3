// The whole-game harness: plays scripted drags on Level 21 and on the stress level, frame by
// frame as the window would (the game's step, then the frame drawn off screen), and measures
// start-up and memory of the real executable beside its floor program. Writes one JSON file.
//   game_harness [--out FILE] [--frames N] [--window WxH] [--level level21|stress] [--no-render]
//                [--no-processes]
// Start-up and memory are measured first, while the harness itself is small: a child process
// starts with its parent's resident pages counted in its peak.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/tanglehop/HeadlessSession.h"
#include "bench/AllocationTally.h"
#include "bench/BenchData.h"
#include "engine/core/World.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using TangleHop::ScriptEvent;

constexpr int WARM_UP_FRAMES = 240;  // the monetization module's start and the first uploads
constexpr int START_RUNS = 7;
constexpr int IN_TURN_RUNS = 15;

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Median, 99th percentile and maximum of a series.
json Summary(std::vector<double> values) {
    if (values.empty()) return nullptr;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[std::min(values.size() - 1, static_cast<size_t>(q * (values.size() - 1)))];
    };
    return {
        {"median", at(0.5)}, {"p99", at(0.99)}, {"max", values.back()}, {"frames", values.size()}};
}

// A drag of a snake's head along `headPath`, then of its (new) tail along `tailPath` back to
// where it started, over and over.
struct DragPlan {
    Engine::Cell head;
    std::vector<Engine::Cell> headPath;
    Engine::Cell tail;
    std::vector<Engine::Cell> tailPath;
};

ScriptEvent Pointer(ScriptEvent::Pointer kind, Engine::Cell cell) {
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::Pointer;
    event.pointer = kind;
    event.cell = cell;
    return event;
}

// The events of every frame of `frames`, cycling through the plan.
std::vector<std::vector<ScriptEvent>> ScriptFrames(const DragPlan& plan, int frames) {
    std::vector<std::vector<ScriptEvent>> script(static_cast<size_t>(frames));
    int f = 0;
    const auto drag = [&](Engine::Cell from, const std::vector<Engine::Cell>& path) {
        if (f < frames) script[f].push_back(Pointer(ScriptEvent::Pointer::Down, from));
        for (size_t i = 0; i < path.size(); ++i) {
            const int at = f + 1 + 2 * static_cast<int>(i);
            if (at < frames) script[at].push_back(Pointer(ScriptEvent::Pointer::Move, path[i]));
        }
        const int up = f + 2 * static_cast<int>(path.size()) + 4;
        if (up < frames) script[up].push_back(Pointer(ScriptEvent::Pointer::Up, path.back()));
        f = up + 10;
    };
    while (f < frames) {
        drag(plan.head, plan.headPath);
        drag(plan.tail, plan.tailPath);
    }
    return script;
}

struct Offscreen {
    std::unique_ptr<Engine::OffscreenGl> context;
    std::unique_ptr<Engine::GlRenderer> renderer;
    std::string error;

    Offscreen(int width, int height) {
        if (width <= 0) return;
        context = Engine::OffscreenGl::Create(width, height, &error);
        if (!context) return;
        renderer = std::make_unique<Engine::GlRenderer>();
        if (!renderer->Init(&error)) renderer.reset();
    }
};

struct LevelCase {
    std::string name;
    fs::path dataDir;
    int levelIndex;
    DragPlan plan;
};

json PlayLevel(const LevelCase& level, int frames, Offscreen& gl, int width, int height) {
    Bench::ScratchFolder folder("harness-prefs");
    const fs::path prefs = folder.path() / "prefs.json";
    std::ofstream(prefs) << json{{"TangleHop_CurrentLevel", level.levelIndex}}.dump();
    TangleHop::SessionConfig config;
    config.dataDir = level.dataDir.string();
    config.prefsFile = prefs.string();
    config.screenWidth = width;
    config.screenHeight = height;
    config.traced = false;
    TangleHop::HeadlessSession session;
    std::ostringstream errors;
    if (!session.Start(config, errors)) return {{"error", errors.str()}};
    const std::vector<ScriptEvent> none;
    const auto draw = [&] {
        gl.context->Bind();
        gl.renderer->RenderFrame(session.world(), width, height);
    };
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        session.Advance(none);
        if (gl.renderer) draw();
    }
    json before;
    session.Describe(before);

    const auto script = ScriptFrames(level.plan, frames);
    std::vector<double> logicUs, renderCpuUs, renderUs, drawCalls, stateChanges;
    long logicCxx = 0, logicC = 0, renderCxx = 0, renderC = 0;
    int framesAllocating = 0;
    for (const auto& events : script) {
        Bench::OpenTally();
        const auto start = Clock::now();
        session.Advance(events);
        logicUs.push_back(MicrosecondsSince(start));
        const Bench::Allocations logic = Bench::CloseTally();
        logicCxx += logic.cxx;
        logicC += logic.c;
        long frameCxx = logic.cxx;
        if (gl.renderer) {
            gl.context->Bind();
            Bench::OpenTally();
            const auto drawStart = Clock::now();
            gl.renderer->RenderFrame(session.world(), width, height);
            renderCpuUs.push_back(MicrosecondsSince(drawStart));
            const Bench::Allocations render = Bench::CloseTally();
            Engine::gl.Finish();
            renderUs.push_back(MicrosecondsSince(drawStart));
            renderCxx += render.cxx;
            renderC += render.c;
            frameCxx += render.cxx;
            drawCalls.push_back(gl.renderer->stats().drawCalls);
            stateChanges.push_back(gl.renderer->stats().stateChanges);
        }
        if (frameCxx) ++framesAllocating;
    }
    json after;
    session.Describe(after);
    return {{"frames", frames},
            {"snakes", after["snakes"].size()},
            {"snakesMoved", before["snakes"] != after["snakes"] || before["drag"] != after["drag"]},
            {"logicUs", Summary(logicUs)},
            {"render", gl.renderer ? json{{"cpuUs", Summary(renderCpuUs)},
                                          {"finishedUs", Summary(renderUs)},
                                          {"drawCalls", Summary(drawCalls)},
                                          {"stateChanges", Summary(stateChanges)}}
                                   : json{{"error", gl.error}}},
            {"allocations",
             {{"logicOperatorNew", logicCxx},
              {"logicMalloc", logicC},
              {"renderOperatorNew", renderCxx},
              {"renderMallocDriver", renderC},
              {"framesWithOperatorNew", framesAllocating}}}};
}

struct ProcessRun {
    double wallMs = 0;
    // From the start to the first frame's swap, and to that frame drawn; -1: not presented, or
    // not asked for.
    double firstSwapMs = -1, firstPresentMs = -1;
    long peakRssKb = 0;
    int status = -1;
};

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The probe's two moments in `file` (the first swap, that frame drawn), in milliseconds from
// `startNs`.
void ReadFirstPresent(const fs::path& file, int64_t startNs, ProcessRun& run) {
    std::ifstream in(file);
    int64_t swappedNs = 0, drawnNs = 0;
    if (!(in >> swappedNs >> drawnNs)) return;
    run.firstSwapMs = static_cast<double>(swappedNs - startNs) / 1e6;
    run.firstPresentMs = static_cast<double>(drawnNs - startNs) / 1e6;
}

// Runs a program to its end with extra environment entries; wall time and peak resident memory.
// With `presentFile`, the first-present probe is preloaded and the time to the first presented
// frame read back from that file.
ProcessRun Spawn(const std::vector<std::string>& args, std::vector<std::string> env,
                 const fs::path& presentFile = {}) {
    ProcessRun run;
    if (!presentFile.empty()) {
        fs::remove(presentFile);
        env.push_back(std::string("LD_PRELOAD=") + FIRST_PRESENT_PROBE);
        env.push_back("TANGLEHOP_FIRST_PRESENT_FILE=" + presentFile.string());
    }
    const auto start = Clock::now();
    const int64_t startNs = MonotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& entry : env)
            putenv(const_cast<char*>(entry.c_str()));
        unsetenv("DISPLAY");
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallMs = MicrosecondsSince(start) / 1000.0;
    run.peakRssKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!presentFile.empty()) ReadFirstPresent(presentFile, startNs, run);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs of one program: wall times (start to exit), times to the first presented frame, peak
// memory and the worst exit status.
struct RunSeries {
    std::vector<double> wall, swap, present;
    long peak = 0;
    int status = 0;
    void Add(const ProcessRun& run) {
        wall.push_back(run.wallMs);
        swap.push_back(run.firstSwapMs);
        present.push_back(run.firstPresentMs);
        peak = std::max(peak, run.peakRssKb);
        status = std::max(status, run.status);
    }
};

// The median wall time, the median times to the first presented frame when `withPresent`, and
// the largest peak memory.
json SummaryOfRuns(RunSeries series, bool withPresent) {
    std::vector<double>& wall = series.wall;
    const long peak = series.peak;
    const int status = series.status;
    json result = {{"medianMs", Median(wall)},
                   {"minMs", *std::min_element(wall.begin(), wall.end())},
                   {"peakRssMb", peak / 1024.0},
                   {"status", status}};
    if (withPresent) {
        result["firstSwapMedianMs"] = Median(series.swap);
        result["firstPresentMedianMs"] = Median(series.present);
    }
    return result;
}

json Runs(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    RunSeries series;
    for (int i = 0; i < START_RUNS; ++i)
        series.Add(Spawn(args, env));
    return SummaryOfRuns(series, false);
}

// Two programs started in turn, so that both see the same load on a shared machine, each with
// the first-present probe.
std::pair<json, json> RunsInTurn(const std::vector<std::string>& a,
                                 const std::vector<std::string>& b,
                                 const std::vector<std::string>& env, const fs::path& presentFile) {
    RunSeries first, second;
    for (int i = 0; i < IN_TURN_RUNS; ++i) {
        first.Add(Spawn(a, env, presentFile));
        second.Add(Spawn(b, env, presentFile));
    }
    return {SummaryOfRuns(first, true), SummaryOfRuns(second, true)};
}

json StartUp(const fs::path& scratch, const std::string& window) {
    const std::string game = TANGLEHOP_BINARY;
    const std::string floor = FLOOR_BINARY;
    const std::string assets = std::string(TANGLEHOP_SOURCE_DIR) + "/assets";
    const std::string level21 = Bench::SourceFile("assets/Levels/Level_21.json");
    const auto catalogue = [&](int count) {
        const fs::path dir = scratch / ("catalogue-" + std::to_string(count));
        fs::create_directories(dir);
        std::vector<Bench::LevelFile> files;
        for (int i = 1; i <= count; ++i)
            files.push_back({"Level_" + std::to_string(i) + ".json", level21});
        Bench::WriteDataFolder(dir, files);
        return Runs({game, "--headless", "--frames", "1", "--data", dir.string(), "--prefs",
                     (dir / "prefs.json").string()});
    };
    const std::string prefs = (scratch / "start-prefs.json").string();
    const std::vector<std::string> offscreen = {"SDL_VIDEODRIVER=offscreen"};
    const auto w = window.substr(0, window.find('x')), h = window.substr(window.find('x') + 1);
    json one = catalogue(1), thousand = catalogue(1000);
    const fs::path present = scratch / "first-present";
    auto [windowed, floorRun] =
        RunsInTurn({game, "--frames", "1", "--window", window, "--data", assets, "--prefs", prefs},
                   {floor, w, h}, offscreen, present);
    const auto ratio = [&](const char* member) {
        return windowed[member].get<double>() / floorRun[member].get<double>();
    };
    return {
        {"headless",
         Runs({game, "--headless", "--frames", "0", "--data", assets, "--prefs", prefs})},
        {"catalogue1", one},
        {"catalogue1000", thousand},
        {"catalogueExtraMs", thousand["medianMs"].get<double>() - one["medianMs"].get<double>()},
        {"windowedFirstFrame", windowed},
        {"floorFirstFrame", floorRun},
        // The budget's measure: start to the first presented frame, drawn.
        {"firstPresentOverFloor", ratio("firstPresentMedianMs")},
        // Start to the first swap's return, before the driver has drawn the frame.
        {"firstSwapOverFloor", ratio("firstSwapMedianMs")},
        // Start to exit, which also counts the teardown of each.
        {"windowedOverFloor", ratio("medianMs")}};
}

// Peak memory of windowed runs of as many frames as the floor's: the home screen the game opens
// on, and each level's board (the Game scene with that level current), beside a headless run.
json Memory(const fs::path& scratch, const std::vector<LevelCase>& levels,
            const std::string& window) {
    constexpr const char* FRAMES = "300";
    const std::vector<std::string> offscreen = {"SDL_VIDEODRIVER=offscreen"};
    const auto w = window.substr(0, window.find('x')), h = window.substr(window.find('x') + 1);
    const double floorMb = Spawn({FLOOR_BINARY, w, h, FRAMES}, offscreen).peakRssKb / 1024.0;
    json out = {{"floorPeakRssMb", floorMb}};
    const auto measure = [&](const std::string& name, const fs::path& dataDir, int levelIndex,
                             const std::string& scene) {
        const fs::path prefs = scratch / ("memory-" + name + ".json");
        std::ofstream(prefs) << json{{"TangleHop_CurrentLevel", levelIndex}}.dump();
        const std::vector<std::string> common = {"--frames",       FRAMES,    "--data",
                                                 dataDir.string(), "--prefs", prefs.string(),
                                                 "--scene",        scene};
        std::vector<std::string> windowed = {TANGLEHOP_BINARY, "--window", window};
        windowed.insert(windowed.end(), common.begin(), common.end());
        std::vector<std::string> headless = {TANGLEHOP_BINARY, "--headless"};
        headless.insert(headless.end(), common.begin(), common.end());
        const ProcessRun run = Spawn(windowed, offscreen);
        const double mb = run.peakRssKb / 1024.0;
        out[name] = {{"scene", scene},
                     {"windowedPeakRssMb", mb},
                     {"aboveFloorMb", mb - floorMb},
                     {"status", run.status},
                     {"headlessPeakRssMb", Spawn(headless, {}).peakRssKb / 1024.0}};
    };
    measure("home", fs::path(TANGLEHOP_SOURCE_DIR) / "assets", 0, "Home");
    for (const LevelCase& level : levels)
        measure(level.name, level.dataDir, level.levelIndex, "Game");
    return out;
}

json Machine(Offscreen& gl) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model;
    while (std::getline(cpuinfo, line) && model.empty()) {
        if (line.rfind("model name", 0) == 0) model = line.substr(line.find(':') + 2);
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    const auto glString = [&](GLenum name) -> json {
        if (!gl.context) return nullptr;
        gl.context->Bind();
        const auto* text = reinterpret_cast<const char*>(Engine::gl.GetString(name));
        return text ? json(text) : json(nullptr);
    };
    return {{"cpu", model},
            {"hardwareThreads", std::thread::hardware_concurrency()},
            {"loadAverage1min", load[0]},
            {"glRenderer", glString(GL_RENDERER)},
            {"glVersion", glString(GL_VERSION)}};
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "game-harness.json";
    int frames = 1200;
    std::string window = "540x960";
    std::string only;
    bool render = true, processes = true;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--no-render") {
            render = false;
        } else if (option == "--no-processes") {
            processes = false;
        } else if (option == "--out" && hasValue) {
            out = argv[++i];
        } else if (option == "--frames" && hasValue) {
            frames = std::max(1, std::stoi(argv[++i]));
        } else if (option == "--window" && hasValue) {
            window = argv[++i];
        } else if (option == "--level" && hasValue) {
            only = argv[++i];
        } else {
            std::cerr << "game_harness: unknown option " << option << "\n";
            return 2;
        }
    }
    const int width = std::stoi(window.substr(0, window.find('x')));
    const int height = std::stoi(window.substr(window.find('x') + 1));
    Bench::ScratchFolder scratch("harness");
    const fs::path stress = scratch.path() / "stress";
    fs::create_directories(stress);
    Bench::WriteDataFolder(stress, {Bench::StressLevel()});
    // Level 21: its pink snake up two cells by the head and back by the tail; the stress level:
    // a snake of the top row three cells right by the head and back by the tail.
    const std::vector<LevelCase> levels = {
        {"level21",
         fs::path(TANGLEHOP_SOURCE_DIR) / "assets",
         20,
         {{1, 7}, {{1, 6}, {1, 5}}, {1, 6}, {{1, 7}, {2, 7}}}},
        {"stress",
         stress,
         0,
         {{18, 0}, {{19, 0}, {20, 0}, {21, 0}}, {14, 0}, {{13, 0}, {12, 0}, {11, 0}}}},
    };
    json result = {{"window", window}};
    if (processes) {
        std::cerr << "game_harness: start-up and memory\n";
        result["startUp"] = StartUp(scratch.path(), window);
        result["memory"] = Memory(scratch.path(), levels, window);
    }
    // The game's step alone first (the logic budget), then again with every frame drawn: the
    // driver's threads then share the machine with it, as in the window.
    Offscreen undrawn(0, 0);
    undrawn.error = "not drawn";
    Offscreen gl(render ? width : 0, render ? height : 0);
    if (!render) gl.error = "not drawn (--no-render)";
    result["machine"] = Machine(gl);
    for (const LevelCase& level : levels) {
        if (!only.empty() && level.name != only) continue;
        std::cerr << "game_harness: playing " << level.name << "\n";
        json& entry = result["levels"][level.name];
        entry["logicOnly"] = PlayLevel(level, frames, undrawn, width, height);
        if (gl.renderer) entry["drawn"] = PlayLevel(level, frames, gl, width, height);
    }
    std::ofstream(out) << result.dump(2) << "\n";
    std::cout << result.dump(2) << "\n";
    return 0;
}
