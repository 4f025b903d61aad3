// Command-line options of the game executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace TangleHop {

struct AppOptions {
    bool headless = false;
    std::string dataDir;    // assets root: levels, scenes, settings
    std::string prefsFile;  // empty: the platform's user data directory
    std::string scriptFile;
    std::optional<int> frames;          // overrides the script's frame count
    std::optional<float> dt;            // overrides the script's time step
    std::optional<unsigned long> seed;  // overrides the script's seed
    std::string traceFile;
    std::string screenshotFile;
    bool render = false;  // headless: draw every frame off screen and trace its figures
    int windowWidth = 540;
    int windowHeight = 960;
    std::string firstScene = "Boot";
    bool firstSceneGiven = false;  // --scene was given, so its scene must exist
    bool help = false;
};

// Parses argv; none with the problem in `error` for an unknown option or a bad value.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string* error);

const char* AppUsage();

}  // namespace TangleHop
