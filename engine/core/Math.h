// Vector, colour and rotation types shared by every layer.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Cell = glm::ivec2;  // x = column from the left, y = row from the top

// RGBA with channels in 0..1.
using Color = glm::vec4;

// Rotation from Euler angles in degrees, applied about z, then x, then y.
Quat QuatFromEuler(const Vec3& degrees);

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
};

}  // namespace Engine
