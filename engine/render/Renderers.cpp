/*
 * Fills the visible scene components from their scene fields and registers them by name. Each
 * Deserialize reads over the component's current values, and the three renderers first read their
 * common fields through ReadRendererFields. Names in the data become objects here: a mesh name
 * builds a primitive and a material name loads a file. Values that do not fit are reported through
 * reader.Fail.
 */
#include "engine/render/Renderers.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Engine {

// Sprites and line strips switch both shadow flags off in their constructors, so these reads start
// from false for them and from true for meshes.
void Renderer::ReadRendererFields(FieldReader& reader) {
    reader.Read("sortingOrder", sortingOrder);
    reader.Read("castShadows", castShadows);
    reader.Read("receiveShadows", receiveShadows);
}

void SpriteRenderer::Deserialize(FieldReader& reader) {
    ReadRendererFields(reader);
    reader.Read("color", color);
    float pixelsPerUnit = 100.0f;
    // Has to come before the sprite is read, which takes this scale as an argument.
    reader.Read("pixelsPerUnit", pixelsPerUnit);
    ReadSpriteField(reader, "sprite", sprite, pixelsPerUnit);
}

void MeshFilter::Deserialize(FieldReader& reader) {
    std::string primitive;
    reader.Read("mesh", primitive);
    if (primitive == "Quad") {
        // Each filter gets a mesh of its own, so changing its vertices does not affect other
        // objects.
        mesh = CreateQuadMesh();
    } else if (primitive == "Cube") {
        mesh = CreateCubeMesh();
    } else if (!primitive.empty()) {
        reader.Fail("mesh", "expected \"Quad\" or \"Cube\", got '" + primitive + "'");
    }
}

void MeshRenderer::Deserialize(FieldReader& reader) {
    ReadRendererFields(reader);
    std::string materialName;
    reader.Read("material", materialName);
    // No name keeps the current material, and null is a valid one.
    if (materialName.empty()) return;
    std::string error;
    // A failed load leaves material null, replacing whatever was set before.
    material = LoadMaterial(world().assets, materialName, &error);
    if (!material) reader.Fail("material", error);
}

void LineStrip::Deserialize(FieldReader& reader) {
    ReadRendererFields(reader);
    reader.Read("useWorldSpace", useWorldSpace);
    reader.Read("startWidth", startWidth);
    reader.Read("endWidth", endWidth);
    reader.Read("startColor", startColor);
    reader.Read("endColor", endColor);
    reader.Read("numCapVertices", numCapVertices);
    reader.Read("numCornerVertices", numCornerVertices);
    if (const nlohmann::json* raw = reader.Raw("points")) {
        // Points are collected aside and moved in only when all are valid, so one bad entry leaves
        // the old line whole. An empty list clears it.
        std::vector<Vec3> parsed;
        // A bare number such as 5 is iterated as a single element, itself, and then fails the
        // array check.
        for (const auto& p : *raw) {
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
                !p[2].is_number()) {
                reader.Fail("points", "expected a list of [x, y, z]");
                return;
            }
            parsed.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        }
        points = std::move(parsed);
    }
}

Vec3 Light::direction() const {
    return glm::normalize(transform().forward());
}

void Light::Deserialize(FieldReader& reader) {
    reader.Read("color", color);
    reader.Read("intensity", intensity);
    reader.Read("shadowStrength", shadowStrength);
    std::string mode;
    reader.Read("shadows", mode);
    if (mode == "None") {
        shadows = LightShadows::None;
    } else if (mode == "Hard") {
        shadows = LightShadows::Hard;
    } else if (mode == "Soft") {
        // The names are case-sensitive. An empty mode falls through all the branches and keeps the
        // current setting, Soft on a new light.
        shadows = LightShadows::Soft;
    } else if (!mode.empty()) {
        reader.Fail("shadows", "expected \"None\", \"Hard\" or \"Soft\"");
    }
}

// Renderer is not registered, being only the shared base of three of these. A new component type
// needs its own line here.
void RegisterRenderComponents() {
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<LineStrip>("LineStrip");
    ComponentRegistry::Register<Light>("Light");
}

}  // namespace Engine
