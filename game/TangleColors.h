// The fixed colour palette: colour keys to RGBA.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace Brisklane {

using Engine::Color;

class TangleColors {
public:
    using Palette = std::vector<std::pair<std::string, Color>>;

    // The palette colour of `key` (exact, case-sensitive match); mid grey for any other key.
    static Color GetColor(const std::string& key);
    // A fresh copy of the keys in palette order.
    static std::vector<std::string> AllKeys();
    // The palette itself, in its fixed order.
    static const Palette& All();
};

}  // namespace Brisklane
