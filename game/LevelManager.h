// The level catalogue: every level file of the "Levels" folder, in play order, and the
// player's current level index kept in the preferences store.
#pragma once

#include <string>
#include <vector>

#include "game/LevelData.h"

namespace Brisklane {

class LevelManager {
public:
    // (Re)reads every level file, ordered by the number after the last underscore of its name.
    static void Load();
    static void ForceReload();

    // The stored index; writing it saves the preferences at once.
    static int CurrentLevelIndex();
    static void SetCurrentLevelIndex(int index);

    // Records are shared for the whole run; callers only read them. Null when out of range.
    static const LevelData* GetCurrentLevel();
    static const LevelData* GetLevel(int index);
    static std::vector<const LevelData*> GetAllLevels();
    static int LevelCount();
    static bool HasNextLevel();

    static void AdvanceLevel();
    static void GoToPreviousLevel();
    static void GoToLevel(int index);
    static void ResetProgress();

    // The ordering number of a level file name: the integer after its last underscore, else 0.
    static int ExtractLevelNumber(const std::string& name);

private:
    static void EnsureLoaded();
};

}  // namespace Brisklane
