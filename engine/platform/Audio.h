// Sound: clips loaded from WAV assets and the AudioSource component that plays them as
// overlapping one-shots. The device lives behind AudioBackend; without one (tests, headless
// runs, no sound card) sound is silently off and everything else behaves the same.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

class Assets;

// A loaded sound. Clips are owned by the Audio service and live until Audio::Shutdown().
struct AudioClip {
    std::string name;            // file name without folder and extension ("move")
    std::string path;            // relative to the assets root ("Sounds/move.wav")
    void* deviceData = nullptr;  // the backend's decoded sample data, or null
};

// The device side. Implementations: the SDL2_mixer one (engine/platform/SdlAudio.h) and the
// silent NullAudioBackend.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Decodes the file; null when it cannot be read (the clip then plays silently).
    virtual void* LoadClip(const std::string& filePath, std::string* error) = 0;
    virtual void FreeClip(void* deviceData) = 0;
    // Plays once on a free channel at volume 0..1, mixing with whatever already plays.
    virtual void PlayOneShot(void* deviceData, float volume) = 0;
    virtual void SetPaused(bool paused) = 0;
};

class NullAudioBackend final : public AudioBackend {
public:
    void* LoadClip(const std::string&, std::string*) override { return nullptr; }
    void FreeClip(void*) override {}
    void PlayOneShot(void*, float) override {}
    void SetPaused(bool) override {}
};

// One one-shot as the trace sees it.
struct PlayedOneShot {
    std::string objectName;
    std::string clipName;
    float volume = 0.0f;
};

// Process-wide sound service used from the main thread.
class Audio {
public:
    // Takes over the backend (null: silent). Clips already loaded keep playing silently.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    // Frees every clip and the backend.
    static void Shutdown();
    // The clip at a path below the assets root; loaded once and cached. Null when the file
    // does not exist, with the problem in *error, or logged when error is null.
    static const AudioClip* LoadClip(const Assets& assets, const std::string& relativePath,
                                     std::string* error = nullptr);
    static void SetPaused(bool paused);
    // The state last set with SetPaused (false at start).
    static bool IsPaused();

    // The one-shots started since the last BeginFrame(), recorded even when sound is off.
    static const std::vector<PlayedOneShot>& playedThisFrame();
    // Clears the record; the frame loop calls it at the start of each frame.
    static void BeginFrame();

    static void PlayOneShot(const std::string& objectName, const AudioClip& clip, float volume);
};

class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;  // owned by Audio
    float volume = 1.0f;
    bool playOnAwake = false;

    // Plays `clip` once at volume x volumeScale over anything already playing; null is ignored.
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1.0f);
    // Plays `clip` once.
    void Play() { PlayOneShot(clip, 1.0f); }

    void Awake() override;
    // Scene fields: "clip" (WAV path below the assets root), "volume", "playOnAwake".
    void Deserialize(FieldReader& reader) override;
};

// Reads a field holding a WAV path into a clip pointer (for components with clip fields).
void ReadAudioClip(FieldReader& reader, const char* field, const AudioClip*& out);

// Registers AudioSource by class name.
void RegisterAudioComponents();

}  // namespace Engine
