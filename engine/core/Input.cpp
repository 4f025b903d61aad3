#include "engine/core/Input.h"

namespace Engine {

void Input::BeginFrame() {
    down_ = false;
    up_ = false;
    events_.clear();
}

void Input::PointerDown(Vec2 screen) {
    position_ = screen;
    if (!held_) down_ = true;
    held_ = true;
}

void Input::PointerMove(Vec2 screen) { position_ = screen; }

void Input::PointerUp(Vec2 screen) {
    position_ = screen;
    if (held_) up_ = true;
    held_ = false;
}

void Input::KeyDown(Key key) { events_.push_back({InputEvent::Type::KeyDown, key}); }
void Input::KeyUp(Key key) { events_.push_back({InputEvent::Type::KeyUp, key}); }

}  // namespace Engine
