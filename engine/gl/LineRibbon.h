// Turns a polyline into a flat triangle ribbon facing the viewer: the width and colour run from
// the start to the end, the ends and corners may be rounded, u runs 0..1 once along the whole
// strip and v 0..1 across it. Pure geometry, no GL, so it can be tested on its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

// The vertex every alpha-blended batch (sprites, strips, interface) is made of.
struct ColoredVertex {
    Vec3 position{0.0f};
    Vec2 uv{0.0f};
    Color color{1.0f};
    // Added to the mipmap level the sampler picks: a large negative value samples the full-size
    // level only, as a texture without mipmaps would be.
    float lodBias = 0.0f;
};

struct RibbonStyle {
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor{1.0f};
    Color endColor{1.0f};
    int capVertices = 0;     // extra vertices of each half-disc end cap; 0 = square end
    int cornerVertices = 0;  // extra vertices of each round outer corner; 0 = mitred joint
};

// Triangles, three indices each, into `vertices`. Appending keeps what is already there, so one
// geometry can hold a whole batch.
struct RibbonGeometry {
    std::vector<ColoredVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }

    // Work space of the builder, kept to avoid allocating per strip.
    std::vector<Vec3> scratchPoints;
    std::vector<float> scratchDistances;
};

// Appends the ribbon of `points`; `towardViewer` is the normal of the plane the ribbon lies
// flat in (for a camera: from the strip towards the eye). Repeated points are skipped; fewer
// than two distinct points add nothing.
void AppendLineRibbon(std::span<const Vec3> points, const RibbonStyle& style, Vec3 towardViewer,
                      RibbonGeometry& out);

}  // namespace Engine
