// Screen-layout helpers for tests that check where interface elements land at several aspects.
#pragma once

#include <optional>
#include <ostream>

#include "engine/core/GameObject.h"
#include "engine/ui/UiLayout.h"

namespace LayoutSupport {

// A screen size to lay the interface out at; cases print as the name.
struct Aspect {
    const char* name;
    int width, height;
};

inline void PrintTo(const Aspect& a, std::ostream* os) {
    *os << a.name;
}

// The screen rectangle (pixels from the bottom-left) of the first graphic of that object.
inline std::optional<Engine::UiRect> ScreenRect(const Engine::UiLayout& layout,
                                                const Engine::GameObject* object) {
    for (size_t c = 0; c < layout.count(); ++c) {
        const Engine::CanvasLayout& canvas = layout.canvases()[c];
        for (const Engine::UiElement& element : canvas.elements) {
            if (&element.graphic->gameObject() != object) continue;
            return Engine::UiRect{canvas.ToScreen(element.rect.min),
                                  canvas.ToScreen(element.rect.max)};
        }
    }
    return std::nullopt;
}

inline bool Overlap(const Engine::UiRect& a, const Engine::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace LayoutSupport
