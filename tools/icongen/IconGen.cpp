// Draws the booster icons (freeze, break wall, fly) and the video sign of rewarded offers as
// white shapes on transparency, so that the buttons' images tint them. Shapes are unions of
// capsules, rotated ellipses and rounded boxes, sampled 4 x 4 per pixel for smooth edges. The
// output is deterministic.
#include "tools/icongen/IconGen.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace IconGen {
namespace {

constexpr float PI = 3.14159265358979f;
constexpr int SUBSAMPLES = 4;

struct P {
    float x, y;
};

float Length(P p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// Distance from p to the segment a-b, minus the radius: negative inside the capsule.
float Capsule(P p, P a, P b, float radius) {
    const P pa{p.x - a.x, p.y - a.y};
    const P ba{b.x - a.x, b.y - a.y};
    const float h =
        std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
    return Length({pa.x - ba.x * h, pa.y - ba.y * h}) - radius;
}

// Inside test of an ellipse centred at c with half-axes rx, ry, rotated by angle radians.
bool InEllipse(P p, P c, float rx, float ry, float angle) {
    const float s = std::sin(-angle), co = std::cos(-angle);
    const float x = (p.x - c.x) * co - (p.y - c.y) * s;
    const float y = (p.x - c.x) * s + (p.y - c.y) * co;
    return (x * x) / (rx * rx) + (y * y) / (ry * ry) <= 1.0f;
}

// Inside test of an axis-aligned box with rounded corners.
bool InRoundedBox(P p, P min, P max, float r) {
    const float qx = std::max({min.x + r - p.x, p.x - (max.x - r), 0.0f});
    const float qy = std::max({min.y + r - p.y, p.y - (max.y - r), 0.0f});
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y &&
           qx * qx + qy * qy <= r * r;
}

// Six arms with two pairs of side branches each, around a small round hub. The strokes are
// computed once; sampling only measures distances to them.
struct Stroke {
    P a, b;
    float radius;
};

std::vector<Stroke> SnowflakeStrokes() {
    std::vector<Stroke> strokes;
    const P c{0.5f, 0.5f};
    for (int arm = 0; arm < 6; ++arm) {
        const float a = PI / 2 + arm * PI / 3;
        const P dir{std::cos(a), -std::sin(a)};
        strokes.push_back({c, {c.x + dir.x * 0.4f, c.y + dir.y * 0.4f}, 0.035f});
        for (float along : {0.2f, 0.3f}) {
            const P base{c.x + dir.x * along, c.y + dir.y * along};
            const float len = along < 0.25f ? 0.11f : 0.08f;
            for (float side : {-1.0f, 1.0f}) {
                const float b = a + side * PI / 4;
                strokes.push_back(
                    {base, {base.x + std::cos(b) * len, base.y - std::sin(b) * len}, 0.03f});
            }
        }
    }
    return strokes;
}

bool Snowflake(P p) {
    static const std::vector<Stroke> strokes = SnowflakeStrokes();
    if (Length({p.x - 0.5f, p.y - 0.5f}) <= 0.08f) return true;
    for (const Stroke& s : strokes) {
        if (Capsule(p, s.a, s.b, s.radius) <= 0) return true;
    }
    return false;
}

// Three rows of bricks with a zigzag crack through the middle.
bool BrokenWall(P p) {
    const float crack = Capsule(p, {0.56f, 0.14f}, {0.44f, 0.36f}, 0.035f);
    const float crack2 = Capsule(p, {0.44f, 0.36f}, {0.58f, 0.6f}, 0.035f);
    const float crack3 = Capsule(p, {0.58f, 0.6f}, {0.46f, 0.86f}, 0.035f);
    if (std::min({crack, crack2, crack3}) <= 0) return false;
    const float rowHeight = 0.22f, gap = 0.035f, top = 0.16f;
    for (int row = 0; row < 3; ++row) {
        const float y0 = top + row * (rowHeight + gap);
        const float offset = row % 2 == 0 ? 0.0f : -0.19f;
        for (int brick = 0; brick < 3; ++brick) {
            const float x0 = 0.1f + offset + brick * 0.38f;
            const P min{std::max(x0, 0.1f), y0};
            const P max{std::min(x0 + 0.38f - gap, 0.9f), y0 + rowHeight};
            if (max.x - min.x > 0.05f && InRoundedBox(p, min, max, 0.03f)) return true;
        }
    }
    return false;
}

// A wing seen from the side: three feathers stacked from long to short, rising to the left,
// joined at the right by a rounded shoulder.
bool Wing(P p) {
    if (InEllipse(p, {0.74f, 0.47f}, 0.12f, 0.2f, 0.0f)) return true;
    const float rows[] = {0.32f, 0.49f, 0.66f};
    const float leftEnds[] = {0.14f, 0.27f, 0.42f};
    for (int f = 0; f < 3; ++f) {
        const P right{0.76f, rows[f] + 0.03f};
        const P left{leftEnds[f], rows[f] - 0.07f};
        if (Capsule(p, right, left, 0.068f) <= 0) return true;
    }
    return false;
}

// Inside test of the triangle a-b-c, given in either winding.
bool InTriangle(P p, P a, P b, P c) {
    auto side = [p](P from, P to) {
        return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x);
    };
    const float ab = side(a, b), bc = side(b, c), ca = side(c, a);
    return (ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0);
}

// A screen with rounded corners and a play triangle cut out of its middle.
bool VideoSign(P p) {
    if (!InRoundedBox(p, {0.08f, 0.2f}, {0.92f, 0.8f}, 0.12f)) return false;
    return !InTriangle(p, {0.4f, 0.34f}, {0.4f, 0.66f}, {0.66f, 0.5f});
}

bool Inside(Shape shape, P p) {
    switch (shape) {
        case Shape::Snowflake:
            return Snowflake(p);
        case Shape::BrokenWall:
            return BrokenWall(p);
        case Shape::Wing:
            return Wing(p);
        case Shape::VideoSign:
            return VideoSign(p);
    }
    return false;
}

}  // namespace

std::vector<uint8_t> Draw(Shape shape, int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int inside = 0;
            for (int sy = 0; sy < SUBSAMPLES; ++sy) {
                for (int sx = 0; sx < SUBSAMPLES; ++sx) {
                    const P p{(x + (sx + 0.5f) / SUBSAMPLES) / size,
                              (y + (sy + 0.5f) / SUBSAMPLES) / size};
                    inside += Inside(shape, p) ? 1 : 0;
                }
            }
            rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<uint8_t>(inside * 255 / (SUBSAMPLES * SUBSAMPLES));
        }
    }
    return rgba;
}

bool WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int size) {
    return stbi_write_png(file.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

}  // namespace IconGen
