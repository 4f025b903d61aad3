// The trace's "overlay" member: what the test ad provider's overlay shows this frame.
#pragma once

#include "engine/core/JsonWriter.h"

namespace Engine {
class World;
}

namespace TangleHop {

// Writes `overlay`: {"banner": "Top", "Bottom" or null when hidden, "interstitial": bool,
// "rewarded": bool}; without an overlay nothing is shown.
void DescribeOverlay(const Engine::World& world, Engine::JsonWriter& out);

}  // namespace TangleHop
