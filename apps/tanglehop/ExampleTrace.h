// The trace member of the ads example screen.
#pragma once

#include <nlohmann/json.hpp>

namespace Engine {
class World;
}

namespace TangleHop {

// `example`: the example screen's log text, or null when the scene has no example screen.
void DescribeExample(const Engine::World& world, nlohmann::json& line);

}  // namespace TangleHop
