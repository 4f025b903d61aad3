#include "engine/core/Input.h"

namespace Engine {

Vec2 WindowToScreenPoint(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize) {
    const Vec2 scale = drawableSize / glm::max(windowSize, Vec2(1.0f));
    return {windowPoint.x * scale.x, drawableSize.y - windowPoint.y * scale.y};
}

void Input::BeginFrame() {
    down_ = false;
    up_ = false;
    if (pendingMove_) {
        position_ = *pendingMove_;
        pendingMove_.reset();
    }
    events_.clear();
}

void Input::PointerDown(Vec2 screen) {
    position_ = screen;
    pendingMove_.reset();
    if (!held_) down_ = true;
    held_ = true;
}

void Input::PointerMove(Vec2 screen) {
    // A fast drag often brings its first moves in the frame of the press; they wait for the
    // next frame so that the press is taken where the pointer went down.
    if (down_) {
        pendingMove_ = screen;
        return;
    }
    position_ = screen;
}

void Input::PointerUp(Vec2 screen) {
    position_ = screen;
    pendingMove_.reset();
    if (held_) up_ = true;
    held_ = false;
}

void Input::KeyDown(Key key) {
    events_.push_back({InputEvent::Type::KeyDown, key});
}
void Input::KeyUp(Key key) {
    events_.push_back({InputEvent::Type::KeyUp, key});
}

}  // namespace Engine
