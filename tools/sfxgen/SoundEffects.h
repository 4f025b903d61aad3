// The seven sound effects the game's sound component plays, by their asset file names
// ("SnakeMove.wav" is found as "Sounds/SnakeMove.wav" by the game scene).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/sfxgen/Synth.h"

namespace SfxGen {

struct SoundEffect {
    std::string fileName;
    Samples samples;
};

// Every effect, synthesised afresh; the same on every call.
std::vector<SoundEffect> SynthesiseAll();

// Writes every effect as a WAV file into `folder`, creating it when needed. False, with the
// file or folder that failed and why in `error`, when something could not be written.
bool WriteAll(const std::filesystem::path& folder, std::string& error);

}  // namespace SfxGen
