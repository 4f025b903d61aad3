// Triangle meshes built in code, and the unit quad and cube primitives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Mesh {
public:
    Mesh();

    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;        // one per vertex, or empty
    std::vector<Vec2> uv;             // one per vertex, or empty
    std::vector<Color> colors;        // one per vertex, or empty
    std::vector<uint32_t> triangles;  // three vertex indices per triangle

    // Flat shading: every triangle gets its own face normal. A vertex shared by faces that
    // point different ways is split so no normal is averaged.
    void RecalculateNormals();
    // Marks the geometry as changed so the GPU copy is rebuilt.
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }
    // Axis-aligned bounds of the vertices in mesh space (both zero when empty).
    void Bounds(Vec3& min, Vec3& max) const;

private:
    uint64_t version_ = 1;
    uint64_t id_;
};

// A 1x1 quad in the xy plane centred on the origin, facing -z, uv (0,0) at the bottom left.
std::shared_ptr<Mesh> CreateQuadMesh();
// A 1x1x1 cube centred on the origin with 24 vertices and outward face normals.
std::shared_ptr<Mesh> CreateCubeMesh();

}  // namespace Engine
