/*
 * Serves colours from a small table that is built on first use and then shared by all lookups.
 */
#include "game/TangleColors.h"

namespace Brisklane {
namespace {

// Scales channels from 0..255 to 0..1, so 255, 165, 2 becomes 1.0, about 0.647 and about 0.008,
// fully opaque.
Color Rgb(int r, int g, int b) {
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

}  // namespace

const TangleColors::Palette& TangleColors::All() {
    // Callers get a reference to this one static table, so it stays valid between calls.
    static const Palette palette = {
        {"orange", Rgb(255, 165, 2)},    {"pink", Rgb(255, 107, 129)},
        {"darkblue", Rgb(30, 144, 255)}, {"blue", Rgb(72, 219, 251)},
        {"red", Rgb(255, 71, 87)},       {"yellow", Rgb(236, 204, 104)},
        {"green", Rgb(123, 237, 159)},
    };
    return palette;
}

Color TangleColors::GetColor(const std::string& key) {
    for (const auto& [name, color] : All()) {
        if (name == key) return color;
    }
    return Color(0.5f, 0.5f, 0.5f, 1.0f);
}

std::vector<std::string> TangleColors::AllKeys() {
    std::vector<std::string> keys;
    for (const auto& entry : All())
        keys.push_back(entry.first);
    return keys;
}

}  // namespace Brisklane
