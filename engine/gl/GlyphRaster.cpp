// GlyphFont's rasteriser: stb_truetype, on the desktop and in the browser alike. It is a header
// with no libraries behind it, so starting the game loads no font engine and its dependencies,
// and both platforms draw the same glyphs.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gl/GlText.h"

namespace Engine {
namespace {

constexpr size_t MAX_FONT_BYTES = 32u << 20;
constexpr size_t MIN_FONT_BYTES = 12;  // the offset table

}  // namespace

struct GlyphFont::Face {
    std::vector<unsigned char> data;      // stb_truetype reads the file in place
    std::vector<unsigned char> coverage;  // the glyph being rasterised, kept for the next one
    stbtt_fontinfo info{};
    float scale = 1.0f;
};

void GlyphFont::FaceDeleter::operator()(Face* face) const {
    delete face;
}

std::string GlyphFont::DefaultFontPath() {
#ifdef __EMSCRIPTEN__
    // Packaged with the page's assets (Makefile, web build).
    const char* const paths[] = {"/fonts/DejaVuSans.ttf"};
#else
    // Debian's fonts-dejavu-core, and where other systems put it.
    const char* const paths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/dejavu/DejaVuSans.ttf"};
#endif
    for (const char* path : paths) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

std::unique_ptr<GlyphFont> GlyphFont::Open(const std::string& path, TextureAtlas& atlas,
                                           std::string* error) {
    if (path.empty()) {
#ifdef __EMSCRIPTEN__
        if (error) *error = "the DejaVu Sans font is not packaged with the page";
#else
        if (error) *error = "the DejaVu Sans font (fonts-dejavu-core) is not installed";
#endif
        return nullptr;
    }
    // Read in one go: the font is most of a megabyte.
    std::string problem;
    const std::optional<std::string> bytes = ReadRegularFile(path, MAX_FONT_BYTES, &problem);
    if (!bytes) {
        if (error) *error = path + " " + problem;
        return nullptr;
    }
    FacePtr face(new Face);
    face->data.assign(bytes->begin(), bytes->end());
    // stb_truetype reads the table directory before it checks anything.
    const int offset = face->data.size() >= MIN_FONT_BYTES
                           ? stbtt_GetFontOffsetForIndex(face->data.data(), 0)
                           : -1;
    if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
        if (error) *error = path + ": cannot open the font";
        return nullptr;
    }
    face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, REFERENCE_SIZE);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &lineGap);
    const float scale = face->scale;
    return std::unique_ptr<GlyphFont>(
        new GlyphFont(std::move(face), std::round(static_cast<float>(ascent) * scale),
                      std::round(static_cast<float>(ascent - descent + lineGap) * scale), atlas));
}

GlyphFont::~GlyphFont() = default;

GlyphMetrics GlyphFont::Measure(uint32_t codepoint) const {
    if (!HasGlyph(codepoint)) return {};
    const auto cp = static_cast<int>(codepoint);
    int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointHMetrics(&face_->info, cp, &advance, &bearing);
    stbtt_GetCodepointBitmapBox(&face_->info, cp, face_->scale, face_->scale, &x0, &y0, &x1, &y1);
    // stb_truetype's boxes run y down from the baseline; the metrics run y up.
    return {std::round(static_cast<float>(advance) * face_->scale), static_cast<float>(x0),
            static_cast<float>(x1), static_cast<float>(-y1), static_cast<float>(-y0)};
}

bool GlyphFont::HasGlyph(uint32_t codepoint) const {
    return stbtt_FindGlyphIndex(&face_->info, static_cast<int>(codepoint)) != 0;
}

bool GlyphFont::Rasterise(uint32_t codepoint, AtlasGlyph& out) {
    const auto cp = static_cast<int>(codepoint);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&face_->info, cp, face_->scale, face_->scale, &x0, &y0, &x1, &y1);
    const int width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char>& coverage = face_->coverage;
    coverage.resize(std::max(coverage.size(), static_cast<size_t>(width) * height));
    stbtt_MakeCodepointBitmap(&face_->info, coverage.data(), width, height, width, face_->scale,
                              face_->scale, cp);
    return Place(coverage.data(), width, height, width, 1, out);
}

}  // namespace Engine
