/*
 * Puts the preferences in the web storage's save folder, under the name prefs.json.
 */
#include "apps/tanglehop/GameSetup.h"
#include "engine/platform/WebStorage.h"

namespace TangleHop {

std::string UserPrefsFile() {
    return std::string(Engine::WebStorage::SAVE_FOLDER) + "/prefs.json";
}

std::string UserProgramCacheFile() {
    return {};
}

}  // namespace TangleHop
