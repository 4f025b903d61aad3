// The sound device in the browser, on emscripten's OpenAL (Web Audio underneath): WAV clips
// decoded into buffers, each one-shot on a free source so that overlapping sounds mix. The
// browser build's counterpart of SdlAudio.h. The browser starts sound on the page's first
// click, touch or key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/Audio.h"

namespace Engine {

// A PCM WAV file's samples as the device takes them.
struct WavSound {
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
    std::vector<uint8_t> samples;
};

// Parses a RIFF WAV file of 8- or 16-bit PCM, mono or stereo; false with the problem in *error.
bool ParseWav(const std::vector<uint8_t>& file, WavSound* out, std::string* error);

class WebAudioBackend final : public AudioBackend {
public:
    // Opens the default device. When that fails the backend stays silent: it logs one
    // information line and every call does nothing.
    WebAudioBackend();
    ~WebAudioBackend() override;
    WebAudioBackend(const WebAudioBackend&) = delete;
    WebAudioBackend& operator=(const WebAudioBackend&) = delete;

    void* LoadClip(const std::string& filePath, std::string* error) override;
    void FreeClip(void* deviceData) override;
    void PlayOneShot(void* deviceData, float volume) override;
    void SetPaused(bool paused) override;

    static constexpr int INITIAL_SOURCES = 16;
    static constexpr int MAX_SOURCES = 64;

private:
    unsigned FreeSource();

    void* device_ = nullptr;
    void* context_ = nullptr;
    std::vector<unsigned> sources_;
};

}  // namespace Engine
