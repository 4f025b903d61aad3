// Frames drawn off screen on Mesa's llvmpipe, each waited for with glFinish:
// - the game's frame on Level 21 (the real game scene after its start-up, the advertisement
//   banner showing) against a floor program drawn in turn with it (one clear and one
//   full-screen textured quad), at 540 x 960 and 1080 x 1920: see the counter "ratio";
// - a busy board built in code: 400 lit cubes casting soft shadows, 200 sprites over a few
//   textures, 60 line strips with round caps and corners, an overlay canvas with labels;
// - the CPU side of 60 strips.
// Reports the draw calls and state changes of the frames.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/tanglehop/HeadlessSession.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/GlApi.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"
#include "engine/gl/LineRibbon.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec3;

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

std::shared_ptr<Engine::Texture2D> Disc(const Color& color) {
    auto texture = std::make_shared<Engine::Texture2D>(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float d = std::hypot(x - 15.5f, y - 15.5f) / 16.0f;
            texture->SetPixel(x, y, Color(color.x, color.y, color.z, d < 1.0f ? 1.0f : 0.0f));
        }
    }
    texture->Apply();
    return texture;
}

void AddCamera(Engine::World& world) {
    GameObject* object = world.CreateObject("Main Camera");
    object->tag = "MainCamera";
    object->transform.localPosition = {0, 6, -2.5f};
    object->transform.SetLocalEulerAngles({70, 0, 0});
    world.CreateObject("Light")->transform.SetLocalEulerAngles({50, -30, 0});
    world.Find("Light")->AddComponent<Engine::Light>()->shadowStrength = 0.6f;
    object->AddComponent<Engine::Camera>();
}

void AddCubes(Engine::World& world, int count) {
    auto cube = Engine::CreateCubeMesh();
    auto material = std::make_shared<Engine::Material>(Engine::Shader::Find("Lit"));
    material->color = Color(0.55f, 0.6f, 0.7f, 1.0f);
    for (int i = 0; i < count; ++i) {
        GameObject* object = world.CreateObject("Wall");
        object->transform.localPosition = {-2.4f + 0.24f * (i % 20), 0.1f,
                                           -2.4f + 0.24f * (i / 20)};
        object->transform.localScale = Vec3(0.2f);
        object->AddComponent<Engine::MeshFilter>()->mesh = cube;
        object->AddComponent<Engine::MeshRenderer>()->material = material;
    }
}

void AddSprites(Engine::World& world, int count) {
    const std::shared_ptr<Engine::Texture2D> textures[] = {
        Disc({1, 0.5f, 0, 1}), Disc({0.2f, 0.5f, 1, 1}), Disc({1, 1, 1, 1})};
    for (int i = 0; i < count; ++i) {
        GameObject* object = world.CreateObject("Hole");
        object->transform.localPosition = {-2.3f + 0.23f * (i % 20), 0.2f,
                                           -2.3f + 0.46f * (i / 20)};
        object->transform.SetLocalEulerAngles({90, 0, 0});
        auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
        const auto& texture = textures[i % 3];
        renderer->sprite = Engine::Sprite::Create(texture, {0, 0, 32, 32}, {0.5f, 0.5f}, 200);
        renderer->sortingOrder = 10 + i % 3;
    }
}

void AddStrips(Engine::World& world, int count) {
    for (int i = 0; i < count; ++i) {
        auto* strip = world.CreateObject("Snake")->AddComponent<Engine::LineStrip>();
        for (int p = 0; p < 12; ++p) {
            const float x = -2.5f + 0.08f * i + 0.2f * (p % 2);
            strip->points.push_back({x, 0.25f, -2.5f + 0.4f * p});
        }
        strip->startWidth = 0.18f;
        strip->endWidth = 0.12f;
        strip->startColor = Color(1, 0.3f, 0.3f, 1);
        strip->endColor = Color(1, 0.8f, 0.3f, 1);
        strip->numCapVertices = 6;
        strip->numCornerVertices = 4;
        strip->sortingOrder = 20;
    }
}

void AddOverlay(Engine::World& world) {
    GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    for (int i = 0; i < 6; ++i) {
        GameObject* label = world.CreateObject("Label", canvas);
        auto* rect = label->AddComponent<Engine::RectTransform>();
        rect->anchoredPosition = {0.0f, -300.0f + 120.0f * i};
        rect->sizeDelta = {400, 60};
        auto* text = label->AddComponent<Engine::Text>();
        text->text = "Level <color=yellow>" + std::to_string(i + 1) + "</color> 1:29";
        text->fontSize = 32;
    }
}

// Draws the busy board and waits for the GPU, so the time is the whole frame.
void BM_RenderBusyBoard(benchmark::State& state) {
    std::string error;
    auto context = Engine::OffscreenGl::Create(WIDTH, HEIGHT, &error);
    if (!context) {
        state.SkipWithError(("no GL ES 3 context: " + error).c_str());
        return;
    }
    Engine::World world;
    world.screen = {WIDTH, HEIGHT};
    AddCamera(world);
    AddCubes(world, 400);
    AddSprites(world, 200);
    AddStrips(world, 60);
    AddOverlay(world);
    Engine::GlRenderer renderer;
    if (!renderer.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    context->Bind();
    renderer.RenderFrame(world, WIDTH, HEIGHT);  // uploads textures, meshes and glyphs once
    for (auto _ : state) {
        renderer.RenderFrame(world, WIDTH, HEIGHT);
        Engine::gl.Finish();
    }
    state.counters["drawCalls"] = renderer.drawCalls();
    state.counters["stateChanges"] = renderer.stats().stateChanges;
    state.counters["shadowCasters"] = renderer.stats().shadowCasters;
    state.counters["blendedItems"] = renderer.stats().blendedItems;
}
BENCHMARK(BM_RenderBusyBoard)->Unit(benchmark::kMillisecond);

// ---- The game's frame beside the floor program ------------------------------------------

constexpr int LEVEL_21_INDEX = 20;

// A prefs file of its own for the session (Level 21, the boosters' introductions seen), in a
// folder removed with this object.
class ScratchPrefs {
public:
    ScratchPrefs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-render-XXXXXX");
        if (mkdtemp(pattern.data())) dir_ = pattern;
        std::ofstream(file()) << nlohmann::json{
            {"TangleHop_CurrentLevel", LEVEL_21_INDEX},
            {"BoosterSeen_Freeze", 1},
            {"BoosterSeen_WallDestroy", 1},
            {"BoosterSeen_Wing", 1}}.dump();
    }
    ~ScratchPrefs() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::string file() const { return (dir_ / "prefs.json").string(); }

private:
    std::filesystem::path dir_;
};

// What any frame costs at the least on this driver: a clear and one full-screen quad sampling a
// screen-sized texture.
class FloorProgram {
public:
    FloorProgram(int width, int height) {
        static const char* const VERTEX = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main() { vUv = aPosition * 0.5 + 0.5; gl_Position = vec4(aPosition, 0.0, 1.0); }
)";
        static const char* const FRAGMENT = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";
        using Engine::gl;
        program_ = gl.CreateProgram();
        for (const auto& [stage, source] :
             {std::pair{GL_VERTEX_SHADER, VERTEX}, std::pair{GL_FRAGMENT_SHADER, FRAGMENT}}) {
            const GLuint shader = gl.CreateShader(stage);
            gl.ShaderSource(shader, 1, &source, nullptr);
            gl.CompileShader(shader);
            gl.AttachShader(program_, shader);
            gl.DeleteShader(shader);
        }
        gl.LinkProgram(program_);
        GLint linked = GL_FALSE;
        gl.GetProgramiv(program_, GL_LINK_STATUS, &linked);
        ok_ = linked == GL_TRUE;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7);
        gl.GenTextures(1, &texture_);
        gl.BindTexture(GL_TEXTURE_2D, texture_);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels.data());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        gl.GenVertexArrays(1, &vao_);
        gl.BindVertexArray(vao_);
        gl.GenBuffers(1, &buffer_);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
        gl.BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    ~FloorProgram() {
        using Engine::gl;
        gl.DeleteBuffers(1, &buffer_);
        gl.DeleteVertexArrays(1, &vao_);
        gl.DeleteTextures(1, &texture_);
        gl.DeleteProgram(program_);
    }
    bool ok() const { return ok_; }

    void Frame(int width, int height) const {
        using Engine::gl;
        gl.Viewport(0, 0, width, height);
        gl.ClearColor(0.1f, 0.12f, 0.2f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.UseProgram(program_);
        gl.BindTexture(GL_TEXTURE_2D, texture_);
        gl.BindVertexArray(vao_);
        gl.DrawArrays(GL_TRIANGLES, 0, 6);
    }

private:
    GLuint program_ = 0, texture_ = 0, vao_ = 0, buffer_ = 0;
    bool ok_ = false;
};

double Median(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

// CPU time of the whole process (the driver's rasteriser threads included), in milliseconds.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct FrameTime {
    double wallMs = 0.0;
    double cpuMs = 0.0;  // every thread of the process
};

// How long `draw` takes up to glFinish.
template <class Draw>
FrameTime TimeFrame(Draw draw) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuMs();
    draw();
    Engine::gl.Finish();
    return {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        ProcessCpuMs() - cpuStart};
}

// The game's frame and the floor program's, drawn in turn in one context, so that both see the
// same load on a shared machine. The iteration time is the game's frame; the counters give
// both medians and their ratio. With the third argument 1 the wall breaker is armed and the
// game steps between frames (untimed), so the walls pulse as the player sees them.
void BM_GameFrameAgainstFloor(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool armed = state.range(2) != 0;
    std::string error;
    auto context = Engine::OffscreenGl::Create(width, height, &error);
    if (!context) {
        state.SkipWithError(("no GL ES 3 context: " + error).c_str());
        return;
    }
    ScratchPrefs prefs;
    TangleHop::HeadlessSession session;
    TangleHop::SessionConfig config;
    config.dataDir = std::string(TANGLEHOP_SOURCE_DIR) + "/assets";
    config.prefsFile = prefs.file();
    config.screenWidth = width;
    config.screenHeight = height;
    std::ostringstream errors;
    if (!session.Start(config, errors)) {
        state.SkipWithError(errors.str().c_str());
        return;
    }
    nlohmann::json line;
    for (int i = 0; i < 300; ++i)
        line = session.Step({});  // the consent step, the banner and a settled board
    if (line.value("levelIndex", -1) != LEVEL_21_INDEX) {
        state.SkipWithError("the game did not open Level 21");
        return;
    }
    Engine::GlRenderer renderer;
    if (!renderer.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    context->Bind();
    const FloorProgram floor(width, height);
    if (!floor.ok()) {
        state.SkipWithError("the floor program does not link");
        return;
    }
    if (armed) {
        TangleHop::ScriptEvent press;
        press.kind = TangleHop::ScriptEvent::Kind::Click;
        press.click = "WallDestroyer_PowerUp";
        session.Step({press});
    }
    renderer.RenderFrame(session.world(), width, height);  // uploads everything once
    std::vector<double> gameMs, floorMs;
    gameMs.reserve(4096);
    floorMs.reserve(4096);
    double gameCpu = 0.0, floorCpu = 0.0;
    int redrawn = 0;
    for (auto _ : state) {
        if (armed) session.Step({});
        const FrameTime base = TimeFrame([&] { floor.Frame(width, height); });
        const FrameTime game =
            TimeFrame([&] { renderer.RenderFrame(session.world(), width, height); });
        redrawn += renderer.stats().opaqueRedrawn;
        floorMs.push_back(base.wallMs);
        gameMs.push_back(game.wallMs);
        floorCpu += base.cpuMs;
        gameCpu += game.cpuMs;
        state.SetIterationTime(game.wallMs / 1000.0);
    }
    const double game = Median(gameMs);
    const double base = Median(floorMs);
    state.counters["gameMs"] = game;
    state.counters["floorMs"] = base;
    state.counters["ratio"] = base > 0.0 ? game / base : 0.0;
    // Less sensitive to other processes on the machine than the wall-clock times.
    state.counters["gameCpuMs"] = gameCpu / static_cast<double>(gameMs.size());
    state.counters["floorCpuMs"] = floorCpu / static_cast<double>(floorMs.size());
    state.counters["cpuRatio"] = floorCpu > 0.0 ? gameCpu / floorCpu : 0.0;
    state.counters["drawCalls"] = renderer.drawCalls();
    state.counters["stateChanges"] = renderer.stats().stateChanges;
    state.counters["opaqueRedrawn"] =
        static_cast<double>(redrawn) / static_cast<double>(gameMs.size());
}
BENCHMARK(BM_GameFrameAgainstFloor)
    ->ArgNames({"width", "height", "armed"})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The CPU side of the strips alone: 60 ribbons rebuilt as every frame does.
void BM_BuildStripRibbons(benchmark::State& state) {
    std::vector<Vec3> points;
    for (int p = 0; p < 12; ++p)
        points.push_back({0.2f * (p % 2), 0.25f, 0.4f * p});
    Engine::RibbonStyle style;
    style.capVertices = 6;
    style.cornerVertices = 4;
    Engine::RibbonGeometry geometry;
    for (auto _ : state) {
        geometry.Clear();
        for (int i = 0; i < 60; ++i)
            AppendLineRibbon(points, style, {0, 1, 0}, geometry);
        benchmark::DoNotOptimize(geometry.vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(geometry.vertices.size());
}
BENCHMARK(BM_BuildStripRibbons);

}  // namespace
