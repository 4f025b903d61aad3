// The trace's "overlay" member: what the test ad provider's overlay shows this frame.
#pragma once

#include <nlohmann/json.hpp>

namespace Engine {
class World;
}

namespace TangleHop {

// Sets line["overlay"] to {"banner": "Top", "Bottom" or null when hidden, "interstitial": bool,
// "rewarded": bool}; without an overlay nothing is shown.
void DescribeOverlay(const Engine::World& world, nlohmann::json& line);

}  // namespace TangleHop
