// GlyphFont's rasteriser on the desktop: SDL2_ttf.
#include "engine/gl/GlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

namespace Engine {
namespace {

// The rows and columns of a rendered glyph surface that carry ink.
struct InkBox {
    int minX = 0, minY = 0, maxX = -1, maxY = -1;  // inclusive; empty when max < min
    bool empty() const { return maxX < minX || maxY < minY; }
};

// Scans the alpha of each pixel. The box starts inside out, so a 10 by 12 surface without ink
// returns {10, 12, -1, -1}, which empty() recognises, and the first inked pixel sets both ends of
// each axis.
InkBox FindInk(const SDL_Surface& surface) {
    InkBox box{surface.w, surface.h, -1, -1};
    for (int y = 0; y < surface.h; ++y) {
        // Rows are stepped by pitch, since SDL may pad them beyond w * 4 bytes.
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

struct GlyphFont::Face {
    TTF_Font* font;
};

// The font belongs to the Face and is closed first, while the pointer to it can still be read.
void GlyphFont::FaceDeleter::operator()(Face* face) const {
    TTF_CloseFont(face->font);
    delete face;
}

std::string GlyphFont::DefaultFontPath() {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
        // With an error_code the check does not throw; a path that cannot be examined counts as
        // absent and the next one is tried.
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
    // SDL_ttf counts its initialisations, so a later Open finds it running and does not start it
    // again.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (error) *error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), REFERENCE_SIZE);
    if (!font) {
        if (error) *error = path + ": cannot open the font: " + TTF_GetError();
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. From here the FacePtr owns the font
    // and closes it with the GlyphFont.
    return std::unique_ptr<GlyphFont>(
        new GlyphFont(FacePtr(new Face{font}), static_cast<float>(TTF_FontAscent(font)),
                      static_cast<float>(TTF_FontLineSkip(font)), atlas));
}

GlyphFont::~GlyphFont() = default;

// Values are in pixels at REFERENCE_SIZE, with minY and maxY measured from the baseline. A failed
// lookup gives default metrics instead of an error.
GlyphMetrics GlyphFont::Measure(uint32_t codepoint) const {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(face_->font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0)
        return {};
    return {static_cast<float>(advance), static_cast<float>(minX), static_cast<float>(maxX),
            static_cast<float>(minY), static_cast<float>(maxY)};
}

bool GlyphFont::HasGlyph(uint32_t codepoint) const {
    return TTF_GlyphIsProvided32(face_->font, codepoint) != 0;
}

bool GlyphFont::Rasterise(uint32_t codepoint, AtlasGlyph& out) {
    SDL_Surface* rendered =
        TTF_RenderGlyph32_Blended(face_->font, codepoint, SDL_Color{255, 255, 255, 255});
    if (!rendered) return false;
    // The conversion fixes the byte order that FindInk and the pointer below rely on. It makes a
    // new surface, so the rendered one can be freed at once, even when the conversion fails.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return false;
    const InkBox ink = FindInk(*surface);
    bool placed = false;
    if (!ink.empty()) {
        // Points at the alpha byte of the top left inked pixel; Place then steps 4 bytes per pixel
        // and reads alpha alone. Ink in columns 2 to 9 and rows 5 to 14 gives a width of 8, a
        // height of 10 and a start at 5 * pitch + 11.
        const auto* first = static_cast<const uint8_t*>(surface->pixels) +
                            ink.minY * surface->pitch + ink.minX * 4 + 3;
        placed =
            Place(first, ink.maxX - ink.minX + 1, ink.maxY - ink.minY + 1, surface->pitch, 4, out);
    }
    // Place has copied the coverage by now, so the surface may go.
    SDL_FreeSurface(surface);
    return placed;
}

}  // namespace Engine
