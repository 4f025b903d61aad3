/*
 * Looks the example screen up afresh on each call, so no pointer outlives a scene change, and an
 * absent screen still writes its key.
 */
#include "apps/tanglehop/ExampleTrace.h"

#include "engine/core/World.h"
#include "quillmoor/Examples/AdsManagerExampleScript.h"

namespace TangleHop {

void DescribeExample(const Engine::World& world, Engine::JsonWriter& out) {
    const auto* screen = world.FindObjectOfType<Quillmoor::AdsManagerExampleScript>();
    out.Member("example",
               screen ? std::optional<std::string_view>(screen->LogContent()) : std::nullopt);
}

}  // namespace TangleHop
