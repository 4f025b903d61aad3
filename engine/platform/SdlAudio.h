// The sound device on SDL2_mixer: WAV clips decoded into chunks in the device's format, and
// every one-shot a voice of the engine's own mixer (VoiceMixer), which SDL_mixer's stream hook
// calls. Overlapping sounds mix with headroom instead of queueing, cutting each other off or
// clipping. SDL2_mixer is loaded when the first backend is made, not with the program: it
// brings in dozens of decoder libraries whose loading would otherwise delay every start.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/platform/Audio.h"
#include "engine/platform/VoiceMixer.h"

namespace Engine {

class SdlAudioBackend final : public AudioBackend {
public:
    static constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";

    // Loads `mixerLibrary` and opens the default audio device. When that fails (no SDL2_mixer,
    // no sound card, no driver, a device format other than 16-bit) the backend stays silent: it
    // logs one information line and every call does nothing.
    explicit SdlAudioBackend(const char* mixerLibrary = MIXER_LIBRARY);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool isOpen() const { return open_; }
    // Voices playing right now.
    int playingChannels() const;

    void* LoadClip(const std::string& filePath, std::string* error) override;
    void FreeClip(void* deviceData) override;
    void PlayOneShot(void* deviceData, float volume) override;
    void SetPaused(bool paused) override;

    static constexpr int MAX_CHANNELS = VoiceMixer::MAX_VOICES;

private:
    struct Mixer;
    static const Mixer* LoadMixer(const char* library, std::string* error);
    // SDL_mixer's stream hook, on the audio thread.
    static void MixInto(void* self, uint8_t* stream, int bytes);

    const Mixer* mix_ = nullptr;
    bool open_ = false;
    bool audioStarted_ = false;
    mutable std::mutex mutex_;  // the mixer, between the main and the audio thread
    std::unique_ptr<VoiceMixer> mixer_;
};

}  // namespace Engine
