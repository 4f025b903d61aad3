#include "apps/tanglehop/DevPanelTrace.h"

#include "engine/core/World.h"
#include "game/TangleHopGame.h"

namespace TangleHop {

void DescribeDevPanel(const Engine::World& world, Engine::JsonWriter& out) {
    // Searched by name among inactive objects too: the panel is hidden most of the time.
    const Engine::GameObject* panel = nullptr;
    world.VisitRootObjects([&panel](Engine::GameObject* root) {
        panel = Brisklane::TangleHopGame::FindInChildren(root, "DeveloperSettingsPanel");
        return panel != nullptr;
    });
    out.Member("devPanel", panel ? std::optional(panel->activeInHierarchy()) : std::nullopt);
}

}  // namespace TangleHop
