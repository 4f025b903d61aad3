// Colour symbols: a simple shape per palette colour (and one for every other key), so that a
// snake and its hole can be matched by shape as well as by colour. All shapes are generated
// into one shared atlas texture, so every symbol on the board draws from the same texture.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/render/Sprite.h"

namespace Brisklane {

enum class SymbolShape { Circle, Triangle, Square, Diamond, Star, Cross, Bar, Ring };

class ColorSymbols {
public:
    static constexpr int SHAPE_COUNT = 8;
    static constexpr int CELL_PIXELS = 32;  // one shape's square in the atlas

    // The shape of a colour key: one per palette colour in palette order, the ring for any
    // key outside the palette (drawn grey).
    static SymbolShape ShapeFor(const std::string& colorKey);
    static const char* ShapeName(SymbolShape shape);
    // Whether the point (u, v) of the shape's square, both in -1..1 with v up, is inside it.
    static bool Covers(SymbolShape shape, float u, float v);

    // Generates the atlas: every shape in white, anti-aliased, on a transparent square.
    ColorSymbols();
    // The shape's sprite, one world unit across, centred.
    const std::shared_ptr<Engine::Sprite>& SpriteFor(SymbolShape shape) const {
        return sprites_[static_cast<size_t>(shape)];
    }
    const std::shared_ptr<Engine::Texture2D>& texture() const { return texture_; }

private:
    std::shared_ptr<Engine::Texture2D> texture_;
    std::array<std::shared_ptr<Engine::Sprite>, SHAPE_COUNT> sprites_;
};

}  // namespace Brisklane
