#include "game/GameComponents.h"

#include "engine/core/SceneLoader.h"
#include "game/BoardCameraFit.h"
#include "game/LoseWinPanelManager.h"
#include "game/SoundManager.h"
#include "game/TangleHopGame.h"

namespace Brisklane {

void RegisterGameComponents() {
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<TangleHopGame>("TangleHopGame");
    ComponentRegistry::Register<LoseWinPanelManager>("LoseWinPanelManager");
    ComponentRegistry::Register<SoundManager>("SoundManager");
    ComponentRegistry::Register<BoardCameraFit>("BoardCameraFit");
}

}  // namespace Brisklane
