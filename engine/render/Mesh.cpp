/*
 * Builds the quad and cube primitives and computes flat normals for indexed meshes. Triangle
 * winding decides which way a face points, and the primitives' hand-set normals agree with what
 * FaceNormal gives for their index order. RecalculateNormals may add vertices and rewrite indices,
 * so indices saved outside the mesh can point to a different face's vertex afterwards.
 */
#include "engine/render/Mesh.h"

#include <atomic>

namespace Engine {
namespace {

uint64_t NextMeshId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// The order of the corners sets the sign: (0,0,0), (1,0,0), (0,1,0) gives +z. A triangle with
// almost no area has no usable direction and gets +y instead of a division by zero.
Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    return length > 1e-12f ? n / length : Vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

void Mesh::RecalculateNormals() {
    std::vector<bool> assigned(vertices.size(), false);
    normals.assign(vertices.size(), Vec3(0.0f));
    // Leftover indices that do not fill a triangle are ignored: with 7 indices, two triangles are
    // processed. Vertices that no triangle uses keep a zero normal.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (triangles[t] >= vertices.size() || triangles[t + 1] >= vertices.size() ||
            triangles[t + 2] >= vertices.size()) {
            continue;
        }
        const Vec3 n = FaceNormal(vertices[triangles[t]], vertices[triangles[t + 1]],
                                  vertices[triangles[t + 2]]);
        for (size_t corner = t; corner < t + 3; ++corner) {
            const uint32_t v = triangles[corner];
            if (!assigned[v]) {
                assigned[v] = true;
                // The first face to reach a vertex keeps it. Later faces within about 0.8 degrees
                // (dot 0.9999) share it; others get a copy.
                normals[v] = n;
            } else if (glm::dot(normals[v], n) < 0.9999f) {
                // Split: the copy keeps every attribute and takes this face's normal.
                vertices.push_back(vertices[v]);
                normals.push_back(n);
                if (uv.size() > v) uv.push_back(uv[v]);
                if (colors.size() > v) colors.push_back(colors[v]);
                assigned.push_back(true);
                // Only this corner moves to the copy, so triangles handled earlier keep their
                // vertex and normal.
                triangles[corner] = static_cast<uint32_t>(vertices.size() - 1);
            }
        }
    }
    MarkChanged();
}

void Mesh::Bounds(Vec3& min, Vec3& max) const {
    min = max = Vec3(0.0f);
    if (vertices.empty()) return;
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    min = max = vertices[0];
    for (const Vec3& v : vertices) {
        min = glm::min(min, v);
        max = glm::max(max, v);
    }
}

std::shared_ptr<Mesh> CreateQuadMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {
        {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    mesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh->normals.assign(4, Vec3(0.0f, 0.0f, -1.0f));
    // Both triangles wind so that their cross product points along -z, matching the normals above.
    mesh->triangles = {0, 3, 1, 3, 0, 2};
    return mesh;
}

std::shared_ptr<Mesh> CreateCubeMesh() {
    auto mesh = std::make_shared<Mesh>();
    // Each face: its normal and two axes spanning it (u x v = normal).
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& face : faces) {
        const Vec3& n = face[0];
        const Vec3& u = face[1];
        const Vec3& v = face[2];
        const auto base = static_cast<uint32_t>(mesh->vertices.size());
        const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Vec2& c : corners) {
            // On the +x face, corner (1, -1) becomes (0.5, 0.5, -0.5) with uv (1, 0).
            mesh->vertices.push_back(0.5f * (n + c.x * u + c.y * v));
            mesh->normals.push_back(n);
            mesh->uv.push_back((c + 1.0f) * 0.5f);
        }
        // Since u x v = n, this order faces outward. The second face has base 4 and adds 4, 5, 6,
        // 4, 6, 7.
        mesh->triangles.insert(mesh->triangles.end(),
                               {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

}  // namespace Engine
