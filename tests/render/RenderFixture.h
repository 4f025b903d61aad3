// A small board with a wall on the real game scene, and an offscreen GL context to draw it in,
// for the renderer's tests that look at whole frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"

namespace RenderTest {

class RenderFixture : public TangleHop::Testing::GameplayFixture {
protected:
    static constexpr int WIDTH = 270;
    static constexpr int HEIGHT = 480;

    void SetUp() override;
    void TearDown() override;

    // Runs one frame of the game with these events.
    void Step(const std::vector<TangleHop::ScriptEvent>& events = {});
    // The game's current frame through `renderer`, and its pixels.
    std::vector<uint8_t> Draw(Engine::GlRenderer& renderer);

    std::unique_ptr<Engine::OffscreenGl> context_;
    std::unique_ptr<TangleHop::HeadlessSession> session_;
};

}  // namespace RenderTest
