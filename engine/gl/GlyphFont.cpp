// The platform-independent half of GlyphFont: the metrics and glyph caches and placing rendered
// glyphs in the interface atlas.
#include <optional>

#include "engine/core/Log.h"
#include "engine/gl/GlText.h"

namespace Engine {

GlyphFont::GlyphFont(FacePtr face, float ascent, float lineHeight, TextureAtlas& atlas)
    : face_(std::move(face)), ascent_(ascent), lineHeight_(lineHeight), atlas_(atlas) {}

template <class T>
const T* GlyphFont::Known<T>::Find(uint32_t codepoint) const {
    if (codepoint < DIRECT) return present[codepoint] ? &direct[codepoint] : nullptr;
    const auto it = others.find(codepoint);
    return it != others.end() ? &it->second : nullptr;
}

template <class T>
const T& GlyphFont::Known<T>::Add(uint32_t codepoint, const T& value) {
    if (codepoint >= DIRECT) return others.emplace(codepoint, value).first->second;
    direct[codepoint] = value;
    present[codepoint] = true;
    return direct[codepoint];
}

GlyphMetrics GlyphFont::Glyph(uint32_t codepoint) const {
    if (const GlyphMetrics* known = metrics_.Find(codepoint)) return *known;
    return metrics_.Add(codepoint, Measure(codepoint));
}

const AtlasGlyph& GlyphFont::AtlasEntry(uint32_t codepoint) {
    if (const AtlasGlyph* known = glyphs_.Find(codepoint)) return *known;
    AtlasGlyph glyph;
    if (codepoint != ' ' && HasGlyph(codepoint)) Rasterise(codepoint, glyph);
    return glyphs_.Add(codepoint, glyph);
}

bool GlyphFont::Place(const uint8_t* coverage, int width, int height, int pitch, int stride,
                      AtlasGlyph& out) {
    if (width <= 0 || height <= 0) return false;
    const std::optional<TextureAtlas::Rect> cell = atlas_.Reserve(width, height);
    if (!cell) {
        if (!fullReported_) {
            Log::Warning("Text: the glyph atlas is full; further characters are not drawn");
            fullReported_ = true;
        }
        return false;
    }
    // The atlas is stored bottom row first like every texture, so glyph row y (top down) goes
    // to atlas row (top of the cell) - y.
    const int cellTop = cell->y + cell->height - 1;
    for (int y = 0; y < cell->height; ++y) {
        const uint8_t* row = coverage + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < cell->width; ++x)
            atlas_.Pixel(cell->x + x, cellTop - y)[3] = row[x * stride];
    }
    atlas_.Changed(*cell);
    const AtlasArea area = atlas_.AreaOf(*cell);
    out.uvMin = area.uvMin;
    out.uvMax = area.uvMax;
    out.visible = true;
    return true;
}

}  // namespace Engine
