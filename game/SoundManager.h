// The one component through which the game plays its seven sound effects. The live instance of
// the current scene is reachable through Instance(); callers skip the sound when there is none.
// With the sound setting off the operations are still recorded for the trace but play nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/platform/Audio.h"

namespace Brisklane {

class SoundManager : public Engine::Component {
public:
    // Clips set on the authored object (scene fields hold WAV paths below the assets root,
    // "Sounds/SnakeMove.wav" and so on); a missing clip plays nothing.
    const Engine::AudioClip* sfxFreezeTime = nullptr;
    const Engine::AudioClip* sfxBreakWall = nullptr;
    const Engine::AudioClip* sfxSnakeFlyToHole = nullptr;
    const Engine::AudioClip* sfxSegmentSucked = nullptr;
    const Engine::AudioClip* sfxGameOver = nullptr;
    const Engine::AudioClip* sfxGameWin = nullptr;
    const Engine::AudioClip* sfxSnakeMove = nullptr;
    float masterVolume = 1.0f;

    static SoundManager* Instance() { return instance_.Get(); }
    // Calls the operation on the live instance, if there is one.
    static void PlayIfPresent(void (SoundManager::*operation)()) {
        if (SoundManager* s = Instance()) (s->*operation)();
    }

    void PlaySnakeMove();
    void PlaySnakeFlyToHole();
    void PlaySegmentSucked();
    void PlayGameWin();
    void PlayGameOver();
    void PlayFreezeTime();
    void PlayBreakWall();

    // Names of the operations played since the record was last cleared, in order, for the
    // trace. Nothing is recorded until recording is switched on, so a game without a trace keeps
    // no record.
    static void SetRecording(bool on);
    static const std::vector<const char*>& PlayedOperations();
    static void ClearPlayedOperations();

    void Awake() override;
    void OnDestroy() override;
    void Deserialize(Engine::FieldReader& reader) override;

private:
    void Play(const char* operation, const Engine::AudioClip* clip);

    static Engine::Handle<SoundManager> instance_;
    Engine::Handle<Engine::AudioSource> _source;
    bool soundOn_ = true;  // the sound setting, followed through GameSettings::Changed
    int settingsListener_ = 0;
};

}  // namespace Brisklane
