/*
 * Sums the playing voices frame by frame and holds the loudest channel under a ceiling with one
 * shared gain. Play puts a clip into a free slot, SumFrame reads the slots and moves them on, and
 * Mix applies the limiter and writes 16-bit samples. A slot is free exactly when its samples
 * pointer is null.
 */
#include "engine/platform/VoiceMixer.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

constexpr int MAX_CHANNELS = 8;
constexpr float FULL_SCALE = 32768.0f;

}  // namespace

// At 48000 frames per second release_ is 1 - exp(-1 / 3840), about 0.00026 of the remaining gap
// per frame.
VoiceMixer::VoiceMixer(int channels, int sampleRate)
    : channels_(std::clamp(channels, 1, MAX_CHANNELS)),
      release_(1.0f -
               std::exp(-1.0f / (RELEASE_SECONDS * static_cast<float>(std::max(sampleRate, 1))))) {}

bool VoiceMixer::Play(const int16_t* samples, size_t frames, float gain) {
    if (!samples || frames == 0) return false;
    for (Voice& voice : voices_) {
        if (voice.samples) continue;
        voice = {samples, frames, 0, std::clamp(gain, 0.0f, 1.0f)};
        return true;
    }
    return false;  // every voice busy: drop this one rather than cut another
}

void VoiceMixer::Stop(const int16_t* samples) {
    for (Voice& voice : voices_) {
        if (voice.samples == samples) voice = {};
    }
}

int VoiceMixer::playing() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.samples; }));
}

void VoiceMixer::SumFrame(float* sum) {
    std::fill(sum, sum + channels_, 0.0f);
    for (Voice& voice : voices_) {
        if (!voice.samples) continue;
        const int16_t* frame = voice.samples + voice.position * static_cast<size_t>(channels_);
        for (int c = 0; c < channels_; ++c)
            sum[c] += static_cast<float>(frame[c]) / FULL_SCALE * voice.gain;
        // The voice's last frame is already in the sum, so its slot can be freed at once for the
        // next Play.
        if (++voice.position >= voice.frames) voice = {};
    }
}

void VoiceMixer::Mix(int16_t* out, size_t frames) {
    const size_t samples = frames * static_cast<size_t>(channels_);
    if (paused_) {
        std::fill(out, out + samples, int16_t{0});
        return;
    }
    float sum[MAX_CHANNELS];
    for (size_t f = 0; f < frames; ++f) {
        SumFrame(sum);
        float peak = 0.0f;
        for (int c = 0; c < channels_; ++c)
            peak = std::max(peak, std::abs(sum[c]));
        // Instant attack: the gain drops at once to what keeps this frame under the ceiling;
        // it then eases back to 1.
        gain_ += (1.0f - gain_) * release_;
        // Two voices at full scale give a peak of 2.0, so gain_ becomes 0.89 / 2.0 = 0.445 and the
        // frame lands on the ceiling. One gain for all channels keeps the stereo balance.
        if (peak * gain_ > CEILING) gain_ = CEILING / peak;
        int16_t* frame = out + f * static_cast<size_t>(channels_);
        for (int c = 0; c < channels_; ++c) {
            // Scaling by 32767 keeps +1.0 within int16_t.
            const float value = std::clamp(sum[c] * gain_, -1.0f, 1.0f) * (FULL_SCALE - 1.0f);
            frame[c] = static_cast<int16_t>(std::lround(value));
        }
    }
}

}  // namespace Engine
