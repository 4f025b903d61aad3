#include "engine/gl/GlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/gl/GlShaders.h"
#include "engine/gl/GlState.h"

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

std::unique_ptr<GlyphFont> GlyphFont::Open(const std::string& path, std::string* error) {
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
    return std::unique_ptr<GlyphFont>(new GlyphFont(font));
}

GlyphFont::GlyphFont(TTF_Font* font)
    : font_(font),
      ascent_(static_cast<float>(TTF_FontAscent(font))),
      lineHeight_(static_cast<float>(TTF_FontLineSkip(font))),
      pixels_(static_cast<size_t>(ATLAS_SIZE) * ATLAS_SIZE * 4, 0) {
    for (size_t i = 0; i < pixels_.size(); i += 4)
        pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
}

GlyphFont::~GlyphFont() {
    if (texture_) {
        glState.Deleted(texture_);
        gl.DeleteTextures(1, &texture_);
    }
    TTF_CloseFont(font_);
}

GlyphMetrics GlyphFont::Glyph(uint32_t codepoint) const {
    if (auto it = metrics_.find(codepoint); it != metrics_.end()) return it->second;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    GlyphMetrics m;
    if (TTF_GlyphMetrics32(font_, codepoint, &minX, &maxX, &minY, &maxY, &advance) == 0) {
        m = {static_cast<float>(advance), static_cast<float>(minX), static_cast<float>(maxX),
             static_cast<float>(minY), static_cast<float>(maxY)};
    }
    metrics_.emplace(codepoint, m);
    return m;
}

const AtlasGlyph& GlyphFont::AtlasEntry(uint32_t codepoint) {
    if (auto it = atlas_.find(codepoint); it != atlas_.end()) return it->second;
    AtlasGlyph glyph;
    if (codepoint != ' ' && TTF_GlyphIsProvided32(font_, codepoint)) Rasterise(codepoint, glyph);
    return atlas_.emplace(codepoint, glyph).first->second;
}

bool GlyphFont::Rasterise(uint32_t codepoint, AtlasGlyph& out) {
    SDL_Surface* rendered =
        TTF_RenderGlyph32_Blended(font_, codepoint, SDL_Color{255, 255, 255, 255});
    if (!rendered) return false;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return false;
    const InkBox ink = FindInk(*surface);
    const int w = ink.maxX - ink.minX + 1;
    const int h = ink.maxY - ink.minY + 1;
    if (!ink.empty() && penX_ + w + PADDING > ATLAS_SIZE) {
        penX_ = 0;
        penY_ += rowHeight_ + PADDING;
        rowHeight_ = 0;
    }
    if (ink.empty() || penY_ + h + PADDING > ATLAS_SIZE) {
        if (!ink.empty() && !fullReported_) {
            Log::Warning("Text: the glyph atlas is full; further characters are not drawn");
            fullReported_ = true;
        }
        SDL_FreeSurface(surface);
        return false;
    }
    // The atlas is stored bottom row first like every texture, so surface row y (top down)
    // goes to atlas row (top of the cell) - y.
    const int cellTop = penY_ + h - 1;
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) +
                          (ink.minY + y) * surface->pitch + ink.minX * 4;
        uint8_t* dest = &pixels_[(static_cast<size_t>(cellTop - y) * ATLAS_SIZE + penX_) * 4];
        for (int x = 0; x < w; ++x)
            dest[x * 4 + 3] = row[x * 4 + 3];
    }
    SDL_FreeSurface(surface);
    const float size = static_cast<float>(ATLAS_SIZE);
    out.uvMin = Vec2(static_cast<float>(penX_), static_cast<float>(penY_)) / size;
    out.uvMax = Vec2(static_cast<float>(penX_ + w), static_cast<float>(penY_ + h)) / size;
    out.visible = true;
    penX_ += w + PADDING;
    rowHeight_ = std::max(rowHeight_, h);
    dirty_ = true;
    return true;
}

GLuint GlyphFont::AtlasTexture() {
    if (!texture_) {
        gl.GenTextures(1, &texture_);
        glState.BindTexture(UNIT_MAIN, texture_);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    if (dirty_) {
        glState.BindTexture(UNIT_MAIN, texture_);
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
