/*
 * Builds throwaway data folders and reads files of the source tree. A benchmark makes a
 * ScratchFolder, fills it through WriteDataFolder and lets the destructor delete it. Meanwhile the
 * folder's path sits in a global table, which the signal handler walks if the run is interrupted.
 */
#include "bench/BenchData.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace Bench {
namespace fs = std::filesystem;
namespace {

// Folders to remove should the run be interrupted. A fixed table, so that the signal handler
// touches no allocator.
constexpr int MAX_FOLDERS = 8;
// A slot whose first byte is zero is free.
char g_folders[MAX_FOLDERS][256];

void RemoveTree(const char* path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

void OnSignal(int signal) {
    for (auto& folder : g_folders) {
        if (folder[0]) RemoveTree(folder);
    }
    // Raising the signal again under its default action lets the parent process see that the run
    // was interrupted.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Remember(const fs::path& path) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
    });
    // With all eight slots taken, or a path over 255 characters, the folder goes unrecorded and
    // only its destructor removes it.
    for (auto& folder : g_folders) {
        if (!folder[0] && path.native().size() < sizeof folder) {
            path.native().copy(folder, sizeof folder - 1);
            return;
        }
    }
}

void Forget(const fs::path& path) {
    for (auto& folder : g_folders) {
        if (path.native() == folder) folder[0] = '\0';
    }
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& label) {
    std::string pattern = (fs::temp_directory_path() / ("tanglehop-" + label + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so `pattern` then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder " + pattern);
    path_ = pattern;
    Remember(path_);
}

ScratchFolder::~ScratchFolder() {
    Forget(path_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string SourceFile(const std::string& relative) {
    std::ifstream in(fs::path(TANGLEHOP_SOURCE_DIR) / relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

LevelFile StressLevel() {
    return {"Level_1.json", SourceFile("bench/levels/Stress_1.json")};
}

void WriteDataFolder(const fs::path& root, const std::vector<LevelFile>& levels) {
    const fs::path assets = fs::path(TANGLEHOP_SOURCE_DIR) / "assets";
    // Deleting the scratch folder removes these links, not the shipped assets behind them. A
    // second call on the same root throws, because the links already exist.
    for (const char* shared : {"Scenes", "Sounds", "Textures", "Materials", "Settings"})
        fs::create_directory_symlink(assets / shared, root / shared);
    fs::create_directories(root / "Levels");
    for (const LevelFile& level : levels)
        std::ofstream(root / "Levels" / level.name, std::ios::binary) << level.text;
}

}  // namespace Bench
