// Small deterministic synthesiser for the game's sound effects: tones with pitch sweeps and
// soft harmonics, filtered noise, mixing, and 16-bit mono WAV encoding. Everything is computed
// from fixed parameters and a fixed noise seed, so the same build writes the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SfxGen {

constexpr int SAMPLE_RATE = 44100;

using Samples = std::vector<float>;  // mono, nominally in -1..1

struct Envelope {
    float attack = 0.005f;  // seconds of linear rise
    float decay = 8.0f;     // exponential fall rate per second after the attack
    float release = 0.01f;  // seconds of linear fade at the very end, against clicks
};

struct Tone {
    float seconds = 0.1f;
    float startHz = 440.0f;
    float endHz = 440.0f;                   // the pitch glides exponentially to this
    std::vector<float> harmonics = {1.0f};  // amplitude of partial 1, 2, 3, ...
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f;  // fraction of the pitch
    float tremoloHz = 0.0f;
    float tremoloDepth = 0.0f;  // fraction of the amplitude
    Envelope envelope;
};

struct Noise {
    float seconds = 0.1f;
    float startCutoffHz = 4000.0f;  // one-pole low-pass, gliding to endCutoffHz
    float endCutoffHz = 4000.0f;
    uint32_t seed = 1;
    Envelope envelope;
};

Samples Render(const Tone& tone);
Samples Render(const Noise& noise);

// Adds `source` times `gain` into `target` from `atSeconds` on, growing `target` as needed.
void MixInto(Samples& target, const Samples& source, float atSeconds, float gain = 1.0f);
// Scales so that the loudest sample has magnitude `peak`; a silent buffer stays silent.
void Normalise(Samples& samples, float peak);

// A complete RIFF/WAVE file: PCM, 16 bits, one channel, SAMPLE_RATE.
std::vector<uint8_t> EncodeWav(const Samples& samples);

}  // namespace SfxGen
