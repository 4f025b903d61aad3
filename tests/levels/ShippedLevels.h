// The level files the game ships, in play order, for tests that go over all of them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/LevelManager.h"

namespace LevelTests {

inline std::filesystem::path ShippedLevelsFolder() {
    return std::filesystem::path(TANGLEHOP_SOURCE_DIR) / "assets" / "Levels";
}

// The level file names without extension ("Level_3"), ordered as the catalogue orders them.
inline std::vector<std::string> ShippedLevelNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedLevelsFolder())) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Brisklane::LevelManager::ExtractLevelNumber(a) <
               Brisklane::LevelManager::ExtractLevelNumber(b);
    });
    return names;
}

inline std::string ReadFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace LevelTests
