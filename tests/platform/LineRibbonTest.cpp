// Geometry of the line-strip ribbon builder: widths, colours, texture coordinates, caps and
// corners, checked on the triangles it returns.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

#include "engine/gl/LineRibbon.h"

namespace {

using Engine::AppendLineRibbon;
using Engine::Color;
using Engine::RibbonGeometry;
using Engine::RibbonStyle;
using Engine::Vec2;
using Engine::Vec3;

constexpr float PI = 3.14159265358979f;
const Vec3 FACING_VIEWER{0, 0, -1};  // ribbons in the xy plane

float TriangleArea(const RibbonGeometry& g, size_t t) {
    const Vec3 a = g.vertices[g.indices[t]].position;
    const Vec3 b = g.vertices[g.indices[t + 1]].position;
    const Vec3 c = g.vertices[g.indices[t + 2]].position;
    return 0.5f * glm::length(glm::cross(b - a, c - a));
}

float TotalArea(const RibbonGeometry& g) {
    float area = 0.0f;
    for (size_t t = 0; t < g.indices.size(); t += 3)
        area += TriangleArea(g, t);
    return area;
}

// The largest distance of any vertex from `point`.
float Reach(const RibbonGeometry& g, Vec3 point) {
    float reach = 0.0f;
    for (const auto& v : g.vertices)
        reach = std::max(reach, glm::length(v.position - point));
    return reach;
}

RibbonGeometry Build(const std::vector<Vec3>& points, const RibbonStyle& style) {
    RibbonGeometry g;
    AppendLineRibbon(points, style, FACING_VIEWER, g);
    return g;
}

TEST(LineRibbon, StraightStripRunsWidthColourAndUvFromStartToEnd) {
    RibbonStyle style;
    style.startWidth = 0.2f;
    style.endWidth = 0.6f;
    style.startColor = Color(1, 0, 0, 1);
    style.endColor = Color(0, 0, 1, 0);
    const RibbonGeometry g = Build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, style);
    ASSERT_FALSE(g.indices.empty());
    ASSERT_EQ(g.indices.size() % 3, 0u);
    for (const auto& v : g.vertices) {
        const float t = v.position.x / 2.0f;
        EXPECT_NEAR(v.uv.x, t, 1e-5f) << "u runs once along the strip";
        EXPECT_NEAR(std::abs(v.position.y), glm::mix(0.1f, 0.3f, t), 1e-5f) << "half width";
        EXPECT_NEAR(v.uv.y, v.position.y > 0 ? 1.0f : 0.0f, 1e-5f) << "v across";
        EXPECT_NEAR(v.color.x, 1.0f - t, 1e-5f);
        EXPECT_NEAR(v.color.w, 1.0f - t, 1e-5f);
    }
    // A trapezoid from width 0.2 to 0.6 over length 2.
    EXPECT_NEAR(TotalArea(g), 0.8f, 1e-4f);
}

TEST(LineRibbon, RoundCapsAddHalfDiscsAtBothEnds) {
    RibbonStyle style;
    style.startWidth = style.endWidth = 1.0f;
    style.capVertices = 64;
    const RibbonGeometry g = Build({{0, 0, 0}, {2, 0, 0}}, style);
    // Body 2 x 1 plus two half discs of radius 0.5, together one disc.
    EXPECT_NEAR(TotalArea(g), 2.0f + PI * 0.25f, 2e-3f);
    float minX = 0.0f, maxX = 0.0f;
    for (const auto& v : g.vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_NEAR(minX, -0.5f, 1e-3f);
    EXPECT_NEAR(maxX, 2.5f, 1e-3f);
    // Nothing reaches past the cap radius.
    EXPECT_LE(Reach(g, {1, 0, 0}), 1.5f + 1e-4f);
}

struct CornerCase {
    const char* name;
    int cornerVertices;
    float area;        // of the stroke around an L of two arms of length 2, width 1
    float outerReach;  // farthest vertex from the corner point
};

// Cases print as their names in test listings.
void PrintTo(const CornerCase& c, std::ostream* os) {
    *os << c.name;
}

class LineRibbonCorner : public ::testing::TestWithParam<CornerCase> {};

// Left and right turns must both close the joint without gaps or overlap.
TEST_P(LineRibbonCorner, JointCoversTheStrokeExactlyOnce) {
    const CornerCase& c = GetParam();
    RibbonStyle style;
    style.startWidth = style.endWidth = 1.0f;
    style.cornerVertices = c.cornerVertices;
    for (const float turn : {1.0f, -1.0f}) {
        const Vec3 corner(2, 0, 0);
        const RibbonGeometry g = Build({{0, 0, 0}, corner, {2, 2 * turn, 0}}, style);
        EXPECT_NEAR(TotalArea(g), c.area, 2e-3f) << c.name << " turn " << turn;
        float reach = 0.0f;
        for (const auto& v : g.vertices) {
            const Vec3 d = v.position - corner;
            if (d.x > 1e-4f && d.y * turn < -1e-4f) reach = std::max(reach, glm::length(d));
        }
        EXPECT_NEAR(reach, c.outerReach, 1e-3f) << c.name << " turn " << turn;
    }
}

// Two arms 2 x 1 overlap in a 0.5 x 0.5 square; the mitre adds the outer 0.5 x 0.5 square,
// the round corner a quarter disc of radius 0.5.
INSTANTIATE_TEST_SUITE_P(
    Corners, LineRibbonCorner,
    ::testing::Values(CornerCase{"Mitred", 0, 4.0f - 0.25f + 0.25f, 0.5f * std::sqrt(2.0f)},
                      CornerCase{"Round", 64, 4.0f - 0.25f + PI * 0.0625f, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineRibbon, AppendsAfterExistingGeometryAndSkipsDegenerateInput) {
    RibbonGeometry g;
    AppendLineRibbon(std::vector<Vec3>{{0, 0, 0}}, {}, FACING_VIEWER, g);
    EXPECT_TRUE(g.vertices.empty()) << "one point";
    AppendLineRibbon(std::vector<Vec3>{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {}, FACING_VIEWER, g);
    EXPECT_TRUE(g.vertices.empty()) << "all points the same";

    AppendLineRibbon(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}}, {}, FACING_VIEWER, g);
    const size_t first = g.vertices.size();
    // Repeated points in the middle do not produce a broken joint.
    AppendLineRibbon(std::vector<Vec3>{{0, 1, 0}, {1, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {},
                     FACING_VIEWER, g);
    ASSERT_GT(g.vertices.size(), first);
    for (size_t i = g.indices.size() / 2; i < g.indices.size(); ++i) {
        EXPECT_LT(g.indices[i], g.vertices.size());
    }
    for (size_t v = first; v < g.vertices.size(); ++v) {
        EXPECT_TRUE(std::isfinite(g.vertices[v].position.x));
        EXPECT_NEAR(std::abs(g.vertices[v].position.y - 1.0f), 0.05f, 1e-5f);
    }
}

// A strip seen from an angle lies flat facing the viewer: every vertex is in the plane through
// the strip whose normal is the viewing direction.
TEST(LineRibbon, RibbonLiesInThePlaneFacingTheViewer) {
    const Vec3 towardViewer = glm::normalize(Vec3(0, 1, -1));
    RibbonStyle style;
    style.capVertices = 4;
    style.cornerVertices = 4;
    RibbonGeometry g;
    AppendLineRibbon(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {1, 0.5f, 0.5f}}, style, towardViewer,
                     g);
    ASSERT_FALSE(g.vertices.empty());
    for (const auto& v : g.vertices)
        EXPECT_NEAR(glm::dot(v.position, towardViewer), 0.0f, 1e-5f);
}

}  // namespace
