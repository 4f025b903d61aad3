#include "apps/tanglehop/ExampleTrace.h"

#include "engine/core/World.h"
#include "quillmoor/Examples/AdsManagerExampleScript.h"

namespace TangleHop {

void DescribeExample(const Engine::World& world, nlohmann::json& line) {
    const auto* screen = world.FindObjectOfType<Quillmoor::AdsManagerExampleScript>();
    line["example"] = screen ? nlohmann::json(screen->LogContent()) : nlohmann::json();
}

}  // namespace TangleHop
