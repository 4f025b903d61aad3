// Merged walls: edge-connected groups, the block and outline meshes of each group with their
// quad counts and bounds, the board's border band, and the objects a build leaves in the game.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <optional>

#include "GameplayFixture.h"
#include "apps/tanglehop/HeadlessSession.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "game/TangleHopGame.h"

namespace {

using Brisklane::CellSet;
using Brisklane::TangleHopGame;
using Engine::Cell;
using Engine::Mesh;
using Engine::Vec3;

constexpr float CELL = TangleHopGame::CELL_SIZE;
constexpr float H = CELL / 2.0f;
constexpr float W = TangleHopGame::WALL_OUTLINE_WIDTH;

struct QuadCounts {
    int tops = 0;   // faces pointing up
    int sides = 0;  // faces pointing sideways
};

// Every quad is four fresh vertices and two triangles, so the face normal of its first vertex
// tells what kind of face it is.
QuadCounts CountQuads(const Mesh& mesh) {
    EXPECT_EQ(mesh.triangles.size() % 6, 0u);
    QuadCounts counts;
    for (size_t q = 0; q * 6 < mesh.triangles.size(); ++q) {
        const Vec3 n = mesh.normals[mesh.triangles[q * 6]];
        if (n.y > 0.99f) {
            ++counts.tops;
        } else if (std::fabs(n.y) < 0.01f) {
            ++counts.sides;
        } else {
            ADD_FAILURE() << "quad " << q << " is neither flat nor upright";
        }
    }
    return counts;
}

Vec3 Centre(Cell c, Vec3 origin) {
    return {origin.x + c.x * CELL, 0.0f, origin.z - c.y * CELL};
}

struct WallCase {
    const char* name;
    int cols, rows;
    std::vector<Cell> cells;
    size_t groups;
    int blockTops, blockSides;
    int outlineQuads;  // bands plus inner-corner squares, over all groups
    size_t outlineObjects;
};

// Cases print as their names in test listings.
void PrintTo(const WallCase& c, std::ostream* os) {
    *os << c.name;
}

class WallGroupsTable : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallGroupsTable, GroupsBlocksAndOutlines) {
    const WallCase& c = GetParam();
    const Vec3 origin = TangleHopGame::GridOriginFor(c.cols, c.rows);
    const CellSet cells(c.cells.begin(), c.cells.end());
    const auto groups = TangleHopGame::WallGroups(cells);
    ASSERT_EQ(groups.size(), c.groups);
    QuadCounts block;
    int outlineQuads = 0;
    size_t outlineObjects = 0;
    size_t cellsInGroups = 0;
    for (const CellSet& group : groups) {
        cellsInGroups += group.size();
        const auto blockMesh = TangleHopGame::BuildWallBlockMesh(group, origin);
        const QuadCounts q = CountQuads(*blockMesh);
        block.tops += q.tops;
        block.sides += q.sides;
        Vec3 lo, hi;
        blockMesh->Bounds(lo, hi);
        EXPECT_FLOAT_EQ(lo.y, 0.0f);
        EXPECT_FLOAT_EQ(hi.y, 0.135f);

        const auto outline = TangleHopGame::BuildWallOutlineMesh(group, c.cols, c.rows, origin);
        outlineQuads += static_cast<int>(outline->triangles.size() / 6);
        if (outline->vertices.empty()) continue;
        ++outlineObjects;
        EXPECT_EQ(CountQuads(*outline).sides, 0) << "the outline lies flat on the block top";
        Vec3 olo, ohi;
        outline->Bounds(olo, ohi);
        EXPECT_FLOAT_EQ(olo.y, 0.136f);
        EXPECT_FLOAT_EQ(ohi.y, 0.136f);
        EXPECT_GE(olo.x, lo.x - 1e-6f) << "the outline stays inside its block";
        EXPECT_LE(ohi.x, hi.x + 1e-6f);
        EXPECT_GE(olo.z, lo.z - 1e-6f);
        EXPECT_LE(ohi.z, hi.z + 1e-6f);
    }
    EXPECT_EQ(cellsInGroups, cells.size());
    EXPECT_EQ(block.tops, c.blockTops);
    EXPECT_EQ(block.sides, c.blockSides);
    EXPECT_EQ(outlineQuads, c.outlineQuads);
    EXPECT_EQ(outlineObjects, c.outlineObjects);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WallGroupsTable,
    ::testing::Values(
        // Away from the border: a top, four sides and four bands.
        WallCase{"SingleCell", 6, 6, {{2, 2}}, 1, 1, 4, 4, 1},
        // On the left edge: the block keeps its outer side, the outline has no band there.
        WallCase{"EdgeCell", 6, 6, {{0, 2}}, 1, 1, 4, 3, 1},
        // Touching only at a corner: two groups, and no inner-corner squares.
        WallCase{"DiagonalPair", 6, 6, {{1, 1}, {2, 2}}, 2, 2, 8, 8, 2},
        WallCase{"Square2x2", 6, 6, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 1, 4, 8, 8, 1},
        // 8 bands plus the square in the concave corner of the L.
        WallCase{"LShape", 6, 6, {{1, 1}, {1, 2}, {2, 2}}, 1, 3, 8, 9, 1},
        // No free board cell next to any wall: sides all round, but no outline object.
        WallCase{"FullBoard",
                 3,
                 3,
                 {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
                 1,
                 9,
                 12,
                 0,
                 0},
        // A straight run of three with its middle broken: two separate blocks.
        WallCase{"BrokenMiddleOfRun", 6, 6, {{1, 2}, {3, 2}}, 2, 2, 8, 8, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WallMesh, SingleCellBlockCoversItsCellExactly) {
    const Vec3 origin = TangleHopGame::GridOriginFor(7, 10);
    const auto mesh = TangleHopGame::BuildWallBlockMesh(CellSet{{3, 4}}, origin);
    Vec3 lo, hi;
    mesh->Bounds(lo, hi);
    const Vec3 c = Centre({3, 4}, origin);
    EXPECT_NEAR(lo.x, c.x - H, 1e-6f);
    EXPECT_NEAR(hi.x, c.x + H, 1e-6f);
    EXPECT_NEAR(lo.z, c.z - H, 1e-6f);
    EXPECT_NEAR(hi.z, c.z + H, 1e-6f);
    // The sides face away from the block so they are lit from outside.
    for (size_t q = 0; q * 6 < mesh->triangles.size(); ++q) {
        const uint32_t v = mesh->triangles[q * 6];
        const Vec3 n = mesh->normals[v];
        if (n.y > 0.5f) continue;
        const Vec3 outwards = mesh->vertices[v] - Vec3(c.x, mesh->vertices[v].y, c.z);
        EXPECT_GT(glm::dot(n, outwards), 0.0f) << "side quad " << q;
    }
}

TEST(WallMesh, LShapeGetsOneSquareInItsConcaveCorner) {
    const Vec3 origin = TangleHopGame::GridOriginFor(6, 6);
    const auto outline =
        TangleHopGame::BuildWallOutlineMesh(CellSet{{1, 1}, {1, 2}, {2, 2}}, 6, 6, origin);
    // The concave corner is the up-right corner of the L's corner cell (1, 2): its neighbours
    // (2, 2) and (1, 1) are walls, the diagonal (2, 1) is free.
    const Vec3 c = Centre({1, 2}, origin);
    const float x1 = c.x + H, z1 = c.z + H;
    int squares = 0;
    for (size_t q = 0; q * 6 < outline->triangles.size(); ++q) {
        Vec3 lo(1e9f), hi(-1e9f);
        for (int k = 0; k < 4; ++k) {
            const Vec3 v = outline->vertices[outline->triangles[q * 6] + k];
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        const bool isSquare =
            std::fabs((hi.x - lo.x) - W) < 1e-5f && std::fabs((hi.z - lo.z) - W) < 1e-5f;
        if (!isSquare) continue;
        ++squares;
        EXPECT_NEAR(lo.x, x1 - W, 1e-5f);
        EXPECT_NEAR(hi.x, x1, 1e-5f);
        EXPECT_NEAR(lo.z, z1 - W, 1e-5f);
        EXPECT_NEAR(hi.z, z1, 1e-5f);
    }
    EXPECT_EQ(squares, 1);
}

TEST(WallMesh, BorderBandRunsInsideTheBoardEdge) {
    const int cols = 7, rows = 10;
    const Vec3 origin = TangleHopGame::GridOriginFor(cols, rows);
    const auto border = TangleHopGame::BuildBorderMesh(cols, rows, origin, W);
    EXPECT_EQ(border->triangles.size() / 6, static_cast<size_t>(2 * cols + 2 * rows));
    Vec3 lo, hi;
    border->Bounds(lo, hi);
    EXPECT_NEAR(lo.x, -cols * CELL / 2, 1e-5f);
    EXPECT_NEAR(hi.x, cols * CELL / 2, 1e-5f);
    EXPECT_NEAR(lo.z, -rows * CELL / 2, 1e-5f);
    EXPECT_NEAR(hi.z, rows * CELL / 2, 1e-5f);
    EXPECT_FLOAT_EQ(lo.y, 0.002f);
    EXPECT_FLOAT_EQ(hi.y, 0.002f);
    EXPECT_EQ(CountQuads(*border).tops, 2 * cols + 2 * rows);
}

}  // namespace

namespace TangleHop::Testing {
namespace {

namespace fs = std::filesystem;

size_t ObjectsNamed(Engine::World& world, const std::string& name) {
    size_t count = 0;
    std::vector<Engine::GameObject*> pending;
    for (Engine::GameObject* root : world.RootObjects())
        pending.push_back(root);
    while (!pending.empty()) {
        Engine::GameObject* object = pending.back();
        pending.pop_back();
        if (object->name == name && !object->destroyPending()) ++count;
        for (Engine::GameObject* child : object->children())
            pending.push_back(child);
    }
    return count;
}

TEST_F(GameplayFixture, WallBuildListsBlocksOutlinesAndBorderInOrder) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{5, 7}}}}, {{"orange", 5, 0}},
                           {{1, 1}, {1, 2}, {2, 2}, {4, 4}})});
    const auto frames = Play({}, 2);
    const json& walls = frames[1]["mergedWallObjects"];
    EXPECT_EQ(walls["counts"]["MergedWall"], 2);
    EXPECT_EQ(walls["counts"]["WallOutline"], 2);
    EXPECT_EQ(walls["names"].back(), "GridBorderOutline");
    EXPECT_EQ(walls["names"].size(), 5u);
    EXPECT_EQ(walls["names"][1], "WallOutline") << "each block is followed by its outline";
}

TEST_F(GameplayFixture, BoardWithoutWallsBuildsOnlyTheBorder) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 1}}}}, {{"orange", 5, 0}})});
    auto session = StartSession();
    const json frame = session->Step({});
    EXPECT_EQ(frame["mergedWallObjects"]["names"], json::array({"GridBorderOutline"}));
    EXPECT_EQ(ObjectsNamed(session->world(), "GridGround"), 1u);
}

TEST_F(GameplayFixture, BreakingTheMiddleOfARunRebuildsTwoBlocksAndDropsTheOldOnes) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{5, 7}}}}, {{"orange", 5, 0}},
                           {{1, 3}, {2, 3}, {3, 3}})});
    // Unlocked with U; the first-use popup was seen before, so the click starts the mode.
    std::ofstream(prefsFile_) << json{{"TangleHop_CurrentLevel", 0},
                                      {"BoosterSeen_WallDestroy", 1}};
    auto session = StartSession();
    session->Step({KeyPress(1, Engine::Key::U)});
    session->Step({Click(2, "WallDestroyer_PowerUp")});
    session->Step({Down(3, 2, 3)});
    const json frame = session->Step({Up(4, 2, 3)});
    EXPECT_EQ(frame["levelObstacles"], json::array({{1, 3}, {3, 3}}));
    EXPECT_EQ(frame["mergedWallObjects"]["counts"]["MergedWall"], 2);
    EXPECT_EQ(frame["mergedWallObjects"]["counts"]["WallOutline"], 2);
    EXPECT_EQ(ObjectsNamed(session->world(), "MergedWall"), 2u) << "the old block is gone";
    EXPECT_EQ(ObjectsNamed(session->world(), "GridBorderOutline"), 1u);
    EXPECT_EQ(ObjectsNamed(session->world(), "Obstacle_2_3"), 0u);
    EXPECT_EQ(ObjectsNamed(session->world(), "Obstacle_1_3"), 1u);
}

Engine::MeshRenderer* FirstRendererNamed(Engine::World& world, const std::string& name) {
    for (Engine::Component* c : world.AllComponents()) {
        auto* renderer = dynamic_cast<Engine::MeshRenderer*>(c);
        if (renderer && renderer->gameObject().name == name) return renderer;
    }
    return nullptr;
}

class WallMaterialTest : public GameplayFixture {
protected:
    // The level's wall material asset: none, or this text.
    void SetWallMaterial(const std::optional<std::string>& text) {
        fs::remove(dataDir_ / "Materials");  // the shipped folder is only linked
        if (!text) return;
        fs::create_directories(dataDir_ / "Materials");
        std::ofstream(dataDir_ / "Materials" / "SnakeWallAndGround.json") << *text;
    }
    // Starts the level and returns the error lines logged meanwhile.
    std::vector<std::string> StartLevel() {
        WriteLevels({LevelJson(6, 8, 90, {{"orange", {{5, 7}}}}, {{"orange", 5, 0}}, {{2, 2}})});
        std::vector<std::string> errors;
        const int id = Engine::Log::AddListener([&](Engine::LogLevel level, std::string_view line) {
            if (level == Engine::LogLevel::Error) errors.emplace_back(line);
        });
        session_ = StartSession();
        session_->Step({});
        Engine::Log::RemoveListener(id);
        return errors;
    }
    Engine::Material& MaterialOf(const std::string& name) {
        Engine::MeshRenderer* renderer = FirstRendererNamed(session_->world(), name);
        EXPECT_TRUE(renderer && renderer->material) << name;
        return *renderer->material;
    }

    std::unique_ptr<HeadlessSession> session_;
};

TEST_F(WallMaterialTest, AuthoredMaterialGivesTheWallsItsLookAndLaterMaterialsItsShader) {
    SetWallMaterial(R"({"shader": "Standard", "color": [0.5, 0.4, 0.3, 1]})");
    EXPECT_TRUE(StartLevel().empty());
    EXPECT_EQ(MaterialOf("MergedWall").shader->name, "Standard");
    EXPECT_EQ(MaterialOf("MergedWall").color, Engine::Color(0.5f, 0.4f, 0.3f, 1.0f));
    EXPECT_EQ(MaterialOf("WallOutline").shader->name, "Standard");
    EXPECT_FLOAT_EQ(MaterialOf("WallOutline").GetFloat("_Glossiness", -1.0f), 0.0f);
    EXPECT_NEAR(MaterialOf("WallOutline").color.y, 177 / 255.0f, 1e-6f);
    EXPECT_EQ(MaterialOf("GridGround").shader->name, "Lit") << "the ground is built before";
}

TEST_F(WallMaterialTest, MissingMaterialMeansPlainWhiteLitWallsAndNoComplaint) {
    SetWallMaterial(std::nullopt);
    EXPECT_TRUE(StartLevel().empty());
    EXPECT_EQ(MaterialOf("MergedWall").shader->name, "Lit");
    EXPECT_EQ(MaterialOf("MergedWall").color, Engine::Color(1.0f));
    EXPECT_FLOAT_EQ(MaterialOf("MergedWall").GetFloat("_Smoothness", -1.0f), 0.0f);
}

TEST_F(WallMaterialTest, BrokenMaterialIsReportedWithItsFileAndTheWallsStillDraw) {
    SetWallMaterial(R"({"shader": "Lit", "color": "grey"})");
    const auto errors = StartLevel();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Materials/SnakeWallAndGround.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("color"), std::string::npos) << errors[0];
    EXPECT_EQ(MaterialOf("MergedWall").color, Engine::Color(1.0f));
}

}  // namespace
}  // namespace TangleHop::Testing

namespace {

// Cells at the ends of the integer range have no neighbour beyond it: no wrap-around joins them,
// and the sanitizer build fails on any overflow on the way.
TEST(WallMesh, CellsAtTheEndsOfTheIntegerRangeStayApart) {
    const CellSet cells{{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
    const auto groups = TangleHopGame::WallGroups(cells);
    ASSERT_EQ(groups.size(), 3u);
    for (const CellSet& group : groups) {
        EXPECT_EQ(TangleHopGame::BuildWallBlockMesh(group, Vec3(0.0f))->triangles.size(), 5u * 6)
            << "a top and four sides";
        EXPECT_TRUE(TangleHopGame::BuildWallOutlineMesh(group, 6, 6, Vec3(0.0f))->vertices.empty());
    }
}

}  // namespace
