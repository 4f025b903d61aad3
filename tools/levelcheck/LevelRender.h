// Pictures of levels: one level as the game draws its first frame, and a contact sheet of a
// folder with each level's number, grade and shortest solution under its picture. The game
// itself draws them: its executable runs headless on a copy of the assets that holds the level
// at its own place in the play order, and writes a screenshot of its first frame.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace Brisklane::LevelTools {

struct RenderOptions {
    std::filesystem::path game;    // the tanglehop executable
    std::filesystem::path assets;  // the assets folder whose scenes, sounds and textures are used
    int width = 540;
    int height = 960;
};

// The executable and assets this levelcheck was built with.
RenderOptions DefaultRenderOptions();

// Draws `level` into `png`; false with the reason in `error`.
bool RenderLevel(const std::filesystem::path& level, const std::filesystem::path& png,
                 const RenderOptions& options, std::string& error);

// `levelcheck render [--game EXE] [--assets DIR] LEVEL OUT.png` and
// `levelcheck sheet [--game EXE] [--assets DIR] [--columns N] DIR OUT.png`.
int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSheet(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Brisklane::LevelTools
