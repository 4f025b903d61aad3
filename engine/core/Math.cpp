/*
 * Composes three single-axis turns into one quaternion.
 */
#include "engine/core/Math.h"

namespace Engine {

Quat QuatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    // The rightmost factor acts on a vector first, so reordering changes the rotation.
    return qy * qx * qz;
}

}  // namespace Engine
