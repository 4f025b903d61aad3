/*
 * Converts between screen points, world space and the matrices used for drawing, all from the
 * object's position and rotation and the camera's lens fields. In the camera's own frame x runs
 * right, y up and +z forward; ViewMatrix alone flips z, for GL. ScreenPointToRay and
 * WorldToScreenPoint use the same scaling in opposite directions, so a change to one must be
 * matched in the other and in ProjectionMatrix.
 */
#include "engine/core/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Engine {

// Searches all components on every call and caches nothing, so the answer follows cameras being
// enabled, disabled or retagged. With several matches the first in the world's order wins; callers
// must expect null.
Camera* Camera::main() {
    const World* world = World::Current();
    if (!world) return nullptr;
    for (Component* c : world->AllComponents()) {
        auto* camera = dynamic_cast<Camera*>(c);
        if (camera && camera->isActiveAndEnabled() && camera->gameObject().tag == "MainCamera") {
            return camera;
        }
    }
    return nullptr;
}

float Camera::aspect() const {
    const ScreenSize& s = world().screen;
    // A height of zero, as a window without area may report, gives a square aspect instead of a
    // division by zero.
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
    const ScreenSize& s = world().screen;
    // Maps pixels to -1..1 across the screen: with a width of 1080, x = 0 gives -1, 540 gives 0
    // and 1080 gives 1. The lower bound of 1 avoids dividing by zero.
    const float nx = 2.0f * screen.x / static_cast<float>(std::max(1, s.width)) - 1.0f;
    const float ny = 2.0f * screen.y / static_cast<float>(std::max(1, s.height)) - 1.0f;
    const Transform& t = transform();
    const Quat rotation = t.rotation();
    const Vec3 position = t.position();
    Ray ray;
    if (orthographic) {
        // Orthographic rays are parallel: the screen point shifts the origin across the near
        // plane, while the direction stays the camera's forward axis.
        const Vec3 local(nx * orthographicSize * aspect(), ny * orthographicSize, nearClipPlane);
        ray.origin = position + rotation * local;
        ray.direction = glm::normalize(rotation * Vec3(0, 0, 1));
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        const Vec3 local(nx * tanHalf * aspect(), ny * tanHalf, 1.0f);
        ray.direction = glm::normalize(rotation * local);
        // `local` has a depth of 1, so scaling it by the near distance puts the origin exactly on
        // the near plane.
        ray.origin = position + rotation * (local * nearClipPlane);
    }
    return ray;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const ScreenSize& s = this->world().screen;
    const Transform& t = transform();
    // Only position and rotation are undone, not the object's scale, in keeping with ViewMatrix.
    const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    float nx = 0.0f;
    float ny = 0.0f;
    if (orthographic) {
        nx = local.x / (orthographicSize * aspect());
        ny = local.y / orthographicSize;
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // A point level with the camera has no projection; the tiny depth avoids a division by
        // zero and throws the point far off screen instead.
        const float depth = local.z != 0.0f ? local.z : 1e-6f;
        nx = local.x / (depth * tanHalf * aspect());
        ny = local.y / (depth * tanHalf);
    }
    // The third value is depth along the forward axis, not distance. It is negative for a point
    // behind the camera, whose perspective x and y come out mirrored, so check it before using
    // them.
    return {(nx + 1.0f) * 0.5f * static_cast<float>(s.width),
            (ny + 1.0f) * 0.5f * static_cast<float>(s.height), local.z};
}

Mat4 Camera::ViewMatrix() const {
    // World to camera space with the camera looking down -z, as GL expects: flip z of the
    // camera's own frame, whose forward axis is +z.
    const Transform& t = transform();
    Mat4 cameraToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    cameraToWorld = cameraToWorld * glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    return glm::inverse(cameraToWorld);
}

Mat4 Camera::ProjectionMatrix() const {
    if (orthographic) {
        // orthographicSize is half the visible height: a size of 5 at an aspect of 0.5 shows 10
        // units vertically and 5 horizontally.
        const float h = orthographicSize;
        const float w = h * aspect();
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    // fieldOfView is the vertical angle in degrees; the horizontal one follows from the aspect.
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

void Camera::Deserialize(FieldReader& reader) {
    reader.Read("orthographic", orthographic);
    reader.Read("fieldOfView", fieldOfView);
    reader.Read("orthographicSize", orthographicSize);
    reader.Read("nearClipPlane", nearClipPlane);
    reader.Read("farClipPlane", farClipPlane);
    reader.Read("backgroundColor", backgroundColor);
}

}  // namespace Engine
