#include "engine/ui/ScreenInsets.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLayout.h"

namespace Engine {
namespace {

// An element edge this close to a screen edge touches it (rounding of the canvas scale).
constexpr float EDGE_TOLERANCE = 0.5f;

// Every reservation made so far, of any world; a destroyed one reads as null and is dropped.
// Main thread only, like the worlds themselves.
std::vector<Handle<ScreenEdgeReservation>>& Reservations() {
    static std::vector<Handle<ScreenEdgeReservation>> reservations;
    return reservations;
}

// The canvas whose layout places the reservation's element, when that element counts.
const Canvas* ReservingCanvas(const ScreenEdgeReservation& reservation) {
    if (!reservation.isActiveAndEnabled() || reservation.gameObject().destroyPending()) {
        return nullptr;
    }
    const Canvas* canvas = FindCanvasAbove(reservation.gameObject());
    if (!canvas || !canvas->isActiveAndEnabled() ||
        canvas->renderMode != RenderMode::ScreenSpaceOverlay || canvas->keepClearOfReservedEdges) {
        return nullptr;
    }
    return canvas;
}

}  // namespace

void ScreenEdgeReservation::Awake() {
    Reservations().emplace_back(this);
}

ScreenInsets ReservedScreenInsets(const World& world) {
    ScreenInsets insets;
    const float height = static_cast<float>(world.screen.height);
    auto& reservations = Reservations();
    std::erase_if(reservations, [](const auto& r) { return !r; });
    for (const Handle<ScreenEdgeReservation>& handle : reservations) {
        const ScreenEdgeReservation* reservation = handle.Get();
        if (&reservation->world() != &world) continue;
        const Canvas* canvas = ReservingCanvas(*reservation);
        UiRect rect;
        if (!canvas || !ElementRect(reservation->gameObject(), rect)) continue;
        const float scale = canvas->scaleFactor();
        const float low = rect.min.y * scale;
        const float high = rect.max.y * scale;
        const bool atBottom = low <= EDGE_TOLERANCE;
        const bool atTop = high >= height - EDGE_TOLERANCE;
        if (atBottom == atTop) continue;
        if (atBottom) {
            insets.bottom = std::max(insets.bottom, std::min(high, height));
        } else {
            insets.top = std::max(insets.top, height - std::max(low, 0.0f));
        }
    }
    return insets;
}

}  // namespace Engine
