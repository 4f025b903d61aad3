// sfxgen OUTDIR: writes the game's seven synthesised sound effects as WAV files into OUTDIR.
#include <iostream>
#include <string>

#include "tools/sfxgen/SoundEffects.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).starts_with("-")) {
        std::cerr << "usage: sfxgen OUTDIR\n"
                     "  writes the seven sound effects of the game as WAV files into OUTDIR\n";
        return 2;
    }
    std::string error;
    if (!SfxGen::WriteAll(argv[1], error)) {
        std::cerr << "sfxgen: " << error << "\n";
        return 1;
    }
    for (const auto& effect : SfxGen::SynthesiseAll()) {
        std::cout << argv[1] << "/" << effect.fileName << "\n";
    }
    return 0;
}
