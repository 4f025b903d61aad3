// The one component through which the game plays its seven sound effects. The live instance of
// the current scene is reachable through Instance(); callers skip the sound when there is none.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Brisklane {

class SoundManager : public Engine::Component {
public:
    // Clip asset paths below the assets root, set on the authored object.
    std::string sfxFreezeTime;
    std::string sfxBreakWall;
    std::string sfxSnakeFlyToHole;
    std::string sfxSegmentSucked;
    std::string sfxGameOver;
    std::string sfxGameWin;
    std::string sfxSnakeMove;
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

    // Names of the operations played since the last call, in order (for the trace).
    static std::vector<std::string> TakePlayedOperations();

    void Awake() override;
    void Deserialize(Engine::FieldReader& reader) override;

private:
    void Play(const char* operation, const std::string& clip);

    static Engine::Handle<SoundManager> instance_;
};

}  // namespace Brisklane
