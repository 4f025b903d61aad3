#include "engine/render/Sprite.h"

#include <algorithm>

namespace Engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, TextureRect rect,
                                       Vec2 pivot, float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->rect = rect;
    sprite->pivot = pivot;
    sprite->pixelsPerUnit = std::max(pixelsPerUnit, 1e-4f);
    return sprite;
}

Vec2 Sprite::uvMin() const {
    if (!texture) return Vec2(0.0f);
    return Vec2(rect.x / texture->width(), rect.y / texture->height());
}

Vec2 Sprite::uvMax() const {
    if (!texture) return Vec2(1.0f);
    return Vec2((rect.x + rect.width) / texture->width(),
                (rect.y + rect.height) / texture->height());
}

}  // namespace Engine
