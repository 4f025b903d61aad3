/*
 * Chooses per-user paths for the preferences and the program cache, from SDL and from environment
 * variables respectively.
 */
#include <SDL.h>

#include <cstdlib>

#include "apps/tanglehop/GameSetup.h"

namespace TangleHop {

std::string UserPrefsFile() {
    char* dir = SDL_GetPrefPath("Brisklane", "TangleHop");
    // Without a preferences directory the file name is relative to the working directory.
    if (!dir) return "tanglehop-prefs.json";
    std::string path = std::string(dir) + "prefs.json";
    SDL_free(dir);
    return path;
}

std::string UserProgramCacheFile() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Relative values are skipped: XDG_CACHE_HOME=cache falls through to HOME, and an empty result
    // means neither was absolute.
    if (cache && *cache == '/') return std::string(cache) + "/tanglehop/programs.bin";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/tanglehop/programs.bin";
    return {};
}

}  // namespace TangleHop
