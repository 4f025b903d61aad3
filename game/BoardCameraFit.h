// Keeps the whole board of the current level in view of the camera on the same object, between
// the interface bands at the top and bottom of the screen, at any window aspect. Bands that an
// overlay reserves along the screen edges (Engine::ReservedScreenInsets) come on top of those,
// since the interface keeps clear of them. The camera looks straight down on the board; the fit
// sets its height and shifts it so that the board's centre sits in the middle of the free band.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {
class World;
}

namespace Brisklane {

class TangleHopGame;

class BoardCameraFit : public Engine::Component {
public:
    float topMargin = 0.17f;    // fraction of the screen height kept for the top interface
    float bottomMargin = 0.2f;  // fraction kept for the booster buttons
    float sideMargin = 0.04f;   // fraction of the width kept free on each side
    float borderCells = 0.75f;  // board border drawn around the grid, in cells per side
    float topHeight = 0.2f;     // height of the tallest board layer (the wall tops)

    // The camera position that shows a cols x rows board on a screen of this aspect
    // (width / height) with a perspective camera of this vertical field of view, leaving free
    // the margins and, beyond them, these fractions of the screen height reserved at the edges.
    Engine::Vec3 FitPosition(int cols, int rows, float aspect, float fieldOfViewDegrees,
                             float reservedTop = 0.0f, float reservedBottom = 0.0f) const;

    // The grid size of the board on screen: the started board's, else the current level's.
    static std::optional<Engine::Cell> BoardSize(const Engine::World& world);

    void Awake() override;
    void Update() override;
    void Deserialize(Engine::FieldReader& reader) override;

private:
    static std::optional<Engine::Cell> SizeOf(const TangleHopGame* board);
    void Refit();

    int fittedCols_ = -1;
    int fittedRows_ = -1;
    float fittedAspect_ = -1.0f;
    float fittedReservedTop_ = 0.0f;
    float fittedReservedBottom_ = 0.0f;
    bool fittedToBoard_ = false;
};

}  // namespace Brisklane
