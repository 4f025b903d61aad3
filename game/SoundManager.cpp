#include "game/SoundManager.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Brisklane {
namespace {
std::vector<std::string>& PlayedOperations() {
    static std::vector<std::string> played;
    return played;
}
}  // namespace

Engine::Handle<SoundManager> SoundManager::instance_;

void SoundManager::Awake() {
    SoundManager* live = instance_.Get();
    if (live && live != this) {
        world().Destroy(&gameObject());
        return;
    }
    instance_ = this;
}

void SoundManager::Deserialize(Engine::FieldReader& reader) {
    reader.Read("sfxFreezeTime", sfxFreezeTime);
    reader.Read("sfxBreakWall", sfxBreakWall);
    reader.Read("sfxSnakeFlyToHole", sfxSnakeFlyToHole);
    reader.Read("sfxSegmentSucked", sfxSegmentSucked);
    reader.Read("sfxGameOver", sfxGameOver);
    reader.Read("sfxGameWin", sfxGameWin);
    reader.Read("sfxSnakeMove", sfxSnakeMove);
    reader.Read("masterVolume", masterVolume);
}

std::vector<std::string> SoundManager::TakePlayedOperations() {
    std::vector<std::string> played;
    played.swap(PlayedOperations());
    return played;
}

void SoundManager::PlaySnakeMove() { Play("PlaySnakeMove", sfxSnakeMove); }
void SoundManager::PlaySnakeFlyToHole() { Play("PlaySnakeFlyToHole", sfxSnakeFlyToHole); }
void SoundManager::PlaySegmentSucked() { Play("PlaySegmentSucked", sfxSegmentSucked); }
void SoundManager::PlayGameWin() { Play("PlayGameWin", sfxGameWin); }
void SoundManager::PlayGameOver() { Play("PlayGameOver", sfxGameOver); }
void SoundManager::PlayFreezeTime() { Play("PlayFreezeTime", sfxFreezeTime); }
void SoundManager::PlayBreakWall() { Play("PlayBreakWall", sfxBreakWall); }

void SoundManager::Play(const char* operation, const std::string& clip) {
    PlayedOperations().emplace_back(operation);
    (void)clip;
}

}  // namespace Brisklane
