/*
 * Works out a canvas's rectangle in its own units and finds which of its graphics lie under a
 * screen point. For an overlay canvas, screenArea() picks the usable pixels, the scaler turns
 * their size into pixels per unit, and rect() divides by that factor. A world canvas takes its
 * rectangle from its RectTransform instead. Raycast brings the pointer into canvas units before
 * testing it, so layout and hit test have to agree on the scale.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/ScreenInsets.h"
#include "engine/ui/UiLayout.h"

namespace Engine {
namespace {

// The canvas-local point a world ray meets the canvas plane (local z = 0), if it does.
bool RayToCanvasPoint(const Canvas& canvas, const Ray& ray, Vec2& point) {
    const Mat4 toLocal = glm::inverse(canvas.transform().LocalToWorldMatrix());
    const Vec3 origin = Vec3(toLocal * Vec4(ray.origin, 1.0f));
    // With w = 0 the direction ignores the canvas position, while the origin above, with w = 1, is
    // moved by it.
    const Vec3 direction = Vec3(toLocal * Vec4(ray.direction, 0.0f));
    // A ray parallel to the plane would divide by almost zero below.
    if (std::abs(direction.z) < 1e-8f) return false;
    // Solves origin.z + t * direction.z = 0: an origin at z = -10 with a direction z of 2 gives t
    // = 5. A negative t means the plane lies behind the ray's start.
    const float t = -origin.z / direction.z;
    if (t < 0.0f) return false;
    point = Vec2(origin + direction * t);
    return true;
}

}  // namespace

float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.0f;
    const CanvasScaler* scaler = gameObject().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.0f;
    return scaler->ScaleFor(screenArea().size());
}

UiRect Canvas::screenArea() const {
    const ScreenSize& screen = world().screen;
    const Vec2 size(screen.width, screen.height);
    if (maxAspect <= 0.0f || size.x <= size.y * maxAspect) return {Vec2(0.0f), size};
    // With maxAspect 0.5625, a 1920 x 1080 screen gives width 607.5 and left = floor(656.25) =
    // 656, so the column runs from 656 to 1263.5. Flooring keeps the left edge on a whole pixel.
    const float width = size.y * maxAspect;
    const float left = std::floor((size.x - width) * 0.5f);
    return {Vec2(left, 0.0f), Vec2(left + width, size.y)};
}

UiRect Canvas::rect() const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        const UiRect area = screenArea();
        const ScreenInsets insets =
            keepClearOfReservedEdges ? ReservedScreenInsets(world()) : ScreenInsets{};
        const float scale = scaleFactor();
        // The insets are in pixels, so they come off before the division. With y growing upwards,
        // the bottom one raises min and the top one lowers max.
        return {Vec2(area.min.x, area.min.y + insets.bottom) / scale,
                Vec2(area.max.x, area.max.y - insets.top) / scale};
    }
    const RectTransform* rt = gameObject().GetComponent<RectTransform>();
    const Vec2 size = rt ? rt->sizeDelta : Vec2(100.0f);
    const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    // Places the pivot at the local origin: a width of 200 with pivot 0.25 spans -50 to 150.
    return {-size * pivot, size * (Vec2(1.0f) - pivot)};
}

Camera* Canvas::eventCamera() const {
    if (Camera* camera = worldCamera.Get()) return camera;
    return Camera::main();
}

void Canvas::Deserialize(FieldReader& reader) {
    std::string mode;
    // An empty mode keeps the current value. An unknown one is reported, keeps it too, and the
    // remaining fields are still read.
    reader.Read("renderMode", mode);
    if (mode == "WorldSpace") {
        renderMode = RenderMode::WorldSpace;
    } else if (mode == "ScreenSpaceOverlay") {
        renderMode = RenderMode::ScreenSpaceOverlay;
    } else if (!mode.empty()) {
        reader.Fail("renderMode", "expected \"ScreenSpaceOverlay\" or \"WorldSpace\"");
    }
    reader.Read("sortingOrder", sortingOrder);
    reader.ReadComponent("worldCamera", worldCamera);
    reader.Read("keepClearOfReservedEdges", keepClearOfReservedEdges);
    reader.Read("maxAspect", maxAspect);
}

float CanvasScaler::ScaleFor(Vec2 screenSize) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // The logarithms below need positive ratios.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    const float blend = glm::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms makes opposite ratios cancel: twice the width and half the height at
    // blend 0.5 give 2^0 = 1, where a plain average would give 1.25.
    return std::exp2(logWidth + (logHeight - logWidth) * blend);
}

void CanvasScaler::Deserialize(FieldReader& reader) {
    std::string mode;
    reader.Read("uiScaleMode", mode);
    if (mode == "ScaleWithScreenSize") {
        uiScaleMode = ScaleMode::ScaleWithScreenSize;
    } else if (mode == "ConstantPixelSize") {
        uiScaleMode = ScaleMode::ConstantPixelSize;
    } else if (!mode.empty()) {
        reader.Fail("uiScaleMode", "expected \"ConstantPixelSize\" or \"ScaleWithScreenSize\"");
    }
    reader.Read("scaleFactor", scaleFactor);
    reader.Read("referenceResolution", referenceResolution);
    reader.Read("matchWidthOrHeight", matchWidthOrHeight);
}

void GraphicRaycaster::Raycast(Vec2 screenPoint, std::vector<UiHit>& hits) const {
    Canvas* canvas = gameObject().GetComponent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled()) return;
    Vec2 point = screenPoint;
    if (canvas->renderMode == RenderMode::WorldSpace) {
        // On a world canvas the point becomes canvas-local through the camera's ray; with no
        // camera, or a ray that misses the plane, no hits are added.
        const Camera* camera = canvas->eventCamera();
        if (!camera ||
            !RayToCanvasPoint(*canvas, camera->ScreenPointToRay(Vec3(screenPoint, 0.0f)), point)) {
            return;
        }
    }
    // One buffer per thread, reused across queries.
    static thread_local CanvasLayout layout;
    // The buffer is shared by every raycaster on this thread, so nothing may hold on to its
    // elements after this call.
    LayoutCanvas(*canvas, layout);
    // Pixel 300 at scale 1.5 becomes unit 200. World-space points are already in canvas units.
    if (canvas->renderMode == RenderMode::ScreenSpaceOverlay) point /= layout.scaleFactor;
    for (size_t i = 0; i < layout.elements.size(); ++i) {
        const UiElement& e = layout.elements[i];
        if (!e.graphic->raycastTarget || !e.rect.Contains(point)) continue;
        // The cut-off part of a clipped element takes no hits.
        if (e.clipped && !e.clip.Contains(point)) continue;
        hits.push_back({e.graphic, canvas, static_cast<int>(i)});
    }
}

Canvas* FindCanvasAbove(GameObject& object) {
    Canvas* found = nullptr;
    for (GameObject* o = &object; o; o = o->parent()) {
        // Overwrites instead of stopping, so the outermost canvas wins over nested ones.
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    }
    return found;
}

}  // namespace Engine
