/*
 * Reads the level files into one process-wide list on first use and answers queries on it by
 * position, while the player's current index lives apart from it in the preferences store. Queries
 * that need the list pass through EnsureLoaded, so callers need no load call of their own. The
 * stored index is not checked when read, so GetLevel does the range check. Loading clears the
 * list, so record pointers taken before a reload must not be used after it.
 */
#include "game/LevelManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Brisklane {
namespace {

constexpr const char* PREFS_KEY = "TangleHop_CurrentLevel";
constexpr const char* LEVELS_FOLDER = "Levels";

// `loaded` is kept apart from the list because a folder without usable files leaves the list
// empty, and that must not cause a new read at each query.
struct Catalogue {
    std::vector<LevelData> levels;
    bool loaded = false;
};

Catalogue& State() {
    static Catalogue catalogue;
    return catalogue;
}

std::string_view Trim(std::string_view s) {
    // std::isspace is undefined for negative values, which a plain char can hold for bytes above
    // 127, hence the cast.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

}  // namespace

int LevelManager::ExtractLevelNumber(const std::string& name) {
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos) return 0;
    std::string_view piece = Trim(std::string_view(name).substr(underscore + 1));
    // std::from_chars takes a minus sign but no plus, so "Level_+7" gives 7 only because the plus
    // is dropped here.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The number must fill the whole piece: "Level_12" gives 12, but "Level_12b" stops at the b
    // and gives 0, as does a number too large for int.
    if (ec != std::errc() || end != piece.data() + piece.size() || piece.empty()) return 0;
    return value;
}

void LevelManager::Load() {
    Catalogue& c = State();
    c.levels.clear();
    const Engine::World* world = Engine::World::Current();
    std::vector<Engine::TextAsset> assets;
    if (world) assets = world->assets.LoadTextFolder(LEVELS_FOLDER, MAX_LEVEL_FILE_BYTES);
    // Stable, so names with equal numbers, including those without one that share 0, keep the
    // order the folder read gave them.
    std::stable_sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) {
        return ExtractLevelNumber(a.name) < ExtractLevelNumber(b.name);
    });
    for (const auto& asset : assets) {
        const std::string file = std::string(LEVELS_FOLDER) + "/" + asset.name;
        std::string error;
        std::vector<std::string> warnings;
        if (auto level = ParseLevel(asset.text, &error, &warnings)) {
            // A refused file leaves no gap: if the second of three fails, the third takes index 1.
            c.levels.push_back(std::move(*level));
        } else {
            Engine::Log::Error("LevelManager: skipped level file " + file + ": " + error);
        }
        for (const auto& warning : warnings)
            Engine::Log::Warning("LevelManager: level file " + file + ": " + warning);
    }
    c.loaded = true;
}

void LevelManager::ForceReload() {
    State().loaded = false;
    Load();
}

void LevelManager::EnsureLoaded() {
    if (!State().loaded) Load();
}

int LevelManager::CurrentLevelIndex() {
    const Engine::World* world = Engine::World::Current();
    return world ? world->prefs.GetInt(PREFS_KEY, 0) : 0;
}

void LevelManager::SetCurrentLevelIndex(int index) {
    Engine::World* world = Engine::World::Current();
    if (!world) return;
    world->prefs.SetInt(PREFS_KEY, index);
    world->prefs.Save();
}

const LevelData* LevelManager::GetCurrentLevel() {
    return GetLevel(CurrentLevelIndex());
}

const LevelData* LevelManager::GetLevel(int index) {
    EnsureLoaded();
    const auto& levels = State().levels;
    if (index < 0 || index >= static_cast<int>(levels.size())) return nullptr;
    return &levels[static_cast<size_t>(index)];
}

std::vector<const LevelData*> LevelManager::GetAllLevels() {
    EnsureLoaded();
    std::vector<const LevelData*> all;
    for (const auto& level : State().levels)
        all.push_back(&level);
    return all;
}

int LevelManager::LevelCount() {
    EnsureLoaded();
    return static_cast<int>(State().levels.size());
}

bool LevelManager::HasNextLevel() {
    EnsureLoaded();
    // With five levels, index 3 has a next one and index 4 has none; an empty list compares with
    // -1, so index 0 has none either.
    return CurrentLevelIndex() < LevelCount() - 1;
}

void LevelManager::AdvanceLevel() {
    EnsureLoaded();
    const int current = CurrentLevelIndex();
    if (current < LevelCount() - 1) SetCurrentLevelIndex(current + 1);
}

void LevelManager::GoToPreviousLevel() {
    // The lower bound is 0 whatever the catalogue holds, so no load is needed.
    const int current = CurrentLevelIndex();
    if (current > 0) SetCurrentLevelIndex(current - 1);
}

void LevelManager::GoToLevel(int index) {
    EnsureLoaded();
    if (index >= 0 && index < LevelCount()) SetCurrentLevelIndex(index);
}

void LevelManager::ResetProgress() {
    SetCurrentLevelIndex(0);
}

}  // namespace Brisklane
