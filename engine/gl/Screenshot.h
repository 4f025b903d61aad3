// One frame of a world rendered off screen and saved as a PNG file.
#pragma once

#include <string>

namespace Engine {

class World;

// Renders `world` at width x height in an offscreen GL ES context (SDL's offscreen driver)
// and writes it to `pngPath`. The world's screen size is that size while it is drawn. False,
// with the reason in *error, when no GL context can be created or the file cannot be written.
bool WriteScreenshot(World& world, const std::string& pngPath, int width, int height,
                     std::string* error);

}  // namespace Engine
