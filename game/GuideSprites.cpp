/*
 * Paints a hand, a ring and an arrow side by side into one texture and cuts a sprite from each
 * cell. Each picture is just an inside test in cell pixels with y up. Draw samples that test nine
 * times per pixel through PixelSample, which adds the dark edge, and averages the results into one
 * colour and alpha.
 */
#include "game/GuideSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>

namespace Brisklane {
namespace {

using Engine::Color;
using Engine::Vec2;

constexpr int SUPERSAMPLES = 3;  // per axis
constexpr float EDGE_PIXELS = 2.0f;
const Color EDGE_COLOR{0.1f, 0.12f, 0.18f, 1.0f};
const Color FILL_COLOR{1.0f};

using Inside = std::function<bool(Vec2)>;

// Distance from p to the segment a-b less the radius, so a negative result means inside. Clamping
// t gives the round ends; a and b must differ, or the division is by zero.
float CapsuleDistance(Vec2 p, Vec2 a, Vec2 b, float radius) {
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - radius;
}

float RoundedBoxDistance(Vec2 p, Vec2 centre, Vec2 half, float radius) {
    const Vec2 q = glm::abs(p - centre) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A hand with the index finger up, the other fingers folded and the thumb out to the left.
bool InsideHand(Vec2 p) {
    // The smallest distance gives the union of the parts, so the dark edge runs round the whole
    // hand and not between the overlapping fingers.
    const float d = std::min({CapsuleDistance(p, {30, 30}, {30, 55}, 6.5f),
                              RoundedBoxDistance(p, {35, 17}, {14, 12}, 6.0f),
                              CapsuleDistance(p, {39, 27}, {39, 33}, 5.5f),
                              CapsuleDistance(p, {46, 25}, {46, 31}, 5.0f),
                              CapsuleDistance(p, {22, 22}, {14, 31}, 5.0f)});
    return d <= 0.0f;
}

bool InsideRing(Vec2 p) {
    const float r = glm::length(p - Vec2(32.0f));
    return r >= 22.0f && r <= 29.0f;
}

bool InsideArrow(Vec2 p) {
    const bool shaft = std::fabs(p.x - 32.0f) <= 6.0f && p.y >= 6.0f && p.y <= 40.0f;
    // The head: a triangle from the base line y = 36 up to the tip at y = 60.
    const float halfWidth = 20.0f * (60.0f - p.y) / 24.0f;
    // The half width is 20 at y = 36, 10 at y = 48 and 0 at the tip. The lower y limit is needed
    // because the formula goes on widening below the base.
    const bool head = p.y >= 36.0f && p.y <= 60.0f && std::fabs(p.x - 32.0f) <= halfWidth;
    return shaft || head;
}

// White inside, a dark band just outside, clear beyond.
Color PixelSample(const Inside& inside, Vec2 p) {
    if (inside(p)) return FILL_COLOR;
    // Eight probes, 45 degrees apart and 2 pixels out: if one lands inside, p belongs to the edge.
    // A shape must therefore stay 2 pixels clear of its cell's border, or its edge is cut off.
    for (int k = 0; k < 8; ++k) {
        const float angle = static_cast<float>(k) * 0.785398f;
        if (inside(p + EDGE_PIXELS * Vec2(std::cos(angle), std::sin(angle)))) return EDGE_COLOR;
    }
    return Color(0.0f);
}

void Draw(Engine::Texture2D& texture, int cell, const Inside& inside) {
    for (int y = 0; y < GuideSprites::CELL_PIXELS; ++y) {
        for (int x = 0; x < GuideSprites::CELL_PIXELS; ++x) {
            Color sum(0.0f);
            for (int sy = 0; sy < SUPERSAMPLES; ++sy) {
                for (int sx = 0; sx < SUPERSAMPLES; ++sx) {
                    const Vec2 p(static_cast<float>(x) + (sx + 0.5f) / SUPERSAMPLES,
                                 static_cast<float>(y) + (sy + 0.5f) / SUPERSAMPLES);
                    const Color c = PixelSample(inside, p);
                    // Colours are summed weighted by alpha and divided by the alpha sum below.
                    // With 3 white and 6 clear samples the pixel is pure white at alpha 1/3; a
                    // plain average would mix in the black of the clear samples.
                    sum += Color(Engine::Vec3(c) * c.w, c.w);
                }
            }
            const float alpha = sum.w / (SUPERSAMPLES * SUPERSAMPLES);
            const Engine::Vec3 rgb = sum.w > 0.0f ? Engine::Vec3(sum) / sum.w : Engine::Vec3(0.0f);
            texture.SetPixel(cell * GuideSprites::CELL_PIXELS + x, y, Color(rgb, alpha));
        }
    }
}

std::shared_ptr<Engine::Sprite> CellSprite(const std::shared_ptr<Engine::Texture2D>& texture,
                                           int cell, Vec2 pivot) {
    const float size = GuideSprites::CELL_PIXELS;
    return Engine::Sprite::Create(texture, {static_cast<float>(cell) * size, 0.0f, size, size},
                                  pivot, size);
}

}  // namespace

GuideSprites::GuideSprites() {
    texture_ = std::make_shared<Engine::Texture2D>(3 * CELL_PIXELS, CELL_PIXELS);
    texture_->name = "GuideSprites";
    texture_->filterMode = Engine::FilterMode::Bilinear;
    Draw(*texture_, 0, InsideHand);
    Draw(*texture_, 1, InsideRing);
    Draw(*texture_, 2, InsideArrow);
    texture_->Apply();
    // The finger's capsule ends at (30, 55) with radius 6.5, hence a tip at (30, 61.5). Moving the
    // finger in InsideHand means moving this pivot as well.
    hand_ = CellSprite(texture_, 0, Vec2(30.0f / CELL_PIXELS, 61.5f / CELL_PIXELS));
    ring_ = CellSprite(texture_, 1, Vec2(0.5f));
    arrow_ = CellSprite(texture_, 2, Vec2(0.5f));
}

}  // namespace Brisklane
