#include <SDL.h>

#include "apps/tanglehop/GameSetup.h"

namespace TangleHop {

std::string UserPrefsFile() {
    char* dir = SDL_GetPrefPath("Brisklane", "TangleHop");
    if (!dir) return "tanglehop-prefs.json";
    std::string path = std::string(dir) + "prefs.json";
    SDL_free(dir);
    return path;
}

}  // namespace TangleHop
