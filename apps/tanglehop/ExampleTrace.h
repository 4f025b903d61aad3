// The trace member of the ads example screen.
#pragma once

#include "engine/core/JsonWriter.h"

namespace Engine {
class World;
}

namespace TangleHop {

// Writes `example`: the example screen's log text, or null when the scene has no example screen.
void DescribeExample(const Engine::World& world, Engine::JsonWriter& out);

}  // namespace TangleHop
