#include "engine/gl/GlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// The rows and columns of a rendered glyph surface that carry ink.
struct InkBox {
    int minX = 0, minY = 0, maxX = -1, maxY = -1;  // inclusive; empty when max < min
    bool empty() const { return maxX < minX || maxY < minY; }
};

InkBox FindInk(const SDL_Surface& surface) {
    InkBox box{surface.w, surface.h, -1, -1};
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch;
        for (int x = 0; x < surface.w; ++x) {
            if (row[x * 4 + 3] == 0) continue;  // ABGR8888 in memory: R G B A
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    }
    return box;
}

}  // namespace

std::string GlyphFont::DefaultFontPath() {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

std::unique_ptr<GlyphFont> GlyphFont::Open(const std::string& path, TextureAtlas& atlas,
                                           std::string* error) {
    if (path.empty()) {
        if (error) *error = "the DejaVu Sans font (fonts-dejavu-core) is not installed";
        return nullptr;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (error) *error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), REFERENCE_SIZE);
    if (!font) {
        if (error) *error = path + ": cannot open the font: " + TTF_GetError();
        return nullptr;
    }
    return std::unique_ptr<GlyphFont>(new GlyphFont(font, atlas));
}

GlyphFont::GlyphFont(TTF_Font* font, TextureAtlas& atlas)
    : font_(font),
      ascent_(static_cast<float>(TTF_FontAscent(font))),
      lineHeight_(static_cast<float>(TTF_FontLineSkip(font))),
      atlas_(atlas) {}

GlyphFont::~GlyphFont() {
    TTF_CloseFont(font_);
}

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
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    GlyphMetrics m;
    if (TTF_GlyphMetrics32(font_, codepoint, &minX, &maxX, &minY, &maxY, &advance) == 0) {
        m = {static_cast<float>(advance), static_cast<float>(minX), static_cast<float>(maxX),
             static_cast<float>(minY), static_cast<float>(maxY)};
    }
    return metrics_.Add(codepoint, m);
}

const AtlasGlyph& GlyphFont::AtlasEntry(uint32_t codepoint) {
    if (const AtlasGlyph* known = glyphs_.Find(codepoint)) return *known;
    AtlasGlyph glyph;
    if (codepoint != ' ' && TTF_GlyphIsProvided32(font_, codepoint)) Rasterise(codepoint, glyph);
    return glyphs_.Add(codepoint, glyph);
}

bool GlyphFont::Rasterise(uint32_t codepoint, AtlasGlyph& out) {
    SDL_Surface* rendered =
        TTF_RenderGlyph32_Blended(font_, codepoint, SDL_Color{255, 255, 255, 255});
    if (!rendered) return false;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return false;
    const InkBox ink = FindInk(*surface);
    const std::optional<TextureAtlas::Rect> cell =
        ink.empty() ? std::nullopt
                    : atlas_.Reserve(ink.maxX - ink.minX + 1, ink.maxY - ink.minY + 1);
    if (!cell) {
        if (!ink.empty() && !fullReported_) {
            Log::Warning("Text: the glyph atlas is full; further characters are not drawn");
            fullReported_ = true;
        }
        SDL_FreeSurface(surface);
        return false;
    }
    // The atlas is stored bottom row first like every texture, so surface row y (top down)
    // goes to atlas row (top of the cell) - y.
    const int cellTop = cell->y + cell->height - 1;
    for (int y = 0; y < cell->height; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) +
                          (ink.minY + y) * surface->pitch + ink.minX * 4;
        for (int x = 0; x < cell->width; ++x)
            atlas_.Pixel(cell->x + x, cellTop - y)[3] = row[x * 4 + 3];
    }
    SDL_FreeSurface(surface);
    atlas_.Changed();
    const AtlasArea area = atlas_.AreaOf(*cell);
    out.uvMin = area.uvMin;
    out.uvMax = area.uvMax;
    out.visible = true;
    return true;
}

}  // namespace Engine
