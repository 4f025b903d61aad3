// The platform-independent half of GlyphFont: the metrics cache, packing rendered glyphs into
// the atlas and uploading it.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/gl/GlText.h"

namespace Engine {

GlyphFont::GlyphFont(FacePtr face, float ascent, float lineHeight)
    : face_(std::move(face)),
      ascent_(ascent),
      lineHeight_(lineHeight),
      pixels_(static_cast<size_t>(ATLAS_SIZE) * ATLAS_SIZE * 4, 0) {
    // Colour is white everywhere and alpha starts at 0. Filtering between a glyph and the gap
    // beside it therefore blends only alpha, and no dark fringe appears.
    for (size_t i = 0; i < pixels_.size(); i += 4)
        pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
}

// Results are kept per codepoint, including the default metrics of a failed measurement, so
// Measure runs once for each.
GlyphMetrics GlyphFont::Glyph(uint32_t codepoint) const {
    if (auto it = metrics_.find(codepoint); it != metrics_.end()) return it->second;
    return metrics_.emplace(codepoint, Measure(codepoint)).first->second;
}

const AtlasGlyph& GlyphFont::AtlasEntry(uint32_t codepoint) {
    if (auto it = atlas_.find(codepoint); it != atlas_.end()) return it->second;
    AtlasGlyph glyph;
    // The result of Rasterise is not needed: on failure `glyph` keeps visible == false. That entry
    // is cached too, so a missing or unplaced character is not tried again.
    if (codepoint != ' ' && HasGlyph(codepoint)) Rasterise(codepoint, glyph);
    return atlas_.emplace(codepoint, glyph).first->second;
}

// Packs glyphs left to right in rows, each row as high as its tallest glyph. The pen marks the
// lower left corner of the next cell, and `out` is written only on success.
bool GlyphFont::Place(const uint8_t* coverage, int width, int height, int pitch, int stride,
                      AtlasGlyph& out) {
    if (width <= 0 || height <= 0) return false;
    // When the glyph and its padding no longer fit in the row, the pen moves above the tallest
    // glyph so far. This comes before the height test, which must see the final penY_.
    if (penX_ + width + PADDING > ATLAS_SIZE) {
        penX_ = 0;
        penY_ += rowHeight_ + PADDING;
        rowHeight_ = 0;
    }
    if (penY_ + height + PADDING > ATLAS_SIZE) {
        if (!fullReported_) {
            Log::Warning("Text: the glyph atlas is full; further characters are not drawn");
            fullReported_ = true;
        }
        return false;
    }
    // The atlas is stored bottom row first like every texture, so glyph row y (top down) goes
    // to atlas row (top of the cell) - y.
    const int cellTop = penY_ + height - 1;
    // With penY_ 10 and height 5, cellTop is 14: glyph row 0 lands in atlas row 14 and row 4 in
    // row 10. Only alpha is written, leaving the white colour intact.
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = coverage + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* dest = &pixels_[(static_cast<size_t>(cellTop - y) * ATLAS_SIZE + penX_) * 4];
        for (int x = 0; x < width; ++x)
            dest[x * 4 + 3] = row[x * stride];
    }
    const float size = static_cast<float>(ATLAS_SIZE);
    out.uvMin = Vec2(static_cast<float>(penX_), static_cast<float>(penY_)) / size;
    out.uvMax = Vec2(static_cast<float>(penX_ + width), static_cast<float>(penY_ + height)) / size;
    out.visible = true;
    // The pen moves last, because the texture coordinates above are taken from its old position.
    penX_ += width + PADDING;
    rowHeight_ = std::max(rowHeight_, height);
    dirty_ = true;
    return true;
}

// Creates the texture on first use and uploads the whole image if glyphs were placed since the
// last call. Call it after the AtlasEntry calls of a draw, or their new glyphs are not in the
// texture yet.
GLuint GlyphFont::AtlasTexture() {
    if (!texture_) {
        gl.GenTextures(1, &texture_);
        gl.BindTexture(GL_TEXTURE_2D, texture_);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    if (dirty_) {
        gl.BindTexture(GL_TEXTURE_2D, texture_);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ATLAS_SIZE, ATLAS_SIZE, 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, pixels_.data());
        // Small labels are drawn well below the reference size; mipmaps keep them smooth.
        gl.GenerateMipmap(GL_TEXTURE_2D);
        dirty_ = false;
    }
    return texture_;
}

}  // namespace Engine
