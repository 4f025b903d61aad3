// The kept opaque picture: a wall colour that pulses (the wall breaker armed) is drawn over the
// kept picture each frame instead of redrawing it, and the board looks exactly as a renderer
// that draws everything afresh draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"

namespace RenderTest {
namespace {

using TangleHop::Testing::Click;

// The rows of the board between the top bar and the booster panel. The interface is left out:
// a renderer that has run for a while placed its glyphs in the atlas in another order than a
// fresh one, so their edges blend differently with their neighbours.
constexpr int BOARD_TOP = 110, BOARD_BOTTOM = 250;

std::vector<uint8_t> BoardRows(const std::vector<uint8_t>& pixels, int width) {
    const auto row = [&](int y) {
        return pixels.begin() + static_cast<std::ptrdiff_t>(y) * width * 4;
    };
    return {row(BOARD_TOP), row(BOARD_BOTTOM)};
}

class KeptPictureTest : public RenderFixture {};

TEST_F(KeptPictureTest, APulsingWallColourIsDrawnOverTheKeptPictureAndLooksTheSame) {
    Engine::GlRenderer kept;
    std::string error;
    ASSERT_TRUE(kept.Init(&error)) << error;
    for (int frame = 0; frame < 10; ++frame) {
        Step();
        Draw(kept);
    }
    EXPECT_FALSE(kept.stats().opaqueRedrawn) << "a resting board keeps its picture";

    Step({Click(1, "WallDestroyer_PowerUp")});
    int redrawn = 0;
    std::vector<uint8_t> firstArmed;
    std::vector<std::unique_ptr<Engine::GlRenderer>> freshRenderers;
    for (int frame = 1; frame <= 60; ++frame) {
        Step();
        const std::vector<uint8_t> board = BoardRows(Draw(kept), WIDTH);
        redrawn += kept.stats().opaqueRedrawn;
        if (frame == 1) firstArmed = board;
        if (frame % 15 != 0) continue;
        SCOPED_TRACE("armed frame " + std::to_string(frame));
        EXPECT_FALSE(board == firstArmed) << "the walls pulse";
        // Kept to the end: the last renderer made installs the interface font for text layout,
        // and takes it away again when it goes.
        Engine::GlRenderer& fresh = *freshRenderers.emplace_back(new Engine::GlRenderer);
        ASSERT_TRUE(fresh.Init(&error)) << error;
        EXPECT_TRUE(BoardRows(Draw(fresh), WIDTH) == board)
            << "the pulsing walls drawn over the kept picture";
    }
    EXPECT_LE(redrawn, 2) << "once when the walls start to pulse, not on every frame";
}

}  // namespace
}  // namespace RenderTest
