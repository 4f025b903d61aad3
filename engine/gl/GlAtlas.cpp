#include "engine/gl/GlAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/gl/GlShaders.h"
#include "engine/gl/GlState.h"

namespace Engine {
namespace {

// Space around every item, so that filtering and the smaller mipmaps blend in little of the
// neighbours. The rows above an item up to its shelf's top are padding too, so the last shelf
// blends with blank rows at its top edge.
constexpr int PADDING = 2;
constexpr int WHITE_SIZE = 4;
// A shelf takes items up to this many pixels shorter than itself before a new one is opened.
constexpr int SHELF_SLACK = 6;
// White with no cover: glyph edges blend towards white, not black, in the mipmaps.
constexpr uint8_t BLANK[4] = {255, 255, 255, 0};
// The most shelves the atlas can hold (items at least one pixel high), room kept up front so
// that opening a shelf never allocates.
constexpr int MOST_SHELVES = TextureAtlas::SIZE / (1 + PADDING);

int LevelSize(int level) {
    return TextureAtlas::SIZE >> level;
}

size_t LevelBytes(int level) {
    return static_cast<size_t>(LevelSize(level)) * LevelSize(level) * 4;
}

// Where level `level` (1 or more) starts in the block of the smaller levels.
size_t SmallerOffset(int level) {
    size_t offset = 0;
    for (int l = 1; l < level; ++l)
        offset += LevelBytes(l);
    return offset;
}

// `value` / 2^level, rounded up.
int ShiftUp(int value, int level) {
    return (value + (1 << level) - 1) >> level;
}

// One row of the level above, as read by the box filter: blank rows have no bytes of their own.
struct SourceRow {
    const uint8_t* bytes;
    int step;  // bytes from one texel to the next: 0 on a blank row
};

}  // namespace

void TextureAtlas::Area::Add(const Area& other) {
    if (other.Empty()) return;
    if (Empty()) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
}

TextureAtlas::Area TextureAtlas::Area::Halved() const {
    if (Empty()) return {};
    return {x0 >> 1, y0 >> 1, ShiftUp(x1, 1), ShiftUp(y1, 1)};
}

TextureAtlas::TextureAtlas()
    : pixels_(new uint8_t[LevelBytes(0)]), smaller_(new uint8_t[SmallerOffset(LEVELS)]) {
    shelves_.reserve(MOST_SHELVES);
    const Rect white = *Reserve(WHITE_SIZE, WHITE_SIZE);
    for (int y = 0; y < WHITE_SIZE; ++y) {
        for (int x = 0; x < WHITE_SIZE; ++x)
            Pixel(white.x + x, white.y + y)[3] = 255;
    }
    Changed(white);
    const AtlasArea area = AreaOf(white);
    whiteUv_ = (area.uvMin + area.uvMax) * 0.5f;
}

TextureAtlas::~TextureAtlas() {
    if (!texture_) return;
    glState.Deleted(texture_);
    gl.DeleteTextures(1, &texture_);
}

uint8_t* TextureAtlas::Texel(int level, int x, int y) {
    if (level == 0) return Pixel(x, y);
    return &smaller_[SmallerOffset(level) + (static_cast<size_t>(y) * LevelSize(level) + x) * 4];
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
        FillBlankRows(top_);
    }
    const Rect rect{best->x, best->y, width, height};
    best->x += w;
    return rect;
}

// Level 0 rows are written blank as shelves open, so the pages of rows no shelf reaches are
// never touched.
void TextureAtlas::FillBlankRows(int rows) {
    if (rows <= rows_[0]) return;
    for (uint8_t *texel = Texel(0, 0, rows_[0]), *end = Texel(0, 0, rows); texel < end; texel += 4)
        std::memcpy(texel, BLANK, 4);
    rows_[0] = rows;
}

void TextureAtlas::Changed(const Rect& rect) {
    // Rows not uploaded yet go up whole with everything on them.
    if (rect.y >= uploadedRows_) return;
    dirty_.Add({rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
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
    Changed(rect);
}

GLuint TextureAtlas::Id() {
    if (!texture_) {
        gl.GenTextures(1, &texture_);
        glState.BindTexture(UNIT_MAIN, texture_);
        gl.TexStorage2D(GL_TEXTURE_2D, LEVELS, GL_RGBA8, SIZE, SIZE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Small labels are drawn well below the size they are rasterised at; mipmaps keep them
        // smooth.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    return texture_;
}

GLuint TextureAtlas::Texture() {
    Id();
    // The rows of shelves opened since the last upload and the items changed below them go up
    // apart, so that an item far below a new shelf does not send every row between them.
    std::array<Area, 2> areas{Area{0, uploadedRows_, SIZE, rows_[0]}, dirty_};
    if (areas[0].Empty() && areas[1].Empty()) return texture_;
    glState.BindTexture(UNIT_MAIN, texture_);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0; level < LEVELS; ++level) {
        if (level > 0) {
            for (Area& area : areas)
                area = area.Halved();
            // One blank row above the data is made and uploaded too: filtering at the top edge
            // of the last shelf reads it, and the texture's rows never uploaded are undefined.
            const int rows = std::min(LevelSize(level), ShiftUp(rows_[0], level) + 1);
            if (rows_[level] < rows) {
                areas[0].Add({0, rows_[level], LevelSize(level), rows});
                rows_[level] = rows;
            }
        }
        for (const Area& area : areas) {
            if (area.Empty()) continue;
            if (level > 0) Downsample(level, area);
            Upload(level, area);
        }
    }
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    uploadedRows_ = rows_[0];
    dirty_ = {};
    return texture_;
}

// Each texel of `area` becomes the mean of the 2 x 2 texels under it in the level above, in
// straight RGBA; rows of the level above that hold nothing count as blank.
void TextureAtlas::Downsample(int level, const Area& area) {
    const int sourceRows = rows_[level - 1];
    const auto sourceRow = [&](int y) {
        return y < sourceRows ? SourceRow{Texel(level - 1, 0, y), 4} : SourceRow{BLANK, 0};
    };
    for (int y = area.y0; y < area.y1; ++y) {
        const SourceRow lower = sourceRow(2 * y);
        const SourceRow upper = sourceRow(2 * y + 1);
        uint8_t* out = Texel(level, area.x0, y);
        for (int x = area.x0; x < area.x1; ++x, out += 4) {
            const uint8_t* a = lower.bytes + 2 * x * lower.step;
            const uint8_t* b = a + lower.step;
            const uint8_t* c = upper.bytes + 2 * x * upper.step;
            const uint8_t* d = c + upper.step;
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<uint8_t>((a[i] + b[i] + c[i] + d[i] + 2) >> 2);
        }
    }
}

void TextureAtlas::Upload(int level, const Area& area) {
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, LevelSize(level));
    gl.TexSubImage2D(GL_TEXTURE_2D, level, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0,
                     GL_RGBA, GL_UNSIGNED_BYTE, Texel(level, area.x0, area.y0));
}

}  // namespace Engine
