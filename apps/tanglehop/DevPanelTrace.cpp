#include "apps/tanglehop/DevPanelTrace.h"

#include "engine/core/World.h"
#include "game/TangleHopGame.h"

namespace TangleHop {

void DescribeDevPanel(const Engine::World& world, nlohmann::json& line) {
    // Searched by name among inactive objects too: the panel is hidden most of the time.
    for (Engine::GameObject* root : world.RootObjects()) {
        if (const Engine::GameObject* panel =
                Brisklane::TangleHopGame::FindInChildren(root, "DeveloperSettingsPanel")) {
            line["devPanel"] = panel->activeInHierarchy();
            return;
        }
    }
    line["devPanel"] = nullptr;
}

}  // namespace TangleHop
