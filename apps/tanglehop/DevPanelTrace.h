// The developer panel in the runner's trace.
#pragma once

#include "engine/core/JsonWriter.h"

namespace Engine {
class World;
}

namespace TangleHop {

// Writes `devPanel`: whether the scene's "DeveloperSettingsPanel" is shown, null without one.
void DescribeDevPanel(const Engine::World& world, Engine::JsonWriter& out);

}  // namespace TangleHop
