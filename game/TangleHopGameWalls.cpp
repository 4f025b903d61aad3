// Merged walls: edge-connected wall cells become one block mesh and one top outline per group,
// plus a thin band around the whole board. Every build starts from scratch.
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>

#include "engine/core/World.h"
#include "game/TangleHopGame.h"

namespace Brisklane {
namespace {

using Engine::Mesh;

constexpr float HALF_CELL = TangleHopGame::CELL_SIZE / 2.0f;
constexpr float BLOCK_TOP = 0.135f;
// Sits 0.001 above BLOCK_TOP so that the outline and the block's top face do not share a plane,
// where they would flicker against each other.
constexpr float WALL_OUTLINE_HEIGHT = 0.136f;
constexpr float BORDER_HEIGHT = 0.002f;

// Appends a quad of four fresh vertices split into the triangles (1, 2, 3) and (1, 3, 4).
void AddQuad(Mesh& mesh, Vec3 v1, Vec3 v2, Vec3 v3, Vec3 v4) {
    // Read before the insert, so the indices point at the new vertices: in a mesh that already
    // holds 4, the triangles are 4, 5, 6 and 4, 6, 7.
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {v1, v2, v3, v4});
    mesh.triangles.insert(mesh.triangles.end(),
                          {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A flat quad at height y facing up.
void AddFlatQuad(Mesh& mesh, float y, float xLow, float xHigh, float zLow, float zHigh) {
    AddQuad(mesh, {xLow, y, zLow}, {xLow, y, zHigh}, {xHigh, y, zHigh}, {xHigh, y, zLow});
}

// Edges of a cell's square on the board plane.
struct CellEdges {
    float x0, x1, z0, z1;
};

// Grid y runs against world z: the neighbour at y + 1 lies beyond z0, the one at y - 1 beyond z1.
// The mesh builders pick their sides by this. origin.y is not used.
CellEdges EdgesOf(Cell c, Vec3 origin) {
    const float cx = origin.x + static_cast<float>(c.x) * TangleHopGame::CELL_SIZE;
    const float cz = origin.z - static_cast<float>(c.y) * TangleHopGame::CELL_SIZE;
    return {cx - HALF_CELL, cx + HALF_CELL, cz - HALF_CELL, cz + HALF_CELL};
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> mesh) {
    mesh->RecalculateNormals();
    return mesh;
}

// Diagonals are left out, so walls that touch only at a corner fall into separate groups.
constexpr std::array<Cell, 4> NEIGHBOURS{Cell{1, 0}, Cell{-1, 0}, Cell{0, -1}, Cell{0, 1}};

// The cell `step` away from `c`, or none beyond the 32-bit range, where no cell can be.
std::optional<Cell> Neighbour(Cell c, Cell step) {
    // Widened first, because adding to a 32-bit coordinate at its limit would overflow: 2147483647
    // + 1 becomes 2147483648 here, fails the range test and gives no cell.
    const int64_t x = static_cast<int64_t>(c.x) + step.x;
    const int64_t y = static_cast<int64_t>(c.y) + step.y;
    constexpr int64_t LOW = std::numeric_limits<int32_t>::min();
    constexpr int64_t HIGH = std::numeric_limits<int32_t>::max();
    if (x < LOW || x > HIGH || y < LOW || y > HIGH) return std::nullopt;
    return Cell(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

bool HasNeighbour(const CellSet& cells, Cell c, int dx, int dy) {
    const std::optional<Cell> n = Neighbour(c, Cell(dx, dy));
    return n && cells.contains(*n);
}

}  // namespace

// Breadth-first flood fill from each cell not reached before. Walls at (0,0), (1,0), (1,1) and
// (2,2) give two groups, as (2,2) meets (1,1) only diagonally. No cells give no groups.
std::vector<CellSet> TangleHopGame::WallGroups(const CellSet& cells) {
    std::vector<CellSet> groups;
    CellSet visited;
    std::deque<Cell> frontier;
    for (Cell start : cells) {
        if (!visited.insert(start).second) continue;
        // The reference stays valid because no other group is added until this flood has drained
        // the frontier.
        CellSet& group = groups.emplace_back();
        frontier.push_back(start);
        while (!frontier.empty()) {
            const Cell c = frontier.front();
            frontier.pop_front();
            group.insert(c);
            for (Cell step : NEIGHBOURS) {
                const std::optional<Cell> n = Neighbour(c, step);
                // Marked on entering the queue, not on leaving it, so a cell beside several queued
                // ones is queued once.
                if (n && cells.contains(*n) && visited.insert(*n).second) frontier.push_back(*n);
            }
        }
    }
    return groups;
}

// Adds a top for each cell and a side for each open edge, with no bottom face. Two cells side by
// side give 2 tops and 6 sides, so 8 quads or 32 vertices.
std::shared_ptr<Mesh> TangleHopGame::BuildWallBlockMesh(const CellSet& group, Vec3 origin) {
    auto mesh = std::make_shared<Mesh>();
    const float top = BLOCK_TOP;
    for (Cell c : group) {
        const auto [x0, x1, z0, z1] = EdgesOf(c, origin);
        AddFlatQuad(*mesh, top, x0, x1, z0, z1);
        // Sides only where the group ends (the board's edge included), wound to face outwards
        // so they are lit and seen from outside the block.
        if (!HasNeighbour(group, c, 1, 0)) {
            AddQuad(*mesh, {x1, 0, z1}, {x1, 0, z0}, {x1, top, z0}, {x1, top, z1});
        }
        if (!HasNeighbour(group, c, -1, 0)) {
            AddQuad(*mesh, {x0, 0, z0}, {x0, 0, z1}, {x0, top, z1}, {x0, top, z0});
        }
        if (!HasNeighbour(group, c, 0, -1)) {
            AddQuad(*mesh, {x0, 0, z1}, {x1, 0, z1}, {x1, top, z1}, {x0, top, z1});
        }
        if (!HasNeighbour(group, c, 0, 1)) {
            AddQuad(*mesh, {x1, 0, z0}, {x0, 0, z0}, {x0, top, z0}, {x1, top, z0});
        }
    }
    return Finish(mesh);
}

// The bands lie inside the wall cells. A lone wall at (0,0) on a 3 by 3 board gets two, towards
// (1,0) and (0,1). The mesh stays empty when no edge faces a board cell outside the group, so
// callers must expect that.
std::shared_ptr<Mesh> TangleHopGame::BuildWallOutlineMesh(const CellSet& group, int cols, int rows,
                                                          Vec3 origin) {
    auto mesh = std::make_shared<Mesh>();
    const float w = WALL_OUTLINE_WIDTH;
    const float y = WALL_OUTLINE_HEIGHT;
    auto onBoard = [&](Cell c) { return c.x >= 0 && c.y >= 0 && c.x < cols && c.y < rows; };
    auto in = [&](int dx, int dy, Cell c) { return HasNeighbour(group, c, dx, dy); };
    // A band along an edge that faces a free board cell; the board's border gets none.
    auto faces = [&](int dx, int dy, Cell c) {
        const std::optional<Cell> n = Neighbour(c, Cell(dx, dy));
        return n && onBoard(*n) && !in(dx, dy, c);
    };
    // A concave corner: both edge neighbours are walls of the group, the diagonal is not.
    auto concave = [&](int dx, int dy, Cell c) {
        return in(dx, 0, c) && in(0, dy, c) && !in(dx, dy, c);
    };
    for (Cell c : group) {
        const auto [x0, x1, z0, z1] = EdgesOf(c, origin);
        if (faces(1, 0, c)) AddFlatQuad(*mesh, y, x1 - w, x1, z0, z1);
        if (faces(-1, 0, c)) AddFlatQuad(*mesh, y, x0, x0 + w, z0, z1);
        if (faces(0, -1, c)) AddFlatQuad(*mesh, y, x0, x1, z1 - w, z1);
        if (faces(0, 1, c)) AddFlatQuad(*mesh, y, x0, x1, z0, z0 + w);
        // The neighbours' bands stop at this cell's corner and would leave a notch of w by w. With
        // walls (0,0), (1,0) and (0,1), concave(1, 1) fills it for cell (0,0) at its x1, z0
        // corner.
        if (concave(1, -1, c)) AddFlatQuad(*mesh, y, x1 - w, x1, z1 - w, z1);
        if (concave(-1, -1, c)) AddFlatQuad(*mesh, y, x0, x0 + w, z1 - w, z1);
        if (concave(1, 1, c)) AddFlatQuad(*mesh, y, x1 - w, x1, z0, z0 + w);
        if (concave(-1, 1, c)) AddFlatQuad(*mesh, y, x0, x0 + w, z0, z0 + w);
    }
    return Finish(mesh);
}

// Lays one quad per edge cell on each side, inwards from the rim: 5 columns and 4 rows give 18
// quads.
std::shared_ptr<Mesh> TangleHopGame::BuildBorderMesh(int cols, int rows, Vec3 origin,
                                                     float outlineWidth) {
    auto mesh = std::make_shared<Mesh>();
    const float w = outlineWidth;
    const float y = BORDER_HEIGHT;
    const float X0 = origin.x - HALF_CELL;
    const float X1 = origin.x + (static_cast<float>(cols) - 1.0f) * CELL_SIZE + HALF_CELL;
    const float Z1 = origin.z + HALF_CELL;
    // Rows advance towards lower z, so row 0 touches Z1 and the last row touches Z0. With 4 rows
    // the last centre is 3 cells from the origin, and half a cell more reaches the rim.
    const float Z0 = origin.z - (static_cast<float>(rows) - 1.0f) * CELL_SIZE - HALF_CELL;
    for (int x = 0; x < cols; ++x) {
        const CellEdges e = EdgesOf({x, 0}, origin);
        AddFlatQuad(*mesh, y, e.x0, e.x1, Z1 - w, Z1);
    }
    for (int x = 0; x < cols; ++x) {
        const CellEdges e = EdgesOf({x, 0}, origin);
        AddFlatQuad(*mesh, y, e.x0, e.x1, Z0, Z0 + w);
    }
    for (int r = 0; r < rows; ++r) {
        const CellEdges e = EdgesOf({0, r}, origin);
        AddFlatQuad(*mesh, y, X0, X0 + w, e.z0, e.z1);
    }
    for (int r = 0; r < rows; ++r) {
        const CellEdges e = EdgesOf({0, r}, origin);
        AddFlatQuad(*mesh, y, X1 - w, X1, e.z0, e.z1);
    }
    return Finish(mesh);
}

namespace {

// A child of the board at the world origin drawing a world-space mesh.
GameObject* SpawnMeshObject(TangleHopGame& board, const char* name, std::shared_ptr<Mesh> mesh,
                            std::shared_ptr<Engine::Material> material, bool shadows) {
    GameObject* object = board.world().CreateObject(name, &board.gameObject());
    // The vertices already include the grid origin, so an offset or turn here would move the mesh
    // off its cells. The quaternion is the identity, w first.
    object->transform.SetPosition(Vec3(0.0f));
    object->transform.SetRotation(Engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    object->AddComponent<Engine::MeshFilter>()->mesh = std::move(mesh);
    auto* renderer = object->AddComponent<Engine::MeshRenderer>();
    renderer->material = std::move(material);
    renderer->castShadows = renderer->receiveShadows = shadows;
    return object;
}

}  // namespace

// Old objects go first, otherwise a repeated call would draw new walls over the old ones. The list
// also holds the border, so that is replaced too.
void TangleHopGame::BuildMergedWallVisuals() {
    for (const auto& handle : _mergedWallObjects) {
        if (GameObject* object = handle.Get()) world().Destroy(object);
    }
    _mergedWallObjects.clear();
    for (const CellSet& group : WallGroups(_wallPositions)) {
        _mergedWallObjects.emplace_back(SpawnMeshObject(
            *this, "MergedWall", BuildWallBlockMesh(group, gridOrigin_), _wallMaterial, true));
        auto outline = BuildWallOutlineMesh(group, cols_, rows_, gridOrigin_);
        // Tested after the block is stored, so a group that fills the whole board still gets its
        // block.
        if (outline->vertices.empty()) continue;
        _mergedWallObjects.emplace_back(
            SpawnMeshObject(*this, "WallOutline", std::move(outline), _wallOutlineMaterial, false));
    }
    BuildBorderOutline(WALL_OUTLINE_WIDTH);
}

// Appends without removing an earlier border, so the list must have been cleared first, as
// BuildMergedWallVisuals does.
void TangleHopGame::BuildBorderOutline(float outlineWidth) {
    _mergedWallObjects.emplace_back(SpawnMeshObject(
        *this, "GridBorderOutline", BuildBorderMesh(cols_, rows_, gridOrigin_, outlineWidth),
        _wallOutlineMaterial, false));
}

}  // namespace Brisklane
