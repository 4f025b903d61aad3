// Reading WAV files into samples, for sound devices that take raw PCM (the browser's OpenAL).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// A PCM WAV file's samples as a device takes them: interleaved, little-endian.
struct WavSound {
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
    std::vector<uint8_t> samples;
};

// Parses a RIFF WAV file of 8- or 16-bit PCM, mono or stereo, skipping chunks it does not need;
// false with the problem in *error.
bool ParseWav(const std::vector<uint8_t>& file, WavSound* out, std::string* error);

}  // namespace Engine
