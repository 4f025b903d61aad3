#include "game/InfiniteRotator.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Brisklane {

void InfiniteRotator::Update() {
    const float degrees = degreesPerSecond * world().time.deltaTime;
    Engine::Transform& t = transform();
    // Turning after the current rotation turns about the object's own axis. Normalising keeps
    // rounding from piling up over a long spin.
    t.localRotation =
        glm::normalize(t.localRotation.value() *
                       glm::angleAxis(glm::radians(degrees), Engine::Vec3(0.0f, 0.0f, 1.0f)));
}

void InfiniteRotator::Deserialize(Engine::FieldReader& reader) {
    reader.Read("degreesPerSecond", degreesPerSecond);
}

}  // namespace Brisklane
