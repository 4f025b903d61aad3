/*
 * Turns tone and noise descriptions into float samples, combines them and packs the result as WAV
 * bytes. Both Render functions walk sample by sample, asking GlideHz for the current pitch or
 * cutoff and EnvelopeAt for the level. Sums may leave -1..1 while mixing; Normalise brings them
 * back to a chosen peak, and EncodeWav clips whatever still exceeds the range. Oscillator phase,
 * filter and noise state are local to a call, so equal input gives equal samples.
 */
#include "tools/sfxgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace SfxGen {
namespace {

constexpr double TWO_PI = 6.283185307179586;

// Serves for lengths and mix offsets alike: 0.5 s gives 22050. Negative times become 0, as a
// negative value has no valid size_t form.
size_t SampleCount(float seconds) {
    return static_cast<size_t>(std::lround(std::max(seconds, 0.0f) * SAMPLE_RATE));
}

// A zero attack goes straight to the decay, so it never divides by zero. The release multiplies
// the decayed level instead of replacing it, which avoids a jump where it begins.
float EnvelopeAt(const Envelope& e, float t, float total) {
    float level = t < e.attack ? t / e.attack : std::exp(-e.decay * (t - e.attack));
    const float untilEnd = total - t;
    if (e.release > 0.0f && untilEnd < e.release) level *= std::max(untilEnd, 0.0f) / e.release;
    return level;
}

// The pitch at time t of an exponential glide from start to end over `seconds`.
double GlideHz(double startHz, double endHz, double t, double seconds) {
    // Equal times give equal pitch ratios: from 880 to 180 Hz the midpoint is about 398 Hz, not
    // 530.
    if (seconds <= 0.0 || startHz == endHz) return startHz;
    return startHz * std::pow(endHz / startHz, std::min(t / seconds, 1.0));
}

// xorshift32: a fixed sequence for a fixed seed on every platform.
float NextNoise(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit range onto -1..1, with 2^31 landing on 0.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

// Lowest byte first whatever the host's byte order: 44100 in 4 bytes becomes 44 AC 00 00 in hex.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The array size admits four-letter literals only; their terminating zero is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

Samples Render(const Tone& tone) {
    const size_t count = SampleCount(tone.seconds);
    Samples out(count, 0.0f);
    double phase = 0.0;  // in cycles of the fundamental, so harmonics stay locked to it
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        double hz = GlideHz(tone.startHz, tone.endHz, t, tone.seconds);
        hz *= 1.0 + tone.vibratoDepth * std::sin(TWO_PI * tone.vibratoHz * t);
        double value = 0.0;
        for (size_t h = 0; h < tone.harmonics.size(); ++h) {
            value += tone.harmonics[h] * std::sin(TWO_PI * phase * static_cast<double>(h + 1));
        }
        // Runs between 1 and 1 - tremoloDepth, starting at 1, so tremolo only ever lowers the
        // level.
        const double tremolo =
            1.0 - tone.tremoloDepth * 0.5 * (1.0 - std::cos(TWO_PI * tone.tremoloHz * t));
        out[i] = static_cast<float>(value * tremolo) *
                 EnvelopeAt(tone.envelope, static_cast<float>(t), tone.seconds);
        // Adding up the current pitch keeps the wave continuous while it changes; 441 Hz advances
        // 0.01 cycle per sample.
        phase += hz / SAMPLE_RATE;
        // Dropping whole cycles alters no partial, as each runs at a whole multiple, and keeps the
        // phase precise.
        phase -= std::floor(phase);
    }
    return out;
}

Samples Render(const Noise& noise) {
    const size_t count = SampleCount(noise.seconds);
    Samples out(count, 0.0f);
    // Zero would stay zero through every xorshift step, giving a constant instead of noise.
    uint32_t state = noise.seed ? noise.seed : 1u;
    float filtered = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double cutoff = GlideHz(noise.startCutoffHz, noise.endCutoffHz, t, noise.seconds);
        // Recomputed per sample because the cutoff glides; 3000 Hz gives about 0.35, and lower
        // cutoffs follow the noise more slowly.
        const auto alpha = static_cast<float>(1.0 - std::exp(-TWO_PI * cutoff / SAMPLE_RATE));
        filtered += alpha * (NextNoise(state) - filtered);
        out[i] = filtered * EnvelopeAt(noise.envelope, static_cast<float>(t), noise.seconds);
    }
    return out;
}

void MixInto(Samples& target, const Samples& source, float atSeconds, float gain) {
    const size_t offset = SampleCount(atSeconds);
    // Only ever grows the target; any gap before the offset is silence.
    if (target.size() < offset + source.size()) target.resize(offset + source.size(), 0.0f);
    for (size_t i = 0; i < source.size(); ++i)
        target[offset + i] += gain * source[i];
}

void Normalise(Samples& samples, float peak) {
    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    if (loudest == 0.0f) return;
    const float scale = peak / loudest;
    for (float& s : samples)
        s *= scale;
}

std::vector<uint8_t> EncodeWav(const Samples& samples) {
    constexpr uint32_t BYTES_PER_SAMPLE = 2;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * BYTES_PER_SAMPLE);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // Counts all bytes after this field: the 44-byte header less 8, plus the data. 3087 samples
    // give 6174 data bytes and 6210 here.
    PutLe(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);  // size of the format chunk
    PutLe(out, 1, 2);   // PCM
    PutLe(out, 1, 2);   // mono
    PutLe(out, SAMPLE_RATE, 4);
    PutLe(out, SAMPLE_RATE * BYTES_PER_SAMPLE, 4);  // bytes per second
    PutLe(out, BYTES_PER_SAMPLE, 2);                // bytes per frame
    PutLe(out, 16, 2);                              // bits per sample
    PutTag(out, "data");
    PutLe(out, dataBytes, 4);
    for (float s : samples) {
        // Clamping first keeps the product within int16_t; -1 maps to -32767, so both signs scale
        // alike.
        const auto value = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        PutLe(out, static_cast<uint16_t>(value), 2);
    }
    return out;
}

}  // namespace SfxGen
