// Scratch data folders for the benchmarks: the shipped scenes, sounds, textures and settings
// beside a level folder of the benchmark's own choosing, in a folder unique to this run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Bench {

// A fresh folder under the system's temporary folder, removed when the object goes and, should
// the run be interrupted (SIGINT, SIGTERM), by the signal handler before the process ends.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& label);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A level file's name and text.
struct LevelFile {
    std::string name;  // "Level_1.json"
    std::string text;
};

// Makes `root` a data folder: links to the shipped scenes, sounds, textures, materials and
// settings, and a Levels folder holding exactly `levels`.
void WriteDataFolder(const std::filesystem::path& root, const std::vector<LevelFile>& levels);

// The text of a file of the source tree ("assets/Levels/Level_21.json").
std::string SourceFile(const std::string& relative);

// The stress level of the benchmarks (bench/levels/Stress_1.json, made by make-stress-level.py).
LevelFile StressLevel();

}  // namespace Bench
