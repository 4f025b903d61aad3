// The textures generated in code: the ground grid, the hole disc, the body's cylinder gradient
// and the two tail markers.
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "game/TangleHopGame.h"
#include "game/TangleSnake.h"

namespace {

using Brisklane::TangleHopGame;
using Brisklane::TangleSnake;
using Engine::Color;

const Color LINE{175 / 255.0f, 185 / 255.0f, 200 / 255.0f, 1.0f};
const Color CELL_FILL{117 / 255.0f, 139 / 255.0f, 171 / 255.0f, 1.0f};

// The tolerance is a little over half of one 8-bit step. A channel rounded to the nearest 1/255
// passes, for example 0.55 * 255 = 140.25 kept as 140, while a whole step away from an exact 8-bit
// colour fails.
void ExpectColor(const Color& actual, const Color& expected, const std::string& where) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 0.6f / 255.0f) << where << " channel " << i;
}

TEST(GroundTexture, OneCellBoardHasItsFourLinesOnTheOuterPixels) {
    const auto texture = TangleHopGame::CreateGridTexture(1, 1);
    ASSERT_EQ(texture->width(), 20);
    ASSERT_EQ(texture->height(), 20);
    for (int i = 0; i < 20; ++i) {
        ExpectColor(texture->GetPixel(0, i), LINE, "left column");
        ExpectColor(texture->GetPixel(19, i), LINE, "right column");
        ExpectColor(texture->GetPixel(i, 0), LINE, "bottom row");
        ExpectColor(texture->GetPixel(i, 19), LINE, "top row");
    }
    // The 18 by 18 pixels within the border must all be fill, which shows that the lines are one
    // pixel wide.
    for (int y = 1; y < 19; ++y) {
        for (int x = 1; x < 19; ++x)
            ExpectColor(texture->GetPixel(x, y), CELL_FILL, "inside");
    }
}

TEST(GroundTexture, InnerLinesFallOnEveryTwentiethPixel) {
    const auto texture = TangleHopGame::CreateGridTexture(3, 2);
    ASSERT_EQ(texture->width(), 60);
    ASSERT_EQ(texture->height(), 40);
    // Lines start at multiples of 20, but the right edge of three cells would fall on column 60,
    // past the last pixel, so it is drawn on 59. Likewise the top edge of two rows moves from 40
    // to 39. Row 7 and column 7 are sampled because no line runs along them.
    for (int x : {0, 20, 40, 59})
        ExpectColor(texture->GetPixel(x, 7), LINE, "column " + std::to_string(x));
    for (int y : {0, 20, 39})
        ExpectColor(texture->GetPixel(7, y), LINE, "row " + std::to_string(y));
    // These are the neighbours of the line columns. Fill on both sides of 20 and 40, and at 1 and
    // 58, rules out a thicker line.
    for (int x : {1, 19, 21, 39, 41, 58})
        ExpectColor(texture->GetPixel(x, 7), CELL_FILL, "column " + std::to_string(x));
    ExpectColor(texture->GetPixel(7, 19), CELL_FILL, "row 19");
    ExpectColor(texture->GetPixel(7, 21), CELL_FILL, "row 21");
}

// 20 pixels a cell up to 51 cells a side; beyond, fewer pixels a cell keep the texture at most
// 1024 pixels a side, its lines still one pixel wide on every cell edge.
TEST(GridTextureTest, StaysBoundedOnLargeGrids) {
    // The longer side sets the whole number of pixels per cell for both sides. 51 * 20 = 1020
    // still fits; 52 * 20 = 1040 does not, so 1024 / 52 gives 19, hence 988 by 190. For 200 cells
    // it is 5, hence 1000. The last case has more columns than pixels and a negative row count,
    // and must still give a valid size, from 1 to 1024.
    const struct {
        int cols, rows, width, height;
    } cases[] = {{51, 10, 1020, 200},
                 {52, 10, 988, 190},
                 {200, 200, 1000, 1000},
                 {200, 1, 1000, 5},
                 {INT32_MAX, INT32_MIN, 1024, 1}};
    for (const auto& c : cases) {
        const auto texture = TangleHopGame::CreateGridTexture(c.cols, c.rows);
        EXPECT_EQ(texture->width(), c.width) << c.cols << " x " << c.rows;
        EXPECT_EQ(texture->height(), c.height) << c.cols << " x " << c.rows;
    }
    // With 5 pixels per cell the lines sit on multiples of 5, and the far edge moves from 1000 to
    // 999. Row 2 lies between two horizontal lines, so it shows the vertical ones alone.
    const auto large = TangleHopGame::CreateGridTexture(200, 200);
    for (int x : {0, 5, 10, 995, 999})
        ExpectColor(large->GetPixel(x, 2), LINE, "column " + std::to_string(x));
    for (int x : {1, 4, 6, 994})
        ExpectColor(large->GetPixel(x, 2), CELL_FILL, "column " + std::to_string(x));
}

TEST(DiscSprite, HardEdgedDiscCentredHalfAPixelOff) {
    const auto sprite = TangleHopGame::CreateDiscSprite();
    const auto& texture = *sprite->texture;
    ASSERT_EQ(texture.width(), 64);
    // One world unit across, so an object's local scale is directly the sprite's size. The hole's
    // ring and centre rely on this when they are scaled to parts of a cell.
    EXPECT_FLOAT_EQ(sprite->worldSize().x, 1.0f);
    EXPECT_FLOAT_EQ(sprite->worldSize().y, 1.0f);
    const Color white(1.0f), clear(0.0f);
    // The centre is pixel (32, 32): radius 31 reaches pixel 1 but not pixel 0 on one side, and
    // the last pixel (63) on the other.
    ExpectColor(texture.GetPixel(32, 32), white, "centre");
    // Exactly 31 pixels from the centre, so the radius itself counts as inside. The step from
    // white to clear within one pixel shows that the rim is not blended.
    ExpectColor(texture.GetPixel(1, 32), white, "left rim");
    ExpectColor(texture.GetPixel(0, 32), clear, "left of the rim");
    ExpectColor(texture.GetPixel(63, 32), white, "right rim");
    ExpectColor(texture.GetPixel(32, 0), clear, "bottom of the rim");
    ExpectColor(texture.GetPixel(32, 1), white, "bottom rim");
    ExpectColor(texture.GetPixel(0, 0), clear, "corner");
    ExpectColor(texture.GetPixel(54, 54), clear, "diagonal just outside (d = 31.1)");
    ExpectColor(texture.GetPixel(53, 53), white, "diagonal just inside (d = 29.7)");
}

// Each row i of n follows v = 0.55 + 0.45 cos((i / (n - 1) - 0.5) pi). At rows 0 and 31 the cosine
// is 0, which leaves 0.55.
TEST(CylinderGradient, EdgesAtPointFiftyFiveMiddleAtFullTint) {
    const auto texture = TangleSnake::CreateCylinderGradient(32);
    ASSERT_EQ(texture->width(), 1);
    ASSERT_EQ(texture->height(), 32);
    EXPECT_EQ(texture->wrapMode, Engine::WrapMode::Clamp);
    const float edge = 0.55f;
    ExpectColor(texture->GetPixel(0, 0), Color(edge, edge, edge, 1.0f), "row 0");
    ExpectColor(texture->GetPixel(0, 31), Color(edge, edge, edge, 1.0f), "row 31");
    // With 32 rows none falls exactly on the middle. Rows 15 and 16 reach about 0.9994, which is
    // within the colour tolerance of 1.
    ExpectColor(texture->GetPixel(0, 15), Color(1.0f), "row 15");
    ExpectColor(texture->GetPixel(0, 16), Color(1.0f), "row 16");
    // Row 8: c = cos((8/31 - 0.5) pi) = 0.7237, v = 0.55 + 0.45 c.
    const float v8 = 0.55f + 0.45f * std::cos((8.0f / 31.0f - 0.5f) * 3.14159265f);
    ExpectColor(texture->GetPixel(0, 8), Color(v8, v8, v8, 1.0f), "row 8");
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(texture->GetPixel(0, i).x, texture->GetPixel(0, 31 - i).x, 1e-6f)
            << "symmetric about the middle line, row " << i;
    }
}

TEST(TailMarkers, ChevronPointsUpAndCrossIsClippedToItsDisc) {
    const auto chevron = TangleSnake::CreateChevronTexture();
    const Color mark(0.0f, 0.0f, 0.0f, 0.5f), clear(0.0f);
    // Bottom row: b = 12.8, arms centred 12.8 pixels either side of column 16.
    ExpectColor(chevron->GetPixel(16 - 13, 0), mark, "left arm at the bottom");
    ExpectColor(chevron->GetPixel(16 + 13, 0), mark, "right arm at the bottom");
    ExpectColor(chevron->GetPixel(16, 0), clear, "between the arms at the bottom");
    for (int y = 29; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            ExpectColor(chevron->GetPixel(x, y), clear, "top rows stay empty");
    }
    const auto cross = TangleSnake::CreateCrossTexture();
    const Color red(0.8f, 0.1f, 0.1f, 0.6f);
    ExpectColor(cross->GetPixel(16, 16), red, "centre");
    // Distances are from (16, 16), and the disc's radius is 14: (25, 25) is 9 * 1.414 = 12.7 away
    // and kept, (27, 27) is 15.6 away and cut. (16, 26) is only 10 away, so it is clear because it
    // lies off both diagonal bars.
    ExpectColor(cross->GetPixel(25, 25), red, "on a bar, inside the disc");
    ExpectColor(cross->GetPixel(27, 27), clear, "on a bar, outside radius 14");
    ExpectColor(cross->GetPixel(16, 26), clear, "between the bars");
}

}  // namespace
