#include "engine/platform/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr int BYTES_PER_SAMPLE = 2;

}  // namespace

SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("Sound is off: ") + SDL_GetError());
        return;
    }
    audioStarted_ = true;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Info(std::string("Sound is off: ") + Mix_GetError());
        return;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS) {
        Log::Info("Sound is off: the device does not take 16-bit samples");
        Mix_CloseAudio();
        return;
    }
    mixer_ = std::make_unique<VoiceMixer>(channels, rate);
    Mix_HookMusic(&SdlAudioBackend::MixInto, this);
    open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (open_) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::MixInto(void* self, uint8_t* stream, int bytes) {
    auto& backend = *static_cast<SdlAudioBackend*>(self);
    std::lock_guard lock(backend.mutex_);
    const int frameBytes = BYTES_PER_SAMPLE * backend.mixer_->channels();
    backend.mixer_->Mix(reinterpret_cast<int16_t*>(stream),
                        static_cast<size_t>(bytes / frameBytes));
}

int SdlAudioBackend::playingChannels() const {
    if (!open_) return 0;
    std::lock_guard lock(mutex_);
    return mixer_->playing();
}

void* SdlAudioBackend::LoadClip(const std::string& filePath, std::string* error) {
    if (!open_) return nullptr;
    // Decoded and converted to the device's rate, format and channels.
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
    {
        // A chunk must not be freed while a voice still plays it.
        std::lock_guard lock(mutex_);
        mixer_->Stop(reinterpret_cast<const int16_t*>(chunk->abuf));
    }
    Mix_FreeChunk(chunk);
}

void SdlAudioBackend::PlayOneShot(void* deviceData, float volume) {
    if (!open_ || !deviceData) return;
    const auto* chunk = static_cast<const Mix_Chunk*>(deviceData);
    std::lock_guard lock(mutex_);
    const size_t frames = chunk->alen / static_cast<Uint32>(BYTES_PER_SAMPLE * mixer_->channels());
    mixer_->Play(reinterpret_cast<const int16_t*>(chunk->abuf), frames, volume);
}

void SdlAudioBackend::SetPaused(bool paused) {
    if (!open_) return;
    std::lock_guard lock(mutex_);
    mixer_->SetPaused(paused);
}

}  // namespace Engine
