// The sound device on SDL2_mixer: WAV clips decoded into chunks, each one-shot on a free mixer
// channel so that overlapping sounds mix instead of queueing or cutting each other off.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/Audio.h"

namespace Engine {

class SdlAudioBackend final : public AudioBackend {
public:
    // Opens the default audio device. When that fails (no sound card, no driver) the backend
    // stays silent: it logs one information line and every call does nothing.
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool isOpen() const { return open_; }
    // Mixer channels playing right now.
    int playingChannels() const;

    void* LoadClip(const std::string& filePath, std::string* error) override;
    void FreeClip(void* deviceData) override;
    void PlayOneShot(void* deviceData, float volume) override;
    void SetPaused(bool paused) override;

    static constexpr int INITIAL_CHANNELS = 16;
    static constexpr int MAX_CHANNELS = 64;

private:
    int FreeChannel();

    bool open_ = false;
    bool audioStarted_ = false;
    int channels_ = 0;
};

}  // namespace Engine
