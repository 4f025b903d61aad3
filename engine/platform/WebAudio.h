// The sound device in the browser, on emscripten's OpenAL (Web Audio underneath): WAV clips
// decoded into buffers, each one-shot on a free source so that overlapping sounds mix. The
// browser build's counterpart of SdlAudio.h. The browser starts sound on the page's first
// click, touch or key.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/Audio.h"

namespace Engine {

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
