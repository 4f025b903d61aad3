// A world drawn by the GL renderer into a small offscreen framebuffer, read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"

namespace PlatformTest {

using Engine::Color;
using Engine::Vec2;
using Engine::Vec3;

// Gives each derived test its own world, GL context and renderer, made in SetUp and released in
// TearDown. A test fills world_, calls Render() to draw one frame and copy the framebuffer into
// pixels_, and then examines colours through Pixel or PixelAt. Those two read the copy, so a
// Render() must come first, and drawing through renderer_ directly leaves pixels_ as it was until
// ReadPixels runs.
class OffscreenFixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 64;

    void SetUp() override {
        std::string error;
        context_ = Engine::OffscreenGl::Create(WIDTH, HEIGHT, &error);
        // The skip leaves SetUp at once with renderer_ still null, so TearDown must cope with both
        // pointers empty.
        if (!context_) GTEST_SKIP() << "no GL ES 3 context can be created here: " << error;
        renderer_ = std::make_unique<Engine::GlRenderer>();
        ASSERT_TRUE(renderer_->Init(&error)) << error;
        world_.screen = {WIDTH, HEIGHT};
    }

    void TearDown() override {
        // The renderer goes first, while the context it was initialised in still exists.
        renderer_.reset();
        context_.reset();
    }

    // The main camera at `position`, turned by `euler` (degrees); `size` is the orthographic
    // half height.
    Engine::Camera* AddCamera(bool orthographic, Vec3 position, Vec3 euler, float size = 2.0f) {
        Engine::GameObject* object = world_.CreateObject("Camera");
        object->tag = "MainCamera";
        object->transform.localPosition = position;
        object->transform.SetLocalEulerAngles(euler);
        auto* camera = object->AddComponent<Engine::Camera>();
        camera->orthographic = orthographic;
        camera->orthographicSize = size;
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 100.0f;
        camera->backgroundColor = Color(0, 0, 0, 1);
        return camera;
    }

    void Render() {
        context_->Bind();
        renderer_->RenderFrame(world_, WIDTH, HEIGHT);
        context_->ReadPixels(pixels_);
    }

    // The colour at pixel (x, y) from the bottom-left, channels 0..1.
    Color Pixel(int x, int y) const {
        // Rows in pixels_ start at the top with four bytes per pixel, so y is flipped: (0, 0)
        // reads from index 63 * 64 * 4 = 16128.
        const size_t i = (static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + x) * 4;
        return Color(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]) / 255.0f;
    }
    // The casts drop the fraction, so (10.9, 3.2) reads pixel (10, 3); z is ignored.
    Color PixelAt(Vec3 screen) const {
        return Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    static float Brightness(const Color& c) { return (c.x + c.y + c.z) / 3.0f; }

    Engine::World world_;
    std::unique_ptr<Engine::OffscreenGl> context_;
    std::unique_ptr<Engine::GlRenderer> renderer_;
    std::vector<uint8_t> pixels_;
};

}  // namespace PlatformTest
