#include "engine/platform/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {

SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("Sound is off: ") + SDL_GetError());
        return;
    }
    audioStarted_ = true;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Info(std::string("Sound is off: ") + Mix_GetError());
        return;
    }
    channels_ = Mix_AllocateChannels(INITIAL_CHANNELS);
    open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioBackend::playingChannels() const {
    return open_ ? Mix_Playing(-1) : 0;
}

void* SdlAudioBackend::LoadClip(const std::string& filePath, std::string* error) {
    if (!open_) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(filePath.c_str());
    if (!chunk) {
        const std::string problem = filePath + ": cannot decode the sound: " + Mix_GetError();
        if (error) {
            *error = problem;
        } else {
            Log::Warning(problem);
        }
    }
    return chunk;
}

void SdlAudioBackend::FreeClip(void* deviceData) {
    if (!open_ || !deviceData) return;
    auto* chunk = static_cast<Mix_Chunk*>(deviceData);
    // A chunk must not be freed while a channel still plays it.
    for (int channel = 0; channel < channels_; ++channel) {
        if (Mix_GetChunk(channel) == chunk) Mix_HaltChannel(channel);
    }
    Mix_FreeChunk(chunk);
}

int SdlAudioBackend::FreeChannel() {
    for (int channel = 0; channel < channels_; ++channel) {
        if (!Mix_Playing(channel)) return channel;
    }
    if (channels_ >= MAX_CHANNELS) return -1;
    const int first = channels_;
    channels_ = Mix_AllocateChannels(std::min(channels_ * 2, MAX_CHANNELS));
    return first < channels_ ? first : -1;
}

void SdlAudioBackend::PlayOneShot(void* deviceData, float volume) {
    if (!open_ || !deviceData) return;
    const int channel = FreeChannel();
    if (channel < 0) return;  // every channel busy: drop this one rather than cut another
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(deviceData), 0);
}

void SdlAudioBackend::SetPaused(bool paused) {
    if (!open_) return;
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

}  // namespace Engine
