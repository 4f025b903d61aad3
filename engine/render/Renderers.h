// Scene components that make things visible: sprite, mesh and line-strip renderers and the
// directional light. They hold data only; a render back end (GL or null) reads them each frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"

namespace Engine {

// Shared by every renderer: drawing order among transparent items and the shadow flags.
class Renderer : public Component {
public:
    int sortingOrder = 0;  // transparent items: higher draws later, over lower ones
    bool castShadows = true;
    bool receiveShadows = true;

protected:
    void ReadRendererFields(FieldReader& reader);
};

// Draws a sprite in the object's xy plane, tinted; always alpha blended.
class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() { castShadows = receiveShadows = false; }
    std::shared_ptr<Sprite> sprite;
    Color color{1.0f};
    // Unlit sprite material; null uses the default sprite shader.
    std::shared_ptr<Material> material;

    // Scene fields: "sprite" (image path below the assets root), "pixelsPerUnit", "color",
    // "sortingOrder".
    void Deserialize(FieldReader& reader) override;
};

// The mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    // Scene field "mesh": "Quad" or "Cube".
    void Deserialize(FieldReader& reader) override;
};

class MeshRenderer : public Renderer {
public:
    // Null draws with a white lit material.
    std::shared_ptr<Material> material;
    // Scene fields: "material" (asset name under Materials/), "castShadows", "receiveShadows",
    // "sortingOrder".
    void Deserialize(FieldReader& reader) override;
};

// A polyline drawn as a triangle ribbon: width and colour run from start to end, with rounded
// caps and corners, the texture stretched once along the whole strip (v across the width).
class LineStrip : public Renderer {
public:
    LineStrip() { castShadows = receiveShadows = false; }
    std::vector<Vec3> points;  // world space when useWorldSpace, else the object's local space
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor{1.0f};
    Color endColor{1.0f};
    int numCapVertices = 0;     // extra vertices of each round end cap; 0 = square end
    int numCornerVertices = 0;  // extra vertices of each round corner; 0 = mitred joint
    // Unlit sprite material; null uses the default sprite shader.
    std::shared_ptr<Material> material;

    void SetPositions(const std::vector<Vec3>& newPoints) { points = newPoints; }
    // Scene fields: "points" ([[x, y, z], ...]), "startWidth", "endWidth", "startColor",
    // "endColor", "numCapVertices", "numCornerVertices", "useWorldSpace", "sortingOrder".
    void Deserialize(FieldReader& reader) override;
};

enum class LightType { Directional };
enum class LightShadows { None, Hard, Soft };

// A directional light: it shines along the object's forward (+z) axis.
class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.0f};
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 1.0f;  // 0: shadows invisible, 1: fully dark (ambient only)

    Vec3 direction() const;  // unit vector the light travels along
    // Scene fields: "color", "intensity", "shadows" ("None", "Hard", "Soft"), "shadowStrength".
    void Deserialize(FieldReader& reader) override;
};

// Registers SpriteRenderer, MeshFilter, MeshRenderer, LineStrip and Light by class name.
void RegisterRenderComponents();

}  // namespace Engine
