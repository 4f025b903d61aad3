// One frame of a busy board, built and drawn off screen: 400 lit cubes casting soft shadows,
// 200 sprites over a few textures, 60 line strips with round caps and corners, an overlay
// canvas with labels. Reports the draw calls of the frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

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
    state.counters["shadowCasters"] = renderer.stats().shadowCasters;
    state.counters["blendedItems"] = renderer.stats().blendedItems;
}
BENCHMARK(BM_RenderBusyBoard)->Unit(benchmark::kMillisecond);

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
