/*
 * Plays one-shot clips through SDL2_mixer, which opens the device and decodes the files, while
 * VoiceMixer does the mixing. The constructor goes through library, audio subsystem, device and
 * format in turn and sets open_ only when all of them worked; the calls for clips and playback
 * test that flag first. From then on the audio thread pulls samples through MixInto, and mutex_
 * guards the mixer_ that both threads use. A clip handle is a Mix_Chunk whose sample buffer the
 * voices read in place.
 */
#include "engine/platform/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr int BYTES_PER_SAMPLE = 2;

}  // namespace

// SDL2_mixer's entry points, looked up in the library loaded at run time.
struct SdlAudioBackend::Mixer {
    // decltype takes only the types from the header, so the program itself has no link-time need
    // of SDL2_mixer.
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_HookMusic) HookMusic = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
};

// Loaded once per library and kept for the life of the process: the decoders' libraries it
// brings in are not all safe to unload.
const SdlAudioBackend::Mixer* SdlAudioBackend::LoadMixer(const char* library, std::string* error) {
    // Map nodes do not move, so a returned pointer stays valid when another library is added. A
    // failed load is not stored, and the next call tries again.
    static std::map<std::string, Mixer> loaded;
    if (auto it = loaded.find(library); it != loaded.end()) return &it->second;
    void* object = SDL_LoadObject(library);
    if (!object) {
        *error = SDL_GetError();
        return nullptr;
    }
    Mixer mixer;
    bool complete = true;
    const auto find = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
            SDL_LoadFunction(object, name));
        if (!entry && complete) {
            *error = std::string(library) + " has no " + name;
            complete = false;
        }
    };
    find(mixer.OpenAudio, "Mix_OpenAudio");
    find(mixer.QuerySpec, "Mix_QuerySpec");
    find(mixer.HookMusic, "Mix_HookMusic");
    find(mixer.CloseAudio, "Mix_CloseAudio");
    find(mixer.LoadWAV_RW, "Mix_LoadWAV_RW");
    find(mixer.FreeChunk, "Mix_FreeChunk");
    if (!complete) {
        SDL_UnloadObject(object);
        return nullptr;
    }
    return &loaded.emplace(library, mixer).first->second;
}

SdlAudioBackend::SdlAudioBackend(const char* mixerLibrary) {
    std::string loadError;
    mix_ = LoadMixer(mixerLibrary, &loadError);
    if (!mix_) {
        Log::Info("Sound is off: SDL2_mixer cannot be loaded: " + loadError);
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("Sound is off: ") + SDL_GetError());
        return;
    }
    audioStarted_ = true;
    if (mix_->OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Info(std::string("Sound is off: ") + SDL_GetError());
        return;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    mix_->QuerySpec(&rate, &format, &channels);
    // VoiceMixer writes int16_t, so no other format will do. The device is closed here because
    // open_ stays false and the destructor will not close it; audioStarted_ still makes the
    // destructor quit the subsystem.
    if (format != AUDIO_S16SYS) {
        Log::Info("Sound is off: the device does not take 16-bit samples");
        mix_->CloseAudio();
        return;
    }
    mixer_ = std::make_unique<VoiceMixer>(channels, rate);
    // The audio thread may call MixInto as soon as the hook is set, so mixer_ has to exist by now.
    mix_->HookMusic(&SdlAudioBackend::MixInto, this);
    open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (open_) {
        // The hook goes first: MixInto uses mutex_ and mixer_, which are destroyed right after
        // this body.
        mix_->HookMusic(nullptr, nullptr);
        mix_->CloseAudio();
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
    // Null here means a silent backend, not a bad file, so *error stays untouched and nothing is
    // logged.
    if (!open_) return nullptr;
    // Decoded and converted to the device's rate, format and channels.
    Mix_Chunk* chunk = mix_->LoadWAV_RW(SDL_RWFromFile(filePath.c_str(), "rb"), 1);
    if (!chunk) {
        const std::string problem = filePath + ": cannot decode the sound: " + SDL_GetError();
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
    // Freed after mutex_ is released: SDL_mixer takes its audio lock in here, and the audio thread
    // holds that lock while it waits for mutex_ in MixInto, so holding both could deadlock.
    mix_->FreeChunk(chunk);
}

void SdlAudioBackend::PlayOneShot(void* deviceData, float volume) {
    if (!open_ || !deviceData) return;
    const auto* chunk = static_cast<const Mix_Chunk*>(deviceData);
    std::lock_guard lock(mutex_);
    // In stereo a clip of 176400 bytes has 176400 / 4 = 44100 frames.
    const size_t frames = chunk->alen / static_cast<Uint32>(BYTES_PER_SAMPLE * mixer_->channels());
    mixer_->Play(reinterpret_cast<const int16_t*>(chunk->abuf), frames, volume);
}

void SdlAudioBackend::SetPaused(bool paused) {
    if (!open_) return;
    std::lock_guard lock(mutex_);
    mixer_->SetPaused(paused);
}

}  // namespace Engine
