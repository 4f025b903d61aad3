/*
 * Plays the game's sound effects through one audio source owned by a single live instance. Each
 * named method passes its own name and clip to Play, which notes the name if recording is on, then
 * checks the sound setting and plays the clip. The record is static and outside the instance, so
 * it carries over when one instance replaces another.
 */
#include "game/SoundManager.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "game/GameSettings.h"

namespace Brisklane {
namespace {

struct OperationRecord {
    bool on = false;
    std::vector<const char*> played;  // names are string literals
};

OperationRecord& Record() {
    static OperationRecord record;
    return record;
}

}  // namespace

Engine::Handle<SoundManager> SoundManager::instance_;

void SoundManager::Awake() {
    SoundManager* live = instance_.Get();
    // A second instance removes its own object and returns before it takes the handle or adds a
    // listener, so the first stays in charge.
    if (live && live != this) {
        world().Destroy(&gameObject());
        return;
    }
    instance_ = this;
    Engine::AudioSource* source = gameObject().GetComponent<Engine::AudioSource>();
    // A source already on the object is reused; one is added only when there is none.
    if (!source) source = gameObject().AddComponent<Engine::AudioSource>();
    source->playOnAwake = false;
    _source = source;
    // Read once and then followed, so that playing a sound does not look up the preferences.
    soundOn_ = GameSettings::SoundOn();
    const Engine::Handle<SoundManager> self(this);
    settingsListener_ = GameSettings::Changed().Add([self](const SettingsValues& values) {
        if (SoundManager* sound = self.Get()) sound->soundOn_ = values.soundOn;
    });
}

void SoundManager::OnDestroy() {
    if (settingsListener_ != 0) GameSettings::Changed().Remove(settingsListener_);
}

void SoundManager::Deserialize(Engine::FieldReader& reader) {
    Engine::ReadAudioClip(reader, "sfxFreezeTime", sfxFreezeTime);
    Engine::ReadAudioClip(reader, "sfxBreakWall", sfxBreakWall);
    Engine::ReadAudioClip(reader, "sfxSnakeFlyToHole", sfxSnakeFlyToHole);
    Engine::ReadAudioClip(reader, "sfxSegmentSucked", sfxSegmentSucked);
    Engine::ReadAudioClip(reader, "sfxGameOver", sfxGameOver);
    Engine::ReadAudioClip(reader, "sfxGameWin", sfxGameWin);
    Engine::ReadAudioClip(reader, "sfxSnakeMove", sfxSnakeMove);
    reader.Read("masterVolume", masterVolume);
}

void SoundManager::SetRecording(bool on) {
    // Switching either way empties the list, so names must be read before recording is turned off.
    Record().on = on;
    Record().played.clear();
}

// Hands out the live list, not a copy: later plays show up in it and clearing empties it.
const std::vector<const char*>& SoundManager::PlayedOperations() {
    return Record().played;
}

void SoundManager::ClearPlayedOperations() {
    Record().played.clear();
}

void SoundManager::PlaySnakeMove() {
    Play("PlaySnakeMove", sfxSnakeMove);
}
void SoundManager::PlaySnakeFlyToHole() {
    Play("PlaySnakeFlyToHole", sfxSnakeFlyToHole);
}
void SoundManager::PlaySegmentSucked() {
    Play("PlaySegmentSucked", sfxSegmentSucked);
}
void SoundManager::PlayGameWin() {
    Play("PlayGameWin", sfxGameWin);
}
void SoundManager::PlayGameOver() {
    Play("PlayGameOver", sfxGameOver);
}
void SoundManager::PlayFreezeTime() {
    Play("PlayFreezeTime", sfxFreezeTime);
}
void SoundManager::PlayBreakWall() {
    Play("PlayBreakWall", sfxBreakWall);
}

void SoundManager::Play(const char* operation, const Engine::AudioClip* clip) {
    // Noted before the sound check, so an operation is recorded even when sound is off or its clip
    // is not set.
    if (Record().on) Record().played.push_back(operation);
    if (!soundOn_) return;
    // An effect without a clip stays silent, so clips may be left unset.
    if (Engine::AudioSource* source = _source.Get(); source && clip) {
        source->PlayOneShot(clip, masterVolume);
    }
}

}  // namespace Brisklane
