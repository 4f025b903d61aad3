// The interface font: DejaVu Sans, measured for the text layout and drawn from the interface
// atlas, which it adds glyphs to as new characters appear. The caches and the atlas placement
// are shared (GlyphFont.cpp); the rasteriser is stb_truetype (GlyphRaster.cpp).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gl/GlAtlas.h"
#include "engine/ui/Graphics.h"

namespace Engine {

struct AtlasGlyph {
    Vec2 uvMin{0.0f};
    Vec2 uvMax{0.0f};
    bool visible = false;  // false for glyphs without ink (spaces, missing characters)
};

class GlyphFont final : public FontMetrics {
public:
    // Opens the font at `path`, its glyphs to go into `atlas` (which must outlive it); null with
    // the reason in *error (text is then not drawn).
    static std::unique_ptr<GlyphFont> Open(const std::string& path, TextureAtlas& atlas,
                                           std::string* error);
    ~GlyphFont() override;
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    float referenceSize() const override { return REFERENCE_SIZE; }
    GlyphMetrics Glyph(uint32_t codepoint) const override;
    float ascent() const override { return ascent_; }
    float lineHeight() const override { return lineHeight_; }

    // Where the glyph lies in the atlas; rasterised on first use.
    const AtlasGlyph& AtlasEntry(uint32_t codepoint);

    // The DejaVu Sans file of the platform, or empty when it is not installed.
    static std::string DefaultFontPath();

private:
    static constexpr int REFERENCE_SIZE = 48;

    // The rasteriser's font, defined and freed by the platform's file.
    struct Face;
    struct FaceDeleter {
        void operator()(Face* face) const;
    };
    using FacePtr = std::unique_ptr<Face, FaceDeleter>;

    GlyphFont(FacePtr face, float ascent, float lineHeight, TextureAtlas& atlas);
    // The platform's part: the metrics of a glyph, whether the font has it, and rendering it
    // (which hands the coverage to Place).
    GlyphMetrics Measure(uint32_t codepoint) const;
    bool HasGlyph(uint32_t codepoint) const;
    bool Rasterise(uint32_t codepoint, AtlasGlyph& out);
    // Copies a glyph's coverage into the atlas: `height` rows top down, `pitch` bytes apart,
    // `width` values `stride` bytes apart. False when it is empty or the atlas is full.
    bool Place(const uint8_t* coverage, int width, int height, int pitch, int stride,
               AtlasGlyph& out);

    FacePtr face_;
    float ascent_ = 0.0f;
    float lineHeight_ = 0.0f;
    // Latin-1 characters are looked up in place, so a label showing one for the first time
    // allocates nothing; others are kept in the maps.
    static constexpr uint32_t DIRECT = 256;
    template <class T>
    struct Known {
        std::array<T, DIRECT> direct{};
        std::array<bool, DIRECT> present{};
        std::unordered_map<uint32_t, T> others;
        const T* Find(uint32_t codepoint) const;
        const T& Add(uint32_t codepoint, const T& value);
    };
    mutable Known<GlyphMetrics> metrics_;
    Known<AtlasGlyph> glyphs_;
    TextureAtlas& atlas_;
    bool fullReported_ = false;
};

}  // namespace Engine
