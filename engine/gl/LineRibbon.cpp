#include "engine/gl/LineRibbon.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

constexpr float PI = 3.14159265358979f;
constexpr float MIN_SEGMENT = 1e-6f;
// A mitre is never longer than this many half widths (very sharp turns would spike).
constexpr float MITRE_LIMIT = 4.0f;

// Rotates `v` (perpendicular to the unit axis) by `angle` radians about `axis`.
Vec3 RotateAbout(const Vec3& v, const Vec3& axis, float angle) {
    return v * std::cos(angle) + glm::cross(axis, v) * std::sin(angle);
}

Vec3 AnyPerpendicular(const Vec3& v) {
    const Vec3 helper = std::abs(v.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return glm::normalize(glm::cross(v, helper));
}

// The offset direction of a segment: across it, flat in the viewer's plane, pointing to the
// left of the direction of travel as the viewer sees it.
Vec3 SideOf(const Vec3& tangent, const Vec3& normal) {
    const Vec3 side = glm::cross(tangent, normal);
    const float length = glm::length(side);
    return length > 1e-5f ? side / length : AnyPerpendicular(tangent);
}

// Everything the builder needs about one point of the polyline.
struct PointFrame {
    Vec3 position;
    float halfWidth;
    Color color;
    float u;
};

class RibbonBuilder {
public:
    RibbonBuilder(const RibbonStyle& style, Vec3 normal, RibbonGeometry& out)
        : style_(style), normal_(normal), out_(out) {}

    void Build(std::span<const Vec3> p, std::span<const float> distance) {
        const float total = distance.back();
        auto frame = [&](size_t i) {
            const float t = distance[i] / total;
            return PointFrame{p[i], 0.5f * glm::mix(style_.startWidth, style_.endWidth, t),
                              glm::mix(style_.startColor, style_.endColor, t), t};
        };
        auto side = [&](size_t segment) {
            return SideOf(glm::normalize(p[segment + 1] - p[segment]), normal_);
        };
        const size_t last = p.size() - 1;
        Vec3 previousSide = side(0);
        uint32_t left = 0;
        uint32_t right = 0;
        StartCap(frame(0), previousSide, left, right);
        for (size_t i = 1; i < last; ++i) {
            const Vec3 nextSide = side(i);
            Joint(frame(i), previousSide, nextSide, left, right);
            previousSide = nextSide;
        }
        EndCap(frame(last), previousSide, left, right);
    }

private:
    uint32_t Add(const Vec3& position, float u, float v, const Color& color) {
        out_.vertices.push_back({position, {u, v}, color});
        return static_cast<uint32_t>(out_.vertices.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        out_.indices.insert(out_.indices.end(), {a, b, c});
    }
    // The quad from the pair a segment starts with to the pair it ends with.
    void Quad(uint32_t startLeft, uint32_t startRight, uint32_t endLeft, uint32_t endRight) {
        Triangle(startLeft, startRight, endLeft);
        Triangle(endLeft, startRight, endRight);
    }
    // A fan of triangles around `hub` through `from` rotated by `sweep` in `steps`+1 parts;
    // the first and last rim vertices are `first` and `lastRim`. Rim vertices get v = `rimV`,
    // or, when it is negative, the v of where they lie across the strip.
    void Fan(uint32_t hub, const PointFrame& f, const Vec3& from, float sweep, int steps,
             uint32_t first, uint32_t lastRim, float rimV) {
        uint32_t previous = first;
        for (int j = 1; j <= steps; ++j) {
            const float angle = sweep * static_cast<float>(j) / static_cast<float>(steps + 1);
            const Vec3 direction = RotateAbout(from, normal_, angle);
            const float v = rimV >= 0.0f ? rimV : VAcross(direction);
            const uint32_t rim = Add(f.position + direction * f.halfWidth, f.u, v, f.color);
            Triangle(hub, previous, rim);
            previous = rim;
        }
        Triangle(hub, previous, lastRim);
    }
    // v of an offset direction: 1 on the left (+side) edge, 0 on the right.
    float VAcross(const Vec3& direction) const {
        return glm::clamp(0.5f + 0.5f * glm::dot(direction, currentSide_), 0.0f, 1.0f);
    }

    void StartCap(const PointFrame& f, const Vec3& side, uint32_t& left, uint32_t& right) {
        currentSide_ = side;
        left = Add(f.position + side * f.halfWidth, f.u, 1.0f, f.color);
        right = Add(f.position - side * f.halfWidth, f.u, 0.0f, f.color);
        if (style_.capVertices <= 0) return;
        // Rotating the side by -90 degrees about the normal points backwards along the strip.
        const uint32_t hub = Add(f.position, f.u, 0.5f, f.color);
        Fan(hub, f, side, -PI, style_.capVertices, left, right, -1.0f);
    }

    void EndCap(const PointFrame& f, const Vec3& side, uint32_t left, uint32_t right) {
        currentSide_ = side;
        const uint32_t endLeft = Add(f.position + side * f.halfWidth, f.u, 1.0f, f.color);
        const uint32_t endRight = Add(f.position - side * f.halfWidth, f.u, 0.0f, f.color);
        Quad(left, right, endLeft, endRight);
        if (style_.capVertices <= 0) return;
        const uint32_t hub = Add(f.position, f.u, 0.5f, f.color);
        Fan(hub, f, side, PI, style_.capVertices, endLeft, endRight, -1.0f);
    }

    // Closes the segment ending at this point and opens the next one.
    void Joint(const PointFrame& f, const Vec3& before, const Vec3& after, uint32_t& left,
               uint32_t& right) {
        const float turn =
            std::atan2(glm::dot(glm::cross(before, after), normal_), glm::dot(before, after));
        const Vec3 sum = before + after;
        const Vec3 mitre = glm::length(sum) > 1e-5f ? glm::normalize(sum) : before;
        const float mitreLength =
            f.halfWidth / std::max(glm::dot(mitre, before), 1.0f / MITRE_LIMIT);
        if (style_.cornerVertices <= 0 || std::abs(turn) < 1e-4f) {
            const uint32_t l = Add(f.position + mitre * mitreLength, f.u, 1.0f, f.color);
            const uint32_t r = Add(f.position - mitre * mitreLength, f.u, 0.0f, f.color);
            Quad(left, right, l, r);
            left = l;
            right = r;
            return;
        }
        RoundJoint(f, before, after, turn, mitre * mitreLength, left, right);
    }

    // The inner edges meet at the mitre point; the outer edge follows an arc around the point.
    void RoundJoint(const PointFrame& f, const Vec3& before, const Vec3& after, float turn,
                    const Vec3& mitreOffset, uint32_t& left, uint32_t& right) {
        // A positive turn about the normal bends towards the right: the left edge is outside.
        const bool outerIsLeft = turn > 0.0f;
        const float outerSign = outerIsLeft ? 1.0f : -1.0f;
        const float outerV = outerIsLeft ? 1.0f : 0.0f;
        const uint32_t inner =
            Add(f.position - mitreOffset * outerSign, f.u, 1.0f - outerV, f.color);
        const uint32_t outerBefore =
            Add(f.position + before * (f.halfWidth * outerSign), f.u, outerV, f.color);
        const uint32_t outerAfter =
            Add(f.position + after * (f.halfWidth * outerSign), f.u, outerV, f.color);
        if (outerIsLeft) {
            Quad(left, right, outerBefore, inner);
        } else {
            Quad(left, right, inner, outerBefore);
        }
        Fan(inner, f, before * outerSign, turn, style_.cornerVertices, outerBefore, outerAfter,
            outerV);
        left = outerIsLeft ? outerAfter : inner;
        right = outerIsLeft ? inner : outerAfter;
    }

    const RibbonStyle& style_;
    Vec3 normal_;
    RibbonGeometry& out_;
    Vec3 currentSide_{0.0f};
};

}  // namespace

void AppendLineRibbon(std::span<const Vec3> points, const RibbonStyle& style, Vec3 towardViewer,
                      RibbonGeometry& out) {
    std::vector<Vec3>& distinct = out.scratchPoints;
    std::vector<float>& distance = out.scratchDistances;
    distinct.clear();
    distance.clear();
    for (const Vec3& point : points) {
        if (!distinct.empty() && glm::length(point - distinct.back()) < MIN_SEGMENT) continue;
        distance.push_back(
            distinct.empty() ? 0.0f : distance.back() + glm::length(point - distinct.back()));
        distinct.push_back(point);
    }
    if (distinct.size() < 2) return;
    const float normalLength = glm::length(towardViewer);
    const Vec3 normal = normalLength > 1e-6f ? towardViewer / normalLength : Vec3(0, 0, -1);
    RibbonBuilder(style, normal, out).Build(distinct, distance);
}

}  // namespace Engine
