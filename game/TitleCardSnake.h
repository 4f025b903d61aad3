// The title card's picture: one of the game's snakes lying coiled on a small square of board.
// The board's own snake code draws it (body, shadow, blinking face, tongue, tail marker), but
// in this object's space instead of the world's, so that turning this object or one above it
// (an InfiniteRotator) turns the whole picture.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Renderers.h"

namespace Brisklane {

class TangleSnake;

class TitleCardSnake : public Engine::Component {
public:
    std::string colorKey = "orange";                     // scene field "colorKey"
    int coilSize = 7;                                    // cells across the coil, "coilSize"
    Engine::Color discColor{0.46f, 0.55f, 0.67f, 1.0f};  // the patch of board, "discColor"
    static constexpr int MIN_COIL_SIZE = 3;
    static constexpr int MAX_COIL_SIZE = 15;

    // A square spiral inwards from the top-left cell of a size x size grid with an empty row or
    // column between its rings: head first, every cell a side neighbour of the one before.
    static std::vector<Engine::Cell> CoilCells(int size);

    const TangleSnake* snake() const { return snake_.Get(); }

    void Start() override;
    void Update() override;
    void Deserialize(Engine::FieldReader& reader) override;

private:
    void CreateGround();
    void CreateSnake();
    // The shadow's offset in this object's space from the scene's light; none without one.
    Engine::Vec3 ShadowOffset() const;
    // Runs `draw` with the snake's object standing at the world origin, unturned and unscaled,
    // so that the world points the snake code writes are points of this object's space.
    template <class Draw>
    void DrawInOwnSpace(Draw draw);

    Engine::Handle<TangleSnake> snake_;
    Engine::Handle<Engine::Light> light_;
};

}  // namespace Brisklane
