// The generated pictures that guide the player on the board: the tutorial's pointing hand, and
// the hint's pulsing ring and arrow. All three share one atlas texture.
#pragma once

#include <memory>

#include "engine/render/Sprite.h"

namespace Brisklane {

class GuideSprites {
public:
    static constexpr int CELL_PIXELS = 64;

    // Draws the atlas: each picture white with a dark edge where it needs one, on transparent.
    GuideSprites();

    // A hand pointing up; its pivot is the fingertip, so placing it places the touch.
    const std::shared_ptr<Engine::Sprite>& hand() const { return hand_; }
    // A ring one world unit across, centred.
    const std::shared_ptr<Engine::Sprite>& ring() const { return ring_; }
    // An arrow pointing up (towards +z when laid flat), one world unit long, centred.
    const std::shared_ptr<Engine::Sprite>& arrow() const { return arrow_; }
    const std::shared_ptr<Engine::Texture2D>& texture() const { return texture_; }

private:
    std::shared_ptr<Engine::Texture2D> texture_;
    std::shared_ptr<Engine::Sprite> hand_;
    std::shared_ptr<Engine::Sprite> ring_;
    std::shared_ptr<Engine::Sprite> arrow_;
};

}  // namespace Brisklane
