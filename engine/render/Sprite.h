// Sprites: a rectangle of a texture with a pivot and a pixels-per-unit scale.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace Engine {

struct TextureRect {
    float x = 0.0f;  // pixels from the texture's left edge
    float y = 0.0f;  // pixels from the texture's bottom edge
    float width = 0.0f;
    float height = 0.0f;
};

class Sprite {
public:
    // A sprite sharing `texture`; pivot (0..1 of the rect) is the point the object's origin sits
    // on.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, TextureRect rect,
                                          Vec2 pivot, float pixelsPerUnit = 100.0f);

    std::shared_ptr<Texture2D> texture;
    TextureRect rect;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;

    // Size in world units at scale 1.
    Vec2 worldSize() const { return Vec2(rect.width, rect.height) / pixelsPerUnit; }
    // Texture coordinates of the rect's bottom-left and top-right corners.
    Vec2 uvMin() const;
    Vec2 uvMax() const;
};

class FieldReader;
// Reads a scene field holding an image path below the assets root into a whole-image sprite
// with a centred pivot; a file that cannot be loaded is reported on the field.
void ReadSpriteField(FieldReader& reader, const char* field, std::shared_ptr<Sprite>& out,
                     float pixelsPerUnit = 100.0f);

}  // namespace Engine
