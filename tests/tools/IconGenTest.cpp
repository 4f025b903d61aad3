// The icons (booster icons and the video sign): their shapes' coverage and that the committed files
// are what the generator draws.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <filesystem>
#include <ostream>

#include "tools/icongen/IconGen.h"

namespace {

constexpr int SIZE = 256;

uint8_t AlphaAt(const std::vector<uint8_t>& rgba, float x, float y) {
    const int px = static_cast<int>(x * SIZE), py = static_cast<int>(y * SIZE);
    return rgba[(static_cast<size_t>(py) * SIZE + px) * 4 + 3];
}

struct CoverageCase {
    IconGen::Shape shape;
    const char* file;          // below assets/Textures
    float insideX, insideY;    // a point well inside the shape
    float outsideX, outsideY;  // a point well outside it
};

// Cases print as their file names in test listings.
void PrintTo(const CoverageCase& c, std::ostream* os) {
    *os << c.file;
}

class IconShapes : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(IconShapes, WhiteShapeOnTransparencyWithSoftEdges) {
    const CoverageCase& c = GetParam();
    const auto rgba = IconGen::Draw(c.shape, SIZE);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(SIZE) * SIZE * 4);
    EXPECT_EQ(AlphaAt(rgba, c.insideX, c.insideY), 255);
    EXPECT_EQ(AlphaAt(rgba, c.outsideX, c.outsideY), 0);
    EXPECT_EQ(AlphaAt(rgba, 0.01f, 0.01f), 0) << "corners stay clear";
    size_t partial = 0, tinted = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        tinted += rgba[i] != 255 || rgba[i + 1] != 255 || rgba[i + 2] != 255 ? 1 : 0;
        partial += rgba[i + 3] > 0 && rgba[i + 3] < 255 ? 1 : 0;
    }
    EXPECT_EQ(tinted, 0u) << "the colour comes from the button's tint";
    EXPECT_GT(partial, 100u) << "edges are anti-aliased";
}

TEST_P(IconShapes, CommittedFileMatchesTheGenerator) {
    const CoverageCase& c = GetParam();
    const std::filesystem::path file =
        std::filesystem::path(TANGLEHOP_SOURCE_DIR) / "assets/Textures" / c.file;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << file;
    const std::vector<uint8_t> committed(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    ASSERT_EQ(w, SIZE);
    ASSERT_EQ(h, SIZE);
    EXPECT_EQ(committed, IconGen::Draw(c.shape, SIZE)) << "regenerate with icongen";
}

INSTANTIATE_TEST_SUITE_P(
    Icons, IconShapes,
    ::testing::Values(
        CoverageCase{IconGen::Shape::Snowflake, "Boosters/Freeze.png", 0.5f, 0.5f, 0.2f, 0.5f},
        CoverageCase{IconGen::Shape::BrokenWall, "Boosters/BreakWall.png", 0.25f, 0.27f, 0.5f,
                     0.05f},
        CoverageCase{IconGen::Shape::Wing, "Boosters/Fly.png", 0.74f, 0.47f, 0.2f, 0.85f},
        // The play triangle is a hole in the screen.
        CoverageCase{IconGen::Shape::VideoSign, "Offers/Video.png", 0.2f, 0.5f, 0.47f, 0.5f}),
    [](const auto& info) { return std::filesystem::path(info.param.file).stem().string(); });

}  // namespace
