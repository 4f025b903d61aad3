#include "RenderFixture.h"

#include <fstream>

namespace RenderTest {

void RenderFixture::SetUp() {
    GameplayFixture::SetUp();
    std::string error;
    context_ = Engine::OffscreenGl::Create(WIDTH, HEIGHT, &error);
    if (!context_) GTEST_SKIP() << "no GL ES 3 context can be created here: " << error;
    // A board with walls: lit meshes with shadows, the depth passes and the kept picture. The
    // boosters' introductions are seen, so their buttons answer at once.
    WriteLevels({TangleHop::Testing::LevelJson(5, 6, 60, {{"red", {{1, 1}, {1, 2}, {1, 3}}}},
                                               {{"red", 3, 4}}, {{3, 2}, {4, 1}})});
    std::ofstream(prefsFile_) << TangleHop::Testing::json{
        {"BoosterSeen_Freeze", 1},
        {"BoosterSeen_WallDestroy", 1},
        {"BoosterSeen_Wing", 1}}.dump();
    session_ = StartSession(1.0f / 60.0f, "Boot", false);
    TangleHop::Testing::StepUntilAdsStarted(*session_);
}

void RenderFixture::TearDown() {
    session_.reset();
    context_.reset();
    GameplayFixture::TearDown();
}

void RenderFixture::Step(const std::vector<TangleHop::ScriptEvent>& events) {
    session_->Step(events);
}

std::vector<uint8_t> RenderFixture::Draw(Engine::GlRenderer& renderer) {
    context_->Bind();
    renderer.RenderFrame(session_->world(), WIDTH, HEIGHT);
    std::vector<uint8_t> pixels;
    Engine::ReadFramebufferTopDown(WIDTH, HEIGHT, pixels);
    return pixels;
}

}  // namespace RenderTest
