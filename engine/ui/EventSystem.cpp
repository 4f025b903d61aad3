/*
 * Collects pointer hits from the active raycasters, orders them top-most first and turns them into
 * button presses. Update splits a click in two: pointer down remembers the button, and pointer up
 * presses it only if the same button is still under the pointer. That button then becomes the one
 * Enter and Space press again. OnEnable and OnDisable maintain one process-wide handle to the
 * current event system. ButtonAt and IsPointerOverUIElement share the hits_ buffer, so each
 * overwrites the other's results.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/ScreenInsets.h"
#include "engine/ui/ScrollRect.h"

namespace Engine {
namespace {

Handle<EventSystem>& Current() {
    static Handle<EventSystem> current;
    return current;
}

// Overlays above world canvases, then higher sorting order, then later drawn.
bool IsAbove(const UiHit& a, const UiHit& b) {
    const bool aOverlay = a.canvas->renderMode == RenderMode::ScreenSpaceOverlay;
    const bool bOverlay = b.canvas->renderMode == RenderMode::ScreenSpaceOverlay;
    if (aOverlay != bOverlay) return aOverlay;
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) {
        return a.canvas->sortingOrder > b.canvas->sortingOrder;
    }
    // Depths from different canvases are not comparable. Treating such hits as equal lets the
    // stable sort keep the order in which the raycasters were visited.
    if (a.canvas != b.canvas) return false;
    return a.depth > b.depth;
}

Button* ButtonAtOrAbove(GameObject* object) {
    for (; object; object = object->parent()) {
        // A disabled Button component is passed over in favour of one further up. The interactable
        // flag is not looked at, so a non-interactable button is still found and Press() turns the
        // click down.
        if (Button* button = object->GetComponent<Button>(); button && button->enabled()) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace

EventSystem* EventSystem::current() {
    EventSystem* system = Current().Get();
    return system && system->isActiveAndEnabled() ? system : nullptr;
}

bool EventSystem::IsPointerOverUI() {
    const EventSystem* system = current();
    return system && system->IsPointerOverUIElement();
}

void EventSystem::RaycastAll(Vec2 screenPoint, std::vector<UiHit>& hits) const {
    // Raycast only appends, so old hits have to go first.
    hits.clear();
    for (Component* c : world().AllComponents()) {
        auto* raycaster = dynamic_cast<GraphicRaycaster*>(c);
        if (raycaster && raycaster->isActiveAndEnabled()) raycaster->Raycast(screenPoint, hits);
    }
    std::stable_sort(hits.begin(), hits.end(), IsAbove);
}

Button* EventSystem::ButtonAt(Vec2 screenPoint) const {
    RaycastAll(screenPoint, hits_);
    if (hits_.empty()) return nullptr;
    // Only the top-most hit counts: a graphic with no button at or above it blocks the buttons it
    // covers.
    return ButtonAtOrAbove(&hits_.front().graphic->gameObject());
}

bool EventSystem::IsPointerOverUIElement() const {
    RaycastAll(world().input.pointerPosition(), hits_);
    return !hits_.empty();
}

void EventSystem::OnEnable() {
    Current() = this;
}

void EventSystem::OnDisable() {
    // Disabling a system that is not the current one must not disturb the one that is.
    if (Current().Get() != this) return;
    Current() = nullptr;
    for (Component* c : world().AllComponents()) {
        auto* other = dynamic_cast<EventSystem*>(c);
        // The loop does not stop at a match, so the last active system visited takes over.
        if (other && other != this && other->isActiveAndEnabled()) Current() = other;
    }
}

void EventSystem::Update() {
    if (!gameObject().GetComponent<StandaloneInputModule>()) return;
    const Input& input = world().input;
    if (input.pointerDown()) {
        pressedButton_ = ButtonAt(input.pointerPosition());
        if (Button* pressed = pressedButton_.Get()) pressed->SetPressedLook(true);
    }
    // Handled after pointer down, so a tap that starts and ends within one frame still clicks.
    if (input.pointerUp()) {
        Button* released = ButtonAt(input.pointerPosition());
        Button* pressed = pressedButton_.Get();
        // The look is reset wherever the pointer is released, even when no click follows.
        if (pressed) pressed->SetPressedLook(false);
        pressedButton_ = nullptr;
        // A press that began off any button, or was released over another one, does nothing. The
        // state is settled before Press(), since its listeners can run arbitrary code.
        if (pressed && released == pressed) {
            selected = pressed;
            pressed->Press();
        }
    }
}

void EventSystem::OnEvent(const InputEvent& event) {
    if (event.type != InputEvent::Type::KeyDown) return;
    if (event.key != Key::Enter && event.key != Key::Space) return;
    if (!gameObject().GetComponent<StandaloneInputModule>()) return;
    // Press() checks the state again, so a button disabled since its last click ignores the key.
    if (Button* button = selected.Get()) button->Press();
}

void RegisterUiComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    ComponentRegistry::Register<ScreenEdgeReservation>("ScreenEdgeReservation");
    ComponentRegistry::Register<EventSystem>("EventSystem");
    ComponentRegistry::Register<StandaloneInputModule>("StandaloneInputModule");
}

}  // namespace Engine
