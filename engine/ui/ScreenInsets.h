// Bands along the top and bottom edges of the screen that an overlay keeps for itself (an
// advertising banner, a system bar). Canvases that keep clear of them lay themselves out in the
// rest of the screen, and whatever frames the game's view can leave them free.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class World;

// Heights in screen pixels of the reserved bands at the top and bottom edges.
struct ScreenInsets {
    float top = 0.0f;
    float bottom = 0.0f;
};

// Reserves the band its element covers along the screen edge the element touches, for as long
// as the element is active on an active screen-space overlay canvas. An element that touches
// both edges or neither reserves nothing. Reservations on a canvas that keeps clear of reserved
// bands are ignored, since that canvas is itself laid out by them.
class ScreenEdgeReservation : public Component {
public:
    // Enters the reservation into the list ReservedScreenInsets reads, so that the per-frame
    // query visits the few reservations instead of every component of the world.
    void Awake() override;
};

// The reserved bands of the world's screen: at each edge the deepest reservation. Reads the
// current layout, so a band shown or hidden this frame counts at once.
ScreenInsets ReservedScreenInsets(const World& world);

}  // namespace Engine
