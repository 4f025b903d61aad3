// Camera component: perspective or orthographic projection of the world onto the screen.
// Screen points are pixels from the bottom-left corner of the world's screen; the camera looks
// along its local +z axis with local +y up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();

    float aspect() const;
    Ray ScreenPointToRay(const Vec3& screen) const;
    // x, y in screen pixels; z is the distance in front of the camera in world units.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    void Deserialize(FieldReader& reader) override;
};

}  // namespace Engine
