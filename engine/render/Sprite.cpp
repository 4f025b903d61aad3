/*
 * Builds sprites and converts their pixel rectangle into normalized texture coordinates; a scene
 * field goes from path to decoded texture to a whole-image sprite made through Create.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, TextureRect rect,
                                       Vec2 pivot, float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->rect = rect;
    sprite->pivot = pivot;
    // The floor keeps worldSize() from dividing by zero or by a negative scale. The field is
    // public, so a later direct write bypasses it.
    sprite->pixelsPerUnit = std::max(pixelsPerUnit, 1e-4f);
    return sprite;
}

Vec2 Sprite::uvMin() const {
    if (!texture) return Vec2(0.0f);
    // A rect at x = 32 in a texture 128 pixels wide starts at u = 0.25.
    return Vec2(rect.x / texture->width(), rect.y / texture->height());
}

Vec2 Sprite::uvMax() const {
    if (!texture) return Vec2(1.0f);
    return Vec2((rect.x + rect.width) / texture->width(),
                (rect.y + rect.height) / texture->height());
}

void ReadSpriteField(FieldReader& reader, const char* field, std::shared_ptr<Sprite>& out,
                     float pixelsPerUnit) {
    std::string path;
    reader.Read(field, path);
    const World* world = World::Current();
    // An empty path, or no current world to resolve it against, leaves out untouched and reports
    // nothing.
    if (path.empty() || !world) return;
    std::string error;
    auto texture = LoadTextureFile(world->assets.Resolve(path).string(), &error);
    if (!texture) {
        reader.Fail(field, error);
        return;
    }
    // Measured before the move below, which empties texture.
    const TextureRect rect{0, 0, static_cast<float>(texture->width()),
                           static_cast<float>(texture->height())};
    out = Sprite::Create(std::move(texture), rect, {0.5f, 0.5f}, pixelsPerUnit);
}

}  // namespace Engine
