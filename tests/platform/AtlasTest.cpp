// The interface atlas's texture as the GPU holds it, read back level by level: every mipmap
// level is the box-filtered level 0, with blank texels (white, no cover) wherever nothing was
// written, down to 1 x 1; later items reach every level and leave the earlier ones and the
// rest of the texture as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gl/GlAtlas.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlState.h"

namespace PlatformTest {
namespace {

using Engine::gl;
using Engine::TextureAtlas;
constexpr int SIZE = TextureAtlas::SIZE;

class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        context_ = Engine::OffscreenGl::Create(16, 16, &error);
        if (!context_) GTEST_SKIP() << "no GL ES 3 context can be created here: " << error;
        Engine::glState.Forget();
        atlas_ = std::make_unique<TextureAtlas>();
        // What level 0 should hold: blank, the white block written as the atlas writes it.
        model_.assign(static_cast<size_t>(SIZE) * SIZE * 4, 255);
        for (size_t i = 3; i < model_.size(); i += 4)
            model_[i] = 0;
        const Engine::Vec2 white = atlas_->whiteUv() * static_cast<float>(SIZE);
        for (int y = -2; y < 2; ++y) {
            for (int x = -2; x < 2; ++x)
                Model(static_cast<int>(white.x) + x, static_cast<int>(white.y) + y)[3] = 255;
        }
        top_ = static_cast<int>(white.y) + 2;
    }

    void TearDown() override {
        if (!context_) return;
        context_->Bind();
        atlas_.reset();
        context_.reset();
    }

    uint8_t* Model(int x, int y) { return &model_[(static_cast<size_t>(y) * SIZE + x) * 4]; }

    // Reserves an item and writes `texel(x, y)` into it as RGBA, or into its cover only as a
    // glyph is written; the model follows.
    template <class TexelOf>
    TextureAtlas::Rect Add(int width, int height, bool coverOnly, TexelOf texel) {
        const std::optional<TextureAtlas::Rect> rect = atlas_->Reserve(width, height);
        if (!rect) {
            ADD_FAILURE() << "no room for " << width << " x " << height;
            return {};
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::array<uint8_t, 4> value = texel(x, y);
                for (int c = coverOnly ? 3 : 0; c < 4; ++c) {
                    atlas_->Pixel(rect->x + x, rect->y + y)[c] = value[c];
                    Model(rect->x + x, rect->y + y)[c] = value[c];
                }
            }
        }
        atlas_->Changed(*rect);
        top_ = std::max(top_, rect->y + rect->height);
        return *rect;
    }

    // Rows [0, rows) of `level` as the texture holds them, bottom row first.
    std::vector<uint8_t> ReadLevel(int level, int rows) {
        const int size = SIZE >> level;
        GLuint framebuffer = 0;
        gl.GenFramebuffers(1, &framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                atlas_->Texture(), level);
        EXPECT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum{GL_FRAMEBUFFER_COMPLETE});
        std::vector<uint8_t> texels(static_cast<size_t>(size) * rows * 4);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, size, rows, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        gl.DeleteFramebuffers(1, &framebuffer);
        context_->Bind();
        Engine::glState.Forget();
        return texels;
    }

    // Compares every level with the mean of the level 0 texels under each texel (the model's,
    // blank above what was written), over the rows that the items and the blank row above them
    // reach, leaving out the texel over level 0 texel `skipped` on every level. Rounding at each
    // halving leaves up to half a step per level.
    void ExpectEveryLevelMatchesTheModel(const char* when, std::array<int, 2> skipped = {-1, -1}) {
        for (int level = 0; level < TextureAtlas::LEVELS; ++level) {
            const int size = SIZE >> level;
            const int block = 1 << level;
            const int rows = std::min(size, (top_ + block - 1) / block + 1);
            const std::vector<uint8_t> texels = ReadLevel(level, rows);
            int worst = 0, worstX = 0, worstY = 0;
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < size; ++x) {
                    if (x == skipped[0] >> level && y == skipped[1] >> level) continue;
                    for (int c = 0; c < 4; ++c) {
                        long sum = 0;
                        for (int by = 0; by < block; ++by) {
                            for (int bx = 0; bx < block; ++bx)
                                sum += Model(x * block + bx, y * block + by)[c];
                        }
                        const double mean = static_cast<double>(sum) / (block * block);
                        const int got = texels[(static_cast<size_t>(y) * size + x) * 4 + c];
                        const int off = static_cast<int>(std::abs(got - mean) + 0.5);
                        if (off > worst) {
                            worst = off;
                            worstX = x;
                            worstY = y;
                        }
                    }
                }
            }
            EXPECT_LE(worst, (level + 1) / 2)
                << when << ": level " << level << ", texel (" << worstX << ", " << worstY << ")";
        }
    }

    std::unique_ptr<Engine::OffscreenGl> context_;
    std::unique_ptr<TextureAtlas> atlas_;
    std::vector<uint8_t> model_;
    int top_ = 0;  // first row above everything written
};

std::array<uint8_t, 4> Checker(int x, int y) {
    const uint8_t on = ((x / 3 + y / 2) % 2) ? 255 : 40;
    return {static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 7), 200, on};
}

std::array<uint8_t, 4> Ramp(int x, int y) {
    return {255, 255, 255, static_cast<uint8_t>((x * 13 + y * 5) % 256)};
}

TEST_F(AtlasTest, EveryLevelIsTheBoxFilteredItemsOverBlank) {
    // An image with colour and a glyph's cover, on shelves of their own; odd sizes and places
    // so that the halvings straddle item edges.
    Add(37, 29, false, Checker);
    Add(21, 43, true, Ramp);
    ExpectEveryLevelMatchesTheModel("two items");
}

TEST_F(AtlasTest, LaterItemsReachEveryLevelAndLeaveTheEarlierOnes) {
    Add(30, 40, true, Ramp);
    ExpectEveryLevelMatchesTheModel("the first item");
    Add(30, 40, true, [](int x, int y) { return Ramp(y, x); });  // beside it on its shelf
    Add(50, 70, false, Checker);                                 // on a new shelf above
    ExpectEveryLevelMatchesTheModel("three items");
}

// A texel of the texture that no later item touches is not sent again: a mark put straight
// into the texture there stays, beside an item added on its shelf and below a new shelf, while
// those arrive on every level.
TEST_F(AtlasTest, LaterItemsUploadOnlyWhatTheyChanged) {
    const TextureAtlas::Rect first = Add(20, 20, true, Ramp);
    atlas_->Texture();
    const uint8_t mark[4] = {1, 2, 3, 4};
    const int markRow = first.y + 4;
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level : {0, 2}) {
        gl.TexSubImage2D(GL_TEXTURE_2D, level, (SIZE >> level) - 1, markRow >> level, 1, 1, GL_RGBA,
                         GL_UNSIGNED_BYTE, mark);
    }
    const TextureAtlas::Rect second = Add(20, 20, false, Checker);
    const TextureAtlas::Rect third = Add(30, 50, true, Ramp);
    ASSERT_EQ(second.y, first.y) << "the second item shares the first one's shelf";
    ASSERT_GT(third.y, first.y) << "the third one opens a shelf";
    for (int level : {0, 2}) {
        const std::vector<uint8_t> rows = ReadLevel(level, (markRow >> level) + 1);
        EXPECT_EQ(std::vector<uint8_t>(rows.end() - 4, rows.end()),
                  std::vector<uint8_t>(mark, mark + 4))
            << "level " << level;
    }
    ExpectEveryLevelMatchesTheModel("the later items", {SIZE - 1, markRow});
}

}  // namespace
}  // namespace PlatformTest
