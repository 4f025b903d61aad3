// The developer panel in the runner's trace.
#pragma once

#include <nlohmann/json.hpp>

namespace Engine {
class World;
}

namespace TangleHop {

// Sets `devPanel`: whether the scene's "DeveloperSettingsPanel" is shown, null without one.
void DescribeDevPanel(const Engine::World& world, nlohmann::json& line);

}  // namespace TangleHop
