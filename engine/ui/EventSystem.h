// The interface event dispatcher: turns the frame's pointer and keys into button presses.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace Engine {

class StandaloneInputModule;

class EventSystem : public Component {
public:
    // The most recently enabled event system of the world, or null when the scene has none.
    static EventSystem* current();
    // Whether the primary pointer is over a hit-testable graphic of a canvas with a
    // GraphicRaycaster; false when there is no event system.
    static bool IsPointerOverUI();

    // Every hit under `screenPoint` from all hit-testers, top-most first.
    void RaycastAll(Vec2 screenPoint, std::vector<UiHit>& hits) const;
    // The button a pointer at `screenPoint` would press (the top-most hit's nearest button at
    // or above it), or null.
    Button* ButtonAt(Vec2 screenPoint) const;
    bool IsPointerOverUIElement() const;

    // The button last pressed; the keyboard's Enter and Space press it again.
    Handle<Button> selected;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnEvent(const InputEvent& event) override;

private:
    mutable std::vector<UiHit> hits_;
    Handle<Button> pressedButton_;
};

// Pointer-and-keyboard input for the event system on the same object. Its presence is what
// enables input: an event system without one delivers nothing.
class StandaloneInputModule : public Component {};

// Registers Canvas, CanvasScaler, GraphicRaycaster, RectTransform, Image, Text, Button,
// ScrollRect, ScreenEdgeReservation, EventSystem and StandaloneInputModule by class name.
void RegisterUiComponents();

}  // namespace Engine
