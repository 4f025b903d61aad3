/*
 * Plays sounds through one process-wide state that holds the backend, the clips cached by resolved
 * path, the one-shots of the current frame and the pause flag. A component's sound goes through
 * Audio::PlayOneShot, which records it first and reaches the backend only if the clip has device
 * data. The backend is never null, as a silent one fills the gap. Device data belongs to the
 * backend that decoded it, so it is freed there before that backend is replaced.
 */
#include "engine/platform/Audio.h"

#include <filesystem>
#include <map>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

struct AudioState {
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    std::map<std::string, std::unique_ptr<AudioClip>> clips;  // by resolved file path
    std::vector<PlayedOneShot> played;
    bool paused = false;
};

AudioState& State() {
    static AudioState state;
    return state;
}

// Frees the decoded data but keeps the AudioClip objects, so pointers that components hold stay
// valid. The null left behind makes such a clip silent until it is loaded again.
void FreeClips(AudioState& state) {
    for (auto& [path, clip] : state.clips) {
        if (clip->deviceData) state.backend->FreeClip(clip->deviceData);
        clip->deviceData = nullptr;
    }
}

}  // namespace

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& state = State();
    FreeClips(state);
    state.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    // A new backend knows nothing of an earlier pause, so the stored flag is applied to it.
    if (state.paused) state.backend->SetPaused(true);
    // Decodes each cached clip again from its map key, the resolved path, since clip->path is only
    // relative to the assets root.
    for (auto& [path, clip] : state.clips)
        clip->deviceData = state.backend->LoadClip(path, nullptr);
}

// Destroys the clips themselves, so pointers returned by LoadClip must not be used afterwards. The
// pause flag survives.
void Audio::Shutdown() {
    AudioState& state = State();
    FreeClips(state);
    state.clips.clear();
    state.backend = std::make_unique<NullAudioBackend>();
}

const AudioClip* Audio::LoadClip(const Assets& assets, const std::string& relativePath,
                                 std::string* error) {
    AudioState& state = State();
    const std::string file = assets.Resolve(relativePath).string();
    if (auto it = state.clips.find(file); it != state.clips.end()) return it->second.get();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        const std::string problem =
            "audio file " + relativePath + " is not below the assets folder";
        if (error) {
            *error = problem;
        } else {
            Log::Error(problem);
        }
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::filesystem::path(relativePath).stem().string();
    clip->path = relativePath;
    std::string decodeError;
    // A file that fails to decode is still cached, with null data: the caller gets a usable silent
    // clip and the warning comes once, not on each request.
    clip->deviceData = state.backend->LoadClip(file, &decodeError);
    if (!decodeError.empty()) Log::Warning("Audio file " + relativePath + ": " + decodeError);
    return state.clips.emplace(file, std::move(clip)).first->second.get();
}

void Audio::SetPaused(bool paused) {
    State().paused = paused;
    State().backend->SetPaused(paused);
}

bool Audio::IsPaused() {
    return State().paused;
}

const std::vector<PlayedOneShot>& Audio::playedThisFrame() {
    return State().played;
}

void Audio::BeginFrame() {
    State().played.clear();
}

void Audio::PlayOneShot(const std::string& objectName, const AudioClip& clip, float volume) {
    AudioState& state = State();
    state.played.push_back({objectName, clip.name, volume});
    if (clip.deviceData) state.backend->PlayOneShot(clip.deviceData, volume);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    if (!oneShot) return;
    Audio::PlayOneShot(gameObject().name, *oneShot, volume * volumeScale);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Deserialize(FieldReader& reader) {
    ReadAudioClip(reader, "clip", clip);
    reader.Read("volume", volume);
    reader.Read("playOnAwake", playOnAwake);
}

void ReadAudioClip(FieldReader& reader, const char* field, const AudioClip*& out) {
    std::string path;
    reader.Read(field, path);
    // An empty path is no error and leaves the caller's pointer as it was.
    if (path.empty()) return;
    const World* world = World::Current();
    if (!world) return;
    std::string error;
    out = Audio::LoadClip(world->assets, path, &error);
    if (!out) reader.Fail(field, error);
}

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
}

}  // namespace Engine
