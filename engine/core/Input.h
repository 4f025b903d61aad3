// The input of one frame: the primary pointer and the queued key and interface events.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

enum class Key { None, RightArrow, LeftArrow, UpArrow, DownArrow, U, Escape, Space, Enter };

struct InputEvent {
    enum class Type { KeyDown, KeyUp };
    Type type = Type::KeyDown;
    Key key = Key::None;
};

// Maps a point in window units (origin top-left; CSS pixels of the canvas in the browser) to
// drawable pixels from the bottom-left, the coordinates the engine's input uses.
Vec2 WindowToScreenPoint(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize);

// Screen points are in pixels from the bottom-left corner of the screen.
class Input {
public:
    // Called by the platform (or the script runner) before the frame's events arrive.
    void BeginFrame();

    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);
    void KeyDown(Key key);
    void KeyUp(Key key);

    bool pointerDown() const { return down_; }  // went down this frame
    bool pointerHeld() const { return held_; }  // is down now
    bool pointerUp() const { return up_; }      // went up this frame
    Vec2 pointerPosition() const { return position_; }

    const std::vector<InputEvent>& events() const { return events_; }

private:
    bool down_ = false;
    bool held_ = false;
    bool up_ = false;
    Vec2 position_{0.0f};
    std::optional<Vec2> pendingMove_;  // a move that came in the frame of the press
    std::vector<InputEvent> events_;
};

}  // namespace Engine
