// One RGBA texture holding the interface's glyphs, its small images and a white block for
// plain rectangles, so that a whole interface is drawn with one texture bound. Items are
// packed on shelves as they first appear and stay for the atlas's life. The atlas keeps every
// mipmap level in memory, made by a box filter as items are added, and uploads only the part
// of each level that changed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gl/GlApi.h"
#include "engine/render/Texture2D.h"

namespace Engine {

// Where an item lies in the atlas, in texture coordinates.
struct AtlasArea {
    Vec2 uvMin{0.0f};
    Vec2 uvMax{0.0f};
    float lodBias = 0.0f;  // for the vertices: images made without mipmaps sample level 0 only
};

class TextureAtlas {
public:
    static constexpr int SIZE = 1024;
    // Mipmap levels, from SIZE x SIZE down to 1 x 1.
    static constexpr int LEVELS = 11;
    // Images larger than this on either side keep a texture of their own.
    static constexpr int MAX_IMAGE_SIZE = 256;
    // Vertex LOD bias that keeps sampling on the full-size level.
    static constexpr float FULL_SIZE_ONLY = -16.0f;

    TextureAtlas();
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;  // pixels, y from the bottom row
    };
    // Room for a width x height item, or nothing when the atlas is full.
    std::optional<Rect> Reserve(int width, int height);
    // The RGBA bytes of pixel (x, y) of a reserved rectangle; call Changed() with the
    // rectangle after writing. Where nothing is written a pixel is white with no cover.
    uint8_t* Pixel(int x, int y) { return &pixels_[(static_cast<size_t>(y) * SIZE + x) * 4]; }
    void Changed(const Rect& rect);
    AtlasArea AreaOf(const Rect& rect) const;

    // A point inside the white block: plain rectangles sample it.
    Vec2 whiteUv() const { return whiteUv_; }
    // The area of `texture`'s pixels, copied in on first use and again after it changes;
    // nothing for a texture that is too large, filtered by nearest pixel, repeating, or that
    // no longer fits (it is then drawn from its own texture).
    std::optional<AtlasArea> Image(const Texture2D& texture);

    // The name of the GL texture, made on first use; what it shows is uploaded by Texture().
    GLuint Id();
    // The GL texture with everything added so far uploaded.
    GLuint Texture();

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    struct ImageEntry {
        uint64_t version = 0;
        Rect rect;
        bool placed = false;
    };
    // Texels [x0, x1) x [y0, y1) of one level.
    struct Area {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x0 >= x1 || y0 >= y1; }
        void Add(const Area& other);
        // The texels of the next smaller level that these texels are filtered into.
        Area Halved() const;
    };
    uint8_t* Texel(int level, int x, int y);
    void CopyImage(const Texture2D& texture, const Rect& rect);
    void FillBlankRows(int rows);
    void Downsample(int level, const Area& area);
    void Upload(int level, const Area& area);

    // Level 0, then levels 1 to LEVELS - 1 one after the other. Allocated without
    // initialisation: only rows below rows_[level] hold texels, the ones above are blank.
    std::unique_ptr<uint8_t[]> pixels_;
    std::unique_ptr<uint8_t[]> smaller_;
    std::array<int, LEVELS> rows_{};
    int uploadedRows_ = 0;  // level 0 rows sent to the texture
    Area dirty_;            // texels changed below uploadedRows_ since the last upload
    std::vector<Shelf> shelves_;
    int top_ = 0;  // first row no shelf uses
    std::unordered_map<uint64_t, ImageEntry> images_;
    Vec2 whiteUv_{0.0f};
    GLuint texture_ = 0;
};

}  // namespace Engine
