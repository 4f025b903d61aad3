/*
 * Draws eight white shapes into a one-row atlas, cuts a sprite from each cell, and maps colour
 * keys to shapes. The constructor does all the drawing: it asks Coverage for each pixel's alpha,
 * Coverage samples Covers, and Covers decides by plain geometry in a -1..1 square. A shape's enum
 * value is at once its palette position, its atlas cell and its sprite index, so reordering the
 * enum changes all three.
 */
#include "game/ColorSymbols.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "game/TangleColors.h"

namespace Brisklane {
namespace {

using Engine::Vec2;

constexpr int SUPERSAMPLES = 4;  // per axis, for the anti-aliased edge
constexpr float MARGIN_PIXELS = 2.0f;

// Even-odd test against a closed polygon.
bool InsidePolygon(const std::vector<Vec2>& polygon, Vec2 p) {
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2 a = polygon[i];
        const Vec2 b = polygon[j];
        // An edge counts only when exactly one of its ends lies above p, so a horizontal edge is
        // skipped and b.y - a.y is never zero here. Each crossing to the right of p flips the
        // result.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

const std::vector<Vec2>& TrianglePoints() {
    static const std::vector<Vec2> points{{0.0f, 0.9f}, {0.92f, -0.72f}, {-0.92f, -0.72f}};
    return points;
}

// Five points, the first straight up, alternating with the inner corners.
const std::vector<Vec2>& StarPoints() {
    static const std::vector<Vec2> points = [] {
        std::vector<Vec2> star;
        for (int k = 0; k < 10; ++k) {
            const float radius = k % 2 == 0 ? 0.95f : 0.42f;
            const float angle =
                glm::half_pi<float>() + static_cast<float>(k) * glm::pi<float>() / 5;
            // The shift down by 0.05 balances the star in its square: the tip goes from 0.95 to
            // 0.90 and the two lowest points from about -0.77 to -0.82.
            star.emplace_back(radius * std::cos(angle), radius * std::sin(angle) - 0.05f);
        }
        return star;
    }();
    return points;
}

// Alpha of one pixel: the share of its 16 sample points inside the shape, so 8 hits give 0.5. The
// margin maps beyond -1..1 (the first sample of x = 0 has u of about -1.13), and as no shape
// reaches that far, the cell's rim stays clear and bilinear filtering does not pull in the
// neighbouring shape.
float Coverage(SymbolShape shape, int x, int y) {
    const float inner = ColorSymbols::CELL_PIXELS - 2.0f * MARGIN_PIXELS;
    int hits = 0;
    for (int sy = 0; sy < SUPERSAMPLES; ++sy) {
        for (int sx = 0; sx < SUPERSAMPLES; ++sx) {
            const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / SUPERSAMPLES;
            const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / SUPERSAMPLES;
            const float u = (px - MARGIN_PIXELS) / inner * 2.0f - 1.0f;
            const float v = (py - MARGIN_PIXELS) / inner * 2.0f - 1.0f;
            if (ColorSymbols::Covers(shape, u, v)) ++hits;
        }
    }
    return static_cast<float>(hits) / (SUPERSAMPLES * SUPERSAMPLES);
}

}  // namespace

SymbolShape ColorSymbols::ShapeFor(const std::string& colorKey) {
    const TangleColors::Palette& palette = TangleColors::All();
    // The bound i + 1 < SHAPE_COUNT reserves the ring: palette positions 0 to 6 get a shape of
    // their own, and an eighth colour would fall through to the ring like an unknown key.
    for (size_t i = 0; i < palette.size() && i + 1 < SHAPE_COUNT; ++i) {
        if (palette[i].first == colorKey) return static_cast<SymbolShape>(i);
    }
    return SymbolShape::Ring;
}

const char* ColorSymbols::ShapeName(SymbolShape shape) {
    switch (shape) {
        case SymbolShape::Circle:
            return "circle";
        case SymbolShape::Triangle:
            return "triangle";
        case SymbolShape::Square:
            return "square";
        case SymbolShape::Diamond:
            return "diamond";
        case SymbolShape::Star:
            return "star";
        case SymbolShape::Cross:
            return "cross";
        case SymbolShape::Bar:
            return "bar";
        case SymbolShape::Ring:
            return "ring";
    }
    return "ring";
}

bool ColorSymbols::Covers(SymbolShape shape, float u, float v) {
    const float r2 = u * u + v * v;
    switch (shape) {
        case SymbolShape::Circle:
            return r2 <= 0.8f * 0.8f;
        case SymbolShape::Triangle:
            return InsidePolygon(TrianglePoints(), {u, v});
        case SymbolShape::Square:
            return std::fabs(u) <= 0.68f && std::fabs(v) <= 0.68f;
        case SymbolShape::Diamond:
            return std::fabs(u) + std::fabs(v) <= 0.95f;
        case SymbolShape::Star:
            return InsidePolygon(StarPoints(), {u, v});
        case SymbolShape::Cross:
            return (std::fabs(u) <= 0.26f && std::fabs(v) <= 0.9f) ||
                   (std::fabs(v) <= 0.26f && std::fabs(u) <= 0.9f);
        case SymbolShape::Bar:
            return std::fabs(u) <= 0.9f && std::fabs(v) <= 0.3f;
        case SymbolShape::Ring:
            return r2 <= 0.85f * 0.85f && r2 >= 0.48f * 0.48f;
    }
    return false;
}

ColorSymbols::ColorSymbols() {
    texture_ = std::make_shared<Engine::Texture2D>(CELL_PIXELS * SHAPE_COUNT, CELL_PIXELS);
    texture_->name = "ColorSymbols";
    texture_->filterMode = Engine::FilterMode::Bilinear;
    for (int s = 0; s < SHAPE_COUNT; ++s) {
        const auto shape = static_cast<SymbolShape>(s);
        for (int y = 0; y < CELL_PIXELS; ++y) {
            for (int x = 0; x < CELL_PIXELS; ++x) {
                // The colour is white even where alpha is 0, so filtering across an edge blends
                // only alpha and leaves no dark fringe.
                texture_->SetPixel(s * CELL_PIXELS + x, y,
                                   Engine::Color(1.0f, 1.0f, 1.0f, Coverage(shape, x, y)));
            }
        }
        const Engine::TextureRect rect{static_cast<float>(s * CELL_PIXELS), 0.0f, CELL_PIXELS,
                                       CELL_PIXELS};
        sprites_[static_cast<size_t>(s)] =
            Engine::Sprite::Create(texture_, rect, Vec2(0.5f), static_cast<float>(CELL_PIXELS));
    }
    texture_->Apply();
}

}  // namespace Brisklane
