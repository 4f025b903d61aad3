// Mixes one-shot voices of 16-bit samples into a 16-bit stream with headroom: the voices are
// summed at full precision and a peak limiter brings the sum under a ceiling below full scale,
// so that any number of overlapping sounds never clips. A single sound under the ceiling plays
// unchanged. Plain code without a device, so the mix can be tested sample by sample; the SDL
// back end feeds the device from it. Not thread-safe: the caller locks around every call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Engine {

class VoiceMixer {
public:
    static constexpr int MAX_VOICES = 64;
    // The limiter's ceiling, a fraction of full scale (about -1 dBFS).
    static constexpr float CEILING = 0.89f;
    // After a loud peak the gain returns to 1 with this time constant, in seconds.
    static constexpr float RELEASE_SECONDS = 0.08f;

    // `channels` interleaved samples per frame, `sampleRate` frames per second.
    VoiceMixer(int channels, int sampleRate);

    // Starts a voice over `frames` frames of interleaved samples at this gain (0..1). The
    // samples are not copied: they must stay alive until the voice ends or Stop(samples) is
    // called. False (and nothing plays) when every voice is busy.
    bool Play(const int16_t* samples, size_t frames, float gain);
    // Stops every voice playing these samples.
    void Stop(const int16_t* samples);
    // A paused mixer writes silence and keeps its voices where they are.
    void SetPaused(bool paused) { paused_ = paused; }

    // Writes the next `frames` frames of the mix into `out` and moves the voices on.
    void Mix(int16_t* out, size_t frames);

    int playing() const;
    int channels() const { return channels_; }
    float limiterGain() const { return gain_; }

private:
    struct Voice {
        const int16_t* samples = nullptr;
        size_t frames = 0;
        size_t position = 0;
        float gain = 0.0f;
    };

    // The sum of the voices at one frame, channel by channel, in units of full scale.
    void SumFrame(float* sum);

    std::array<Voice, MAX_VOICES> voices_{};
    int channels_;
    float release_;  // fraction of the way back to 1 per frame
    float gain_ = 1.0f;
    bool paused_ = false;
};

}  // namespace Engine
