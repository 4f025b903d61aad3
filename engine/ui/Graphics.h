// Drawable interface elements: the Graphic base, Image and Text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Graphic : public Component {
public:
    Color color{1.0f};
    bool raycastTarget = true;  // hit-testable
    // Set by a Button that targets this graphic (its state tint); multiplies `color` when drawn.
    Color stateTint{1.0f};
    Color drawColor() const { return color * stateTint; }

protected:
    void ReadGraphicFields(FieldReader& reader);
};

// A filled rectangle, or a sprite stretched over the rectangle.
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;  // null draws plain colour
    // Scene fields: "color", "raycastTarget", "sprite" (image path below the assets root).
    void Deserialize(FieldReader& reader) override;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A label in the interface font. Lines wrap at spaces to the rectangle's width; with richText,
// <color=name|#rrggbb[aa]>...</color>, <b>, <i> and <size=n> tags are read (b, i and size are
// accepted and ignored).
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    float lineSpacing = 1.0f;

    // Scene fields: "text", "fontSize", "alignment" (e.g. "MiddleCenter"), "color",
    // "richText", "lineSpacing", "raycastTarget".
    void Deserialize(FieldReader& reader) override;
};

// One run of text in one colour.
struct TextRun {
    std::string text;
    Color color{1.0f};
};
// Splits rich text into coloured runs; tags it does not know stay as literal text.
void ParseRichText(const std::string& text, const Color& baseColor, std::vector<TextRun>& runs);
// A colour name as the rich-text tags know it ("red", "white", "yellow", ...) or #hex.
bool ParseTagColor(const std::string& value, Color& out);

// Glyph measurements at a reference size; the text layout scales them linearly.
struct GlyphMetrics {
    float advance = 0.0f;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;  // box around the pen origin
};
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float referenceSize() const = 0;
    virtual GlyphMetrics Glyph(uint32_t codepoint) const = 0;
    virtual float ascent() const = 0;      // above the baseline, at the reference size
    virtual float lineHeight() const = 0;  // baseline to baseline, at the reference size
};
// The metrics every text layout uses. A fixed-pitch stand-in until a real font is installed;
// the caller keeps `metrics` alive while installed (null restores the stand-in).
const FontMetrics& UiFontMetrics();
void SetUiFontMetrics(const FontMetrics* metrics);

struct GlyphQuad {
    UiRect rect;  // canvas units
    uint32_t codepoint = 0;
    Color color{1.0f};
};
// Lays the label out in `rect` (canvas units); `out` is cleared and refilled (buffers reused).
void LayoutText(const Text& label, const UiRect& rect, std::vector<GlyphQuad>& out);
// The height the label needs at the given width, in canvas units.
float PreferredTextHeight(const Text& label, float width);

}  // namespace Engine
