/*
 * Turns labels into positioned glyph quads and reads the scene fields of images and texts.
 * LayoutText works in three steps: it splits the text into coloured runs, lets BreakLines give
 * each glyph a pen position and group glyphs into lines, then aligns those lines in the rectangle.
 * PreferredTextHeight takes only the first two steps, so its line count matches the drawn one at
 * the same width. The steps hand data on through per-thread buffers that the next layout
 * overwrites.
 */
#include "engine/ui/Graphics.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

// A fixed-pitch stand-in so that layout works without a font file.
class FixedPitchMetrics final : public FontMetrics {
public:
    // A reference size of 1 makes the figures below fractions of the font size: at size 20 a line
    // is 1.17 * 20 = 23.4 units high.
    float referenceSize() const override { return 1.0f; }
    GlyphMetrics Glyph(uint32_t) const override { return {0.55f, 0.05f, 0.5f, 0.0f, 0.72f}; }
    float ascent() const override { return 0.93f; }
    float lineHeight() const override { return 1.17f; }
};

// Not owned here: the metrics object must stay alive while it is set. Null selects the built-in
// fixed-pitch metrics.
const FontMetrics* g_metrics = nullptr;

// The order must match TextAnchor, because an index into this array is cast straight to the enum.
// LayoutText also depends on the rows of three.
const std::array<const char*, 9> kAnchorNames = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes read as '?'.
uint32_t NextCodepoint(const std::string& text, size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i++]);
    if (byte < 0x80) return byte;
    // The lead byte tells how many continuation bytes follow; a stray continuation byte (0x80 to
    // 0xBF) gives -1.
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    // Keeps only the payload bits of the lead byte. For the bytes C3 A9, extra is 1 and the mask
    // 0x1F, so cp starts at 3 and ends as (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = byte & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks the sequence is not consumed, so it is decoded afresh as the start
        // of the next character.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return cp;
}

struct LaidGlyph {
    uint32_t codepoint;
    Color color;
    float x;  // pen position from the line start, canvas units
};

struct Line {
    size_t begin = 0;  // range in the glyph list
    size_t end = 0;
    float width = 0.0f;
};

// Splits the runs into lines no wider than maxWidth, breaking at spaces (or anywhere when a
// single word is too long). Reuses the given buffers.
void BreakLines(const std::vector<TextRun>& runs, float scale, float maxWidth,
                std::vector<LaidGlyph>& glyphs, std::vector<Line>& lines) {
    const FontMetrics& metrics = UiFontMetrics();
    glyphs.clear();
    lines.clear();
    Line line;
    float pen = 0.0f;
    // SIZE_MAX means that the current line has no space to break at yet.
    size_t lastSpace = SIZE_MAX;
    auto finish = [&](size_t end) {
        line.end = end;
        line.width = 0.0f;
        // The last non-space glyph sets the width, so trailing spaces do not push centred or
        // right-aligned text to the left.
        for (size_t g = line.begin; g < end; ++g) {
            if (glyphs[g].codepoint != ' ') {
                line.width = glyphs[g].x + metrics.Glyph(glyphs[g].codepoint).advance * scale;
            }
        }
        lines.push_back(line);
        // The next line begins where this one ended, so the lines cover the glyph list without
        // gaps.
        line = Line{end, end, 0.0f};
    };
    for (const TextRun& run : runs) {
        for (size_t i = 0; i < run.text.size();) {
            const uint32_t cp = NextCodepoint(run.text, i);
            if (cp == '\n') {
                finish(glyphs.size());
                pen = 0.0f;
                lastSpace = SIZE_MAX;
                continue;
            }
            const float advance = metrics.Glyph(cp).advance * scale;
            // A space never causes a wrap and may hang past the edge. The last condition requires
            // a glyph on the line already; without it, a rectangle narrower than one glyph would
            // produce empty lines.
            if (cp != ' ' && pen + advance > maxWidth && glyphs.size() > line.begin) {
                // Wrap at the last space of this line, else before this glyph.
                const size_t breakAt = lastSpace != SIZE_MAX && lastSpace >= line.begin
                                           ? lastSpace + 1
                                           : glyphs.size();
                finish(breakAt);
                // Glyphs after the break are rebased to start at 0. With advances of 10 and
                // maxWidth 45, "ab cd" overflows at d: the break falls after the space, c moves
                // from 30 to 0 and pen from 40 to 10. If nothing follows the break, the shift is
                // pen itself, which returns it to 0.
                const float shift = breakAt < glyphs.size() ? glyphs[breakAt].x : pen;
                for (size_t g = breakAt; g < glyphs.size(); ++g)
                    glyphs[g].x -= shift;
                pen -= shift;
                lastSpace = SIZE_MAX;
            }
            if (cp == ' ') lastSpace = glyphs.size();
            glyphs.push_back({cp, run.color, pen});
            pen += advance;
        }
    }
    // Runs even when there are no glyphs, so an empty label still has one line and a height.
    finish(glyphs.size());
}

struct LayoutBuffers {
    std::vector<TextRun> runs;
    std::vector<LaidGlyph> glyphs;
    std::vector<Line> lines;
};

LayoutBuffers& Buffers() {
    static thread_local LayoutBuffers buffers;
    return buffers;
}

void SplitRuns(const Text& label, std::vector<TextRun>& runs) {
    if (label.richText) {
        ParseRichText(label.text, label.drawColor(), runs);
    } else {
        runs.clear();
        runs.push_back({label.text, label.drawColor()});
    }
}

}  // namespace

void Graphic::ReadGraphicFields(FieldReader& reader) {
    reader.Read("color", color);
    reader.Read("raycastTarget", raycastTarget);
}

void Image::Deserialize(FieldReader& reader) {
    ReadGraphicFields(reader);
    ReadSpriteField(reader, "sprite", sprite);
}

void Text::Deserialize(FieldReader& reader) {
    ReadGraphicFields(reader);
    reader.Read("text", text);
    reader.Read("fontSize", fontSize);
    reader.Read("richText", richText);
    reader.Read("lineSpacing", lineSpacing);
    std::string anchor;
    reader.Read("alignment", anchor);
    if (anchor.empty()) return;
    auto it = std::find(kAnchorNames.begin(), kAnchorNames.end(), anchor);
    if (it == kAnchorNames.end()) {
        // The label keeps the alignment it had.
        reader.Fail("alignment", "expected one of UpperLeft .. LowerRight, got '" + anchor + "'");
        return;
    }
    alignment = static_cast<TextAnchor>(it - kAnchorNames.begin());
}

bool ParseTagColor(const std::string& value, Color& out) {
    static const std::map<std::string, Color> named = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.65f, 0, 1}},    {"lime", {0, 1, 0, 1}},
    };
    if (auto it = named.find(value); it != named.end()) {
        out = it->second;
        return true;
    }
    // Seven characters are #RRGGBB, which leaves alpha at the preset 255; nine add an alpha pair.
    if ((value.size() != 7 && value.size() != 9) || value[0] != '#') return false;
    unsigned int channels[4] = {0, 0, 0, 255};
    // Pairs start at offsets 1, 3, 5 and, with alpha, 7: "#FF8000" reads as 255, 128, 0 and alpha
    // 255.
    for (size_t i = 0; i < (value.size() - 1) / 2; ++i) {
        if (std::sscanf(value.c_str() + 1 + 2 * i, "%2x", &channels[i]) != 1) return false;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]) / 255.0f;
    return true;
}

void ParseRichText(const std::string& text, const Color& baseColor, std::vector<TextRun>& runs) {
    // Labels are laid out every frame: the colour stack, the run being read and the runs'
    // strings keep their storage between calls.
    static thread_local std::vector<Color> stack;
    static thread_local std::string current;
    // The base colour stays at the bottom of the stack, since a closing tag pops only above it, so
    // stack.back() is valid throughout.
    stack.assign(1, baseColor);
    current.clear();
    size_t count = 0;
    auto flush = [&] {
        if (current.empty()) return;
        if (count == runs.size()) runs.emplace_back();
        runs[count].text.assign(current);
        runs[count].color = stack.back();
        ++count;
        current.clear();
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                const std::string_view tag(text.data() + i + 1, close - i - 1);
                Color color;
                if (tag.starts_with("color=") && ParseTagColor(std::string(tag.substr(6)), color)) {
                    // The text gathered so far belongs to the previous colour, so it must be
                    // flushed before the stack changes. "a<color=red>b</color>c" thus gives three
                    // runs.
                    flush();
                    stack.push_back(color);
                    i = close + 1;
                    continue;
                }
                // A closing tag with no colour open fails this test and ends up in the text as
                // written.
                if (tag == "/color" && stack.size() > 1) {
                    flush();
                    stack.pop_back();
                    i = close + 1;
                    continue;
                }
                // These tags are dropped without effect and do not split the run.
                if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/size" ||
                    tag.starts_with("size=")) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Whatever was not consumed as a tag is kept literally, including a '<' with no '>', an
        // unknown tag or an unreadable colour.
        current += text[i++];
    }
    flush();
    // Drops runs left over from an earlier, longer text.
    runs.resize(count);
}

const FontMetrics& UiFontMetrics() {
    static const FixedPitchMetrics fixed;
    return g_metrics ? *g_metrics : fixed;
}

void SetUiFontMetrics(const FontMetrics* metrics) {
    g_metrics = metrics;
}

void LayoutText(const Text& label, const UiRect& rect, std::vector<GlyphQuad>& out) {
    out.clear();
    LayoutBuffers& b = Buffers();
    SplitRuns(label, b.runs);
    const FontMetrics& metrics = UiFontMetrics();
    const float scale = static_cast<float>(label.fontSize) / metrics.referenceSize();
    BreakLines(b.runs, scale, rect.size().x, b.glyphs, b.lines);
    const float lineHeight = metrics.lineHeight() * scale * label.lineSpacing;
    const float blockHeight = lineHeight * static_cast<float>(b.lines.size());
    // MiddleRight has index 5, which gives column 2 (right) and row 1 (middle).
    const int column = static_cast<int>(label.alignment) % 3;
    const int row = static_cast<int>(label.alignment) / 3;
    // The top of the text block: at the rect's top, centred, or at its bottom.
    const float top = row == 0   ? rect.max.y
                      : row == 1 ? rect.center().y + blockHeight * 0.5f
                                 : rect.min.y + blockHeight;
    for (size_t l = 0; l < b.lines.size(); ++l) {
        const Line& line = b.lines[l];
        // Negative when a line is wider than the rectangle; centred text then overhangs both sides
        // equally.
        const float free = rect.size().x - line.width;
        const float startX = rect.min.x + (column == 0 ? 0.0f : column == 1 ? free * 0.5f : free);
        // With y growing upwards, the first baseline lies one ascent below the top and later ones
        // step down. At size 10 with the built-in metrics and line spacing 1, they are 9.3 and 21
        // below it.
        const float baseline = top - metrics.ascent() * scale - lineHeight * static_cast<float>(l);
        for (size_t g = line.begin; g < line.end; ++g) {
            const LaidGlyph& glyph = b.glyphs[g];
            // Spaces have already moved the pen and need no quad, so out can hold fewer entries
            // than the text has characters.
            if (glyph.codepoint == ' ') continue;
            const GlyphMetrics m = metrics.Glyph(glyph.codepoint);
            const float x = startX + glyph.x;
            GlyphQuad& quad = out.emplace_back();
            quad.rect = {{x + m.minX * scale, baseline + m.minY * scale},
                         {x + m.maxX * scale, baseline + m.maxY * scale}};
            quad.codepoint = glyph.codepoint;
            quad.color = glyph.color;
        }
    }
}

float PreferredTextHeight(const Text& label, float width) {
    LayoutBuffers& b = Buffers();
    SplitRuns(label, b.runs);
    const FontMetrics& metrics = UiFontMetrics();
    const float scale = static_cast<float>(label.fontSize) / metrics.referenceSize();
    BreakLines(b.runs, scale, width, b.glyphs, b.lines);
    // The same product as blockHeight in LayoutText; change both together, or the measured height
    // will no longer match the drawn block.
    return metrics.lineHeight() * scale * label.lineSpacing * static_cast<float>(b.lines.size());
}

}  // namespace Engine
