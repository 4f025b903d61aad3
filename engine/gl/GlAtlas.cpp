#include "engine/gl/GlAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/gl/GlShaders.h"
#include "engine/gl/GlState.h"

namespace Engine {
namespace {

// Space around every item, so that filtering and the smaller mipmaps blend in little of the
// neighbours.
constexpr int PADDING = 2;
constexpr int WHITE_SIZE = 4;
// A shelf takes items up to this many pixels shorter than itself before a new one is opened.
constexpr int SHELF_SLACK = 6;

}  // namespace

TextureAtlas::TextureAtlas() : pixels_(static_cast<size_t>(SIZE) * SIZE * 4, 0) {
    // White with no cover: glyph edges blend towards white, not black, in the mipmaps.
    for (size_t i = 0; i < pixels_.size(); i += 4)
        pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
    const Rect white = *Reserve(WHITE_SIZE, WHITE_SIZE);
    for (int y = 0; y < WHITE_SIZE; ++y) {
        for (int x = 0; x < WHITE_SIZE; ++x)
            Pixel(white.x + x, white.y + y)[3] = 255;
    }
    const AtlasArea area = AreaOf(white);
    whiteUv_ = (area.uvMin + area.uvMax) * 0.5f;
}

TextureAtlas::~TextureAtlas() {
    if (!texture_) return;
    glState.Deleted(texture_);
    gl.DeleteTextures(1, &texture_);
}

std::optional<TextureAtlas::Rect> TextureAtlas::Reserve(int width, int height) {
    const int w = width + PADDING;
    const int h = height + PADDING;
    if (w > SIZE || h > SIZE) return std::nullopt;
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_) {
        if (shelf.height < h || shelf.height > h + SHELF_SLACK || shelf.x + w > SIZE) continue;
        if (!best || shelf.height < best->height) best = &shelf;
    }
    if (!best) {
        if (top_ + h > SIZE) return std::nullopt;
        best = &shelves_.emplace_back(Shelf{top_, h, 0});
        top_ += h;
    }
    const Rect rect{best->x, best->y, width, height};
    best->x += w;
    return rect;
}

AtlasArea TextureAtlas::AreaOf(const Rect& rect) const {
    const float size = static_cast<float>(SIZE);
    return {
        Vec2(static_cast<float>(rect.x), static_cast<float>(rect.y)) / size,
        Vec2(static_cast<float>(rect.x + rect.width), static_cast<float>(rect.y + rect.height)) /
            size};
}

std::optional<AtlasArea> TextureAtlas::Image(const Texture2D& texture) {
    if (texture.width() > MAX_IMAGE_SIZE || texture.height() > MAX_IMAGE_SIZE ||
        texture.filterMode == FilterMode::Point || texture.wrapMode == WrapMode::Repeat) {
        return std::nullopt;
    }
    ImageEntry& entry = images_[texture.id()];
    if (entry.version == 0) {
        const std::optional<Rect> rect = Reserve(texture.width(), texture.height());
        entry.placed = rect.has_value();
        if (rect) entry.rect = *rect;
    }
    if (!entry.placed) return std::nullopt;
    if (entry.version != texture.version()) {
        CopyImage(texture, entry.rect);
        entry.version = texture.version();
    }
    AtlasArea area = AreaOf(entry.rect);
    if (!texture.mipmaps()) area.lodBias = FULL_SIZE_ONLY;
    return area;
}

void TextureAtlas::CopyImage(const Texture2D& texture, const Rect& rect) {
    const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
    for (int y = 0; y < rect.height; ++y) {
        std::memcpy(Pixel(rect.x, rect.y + y), &texture.bytes()[static_cast<size_t>(y) * rowBytes],
                    rowBytes);
    }
    dirty_ = true;
}

GLuint TextureAtlas::Id() {
    if (!texture_) {
        gl.GenTextures(1, &texture_);
        glState.BindTexture(UNIT_MAIN, texture_);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    return texture_;
}

GLuint TextureAtlas::Texture() {
    Id();
    if (dirty_) {
        glState.BindTexture(UNIT_MAIN, texture_);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels_.data());
        // Small labels are drawn well below the size they are rasterised at; mipmaps keep them
        // smooth.
        gl.GenerateMipmap(GL_TEXTURE_2D);
        dirty_ = false;
    }
    return texture_;
}

}  // namespace Engine
