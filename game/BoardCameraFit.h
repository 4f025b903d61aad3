// Keeps the whole board of the current level in view of the camera on the same object, between
// the interface bands at the top and bottom of the screen, at any window aspect. Bands that an
// overlay reserves along the screen edges (Engine::ReservedScreenInsets) come on top of those,
// since the interface keeps clear of them. The camera looks straight down on the board; the fit
// sets its height and shifts it so that the board's centre sits in the middle of the free band.
// With the authored bars set ("topBar", "bottomBar"), the free band is the screen between the
// bars as they are laid out, and as wide as they are: whatever the window's shape and however
// the interface scales, the board stays clear of the bars and inside the (pillar-boxed) layout.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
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
    Engine::Handle<Engine::GameObject> topBar;     // the interface above the board, if any
    Engine::Handle<Engine::GameObject> bottomBar;  // the interface below it, if any
    float barGap = 0.01f;  // fraction of the screen height left between a bar and the board

    // Where the board may go, in fractions of the screen: the heights kept free above and
    // below it, and the width it may use (centred).
    struct Band {
        float top = 0.0f;
        float bottom = 0.0f;
        float width = 1.0f;
        bool operator==(const Band&) const = default;
    };

    // The camera position that shows a cols x rows board on a screen of this aspect
    // (width / height) with a perspective camera of this vertical field of view, leaving free
    // the margins and, beyond them, these fractions of the screen height reserved at the edges.
    Engine::Vec3 FitPosition(int cols, int rows, float aspect, float fieldOfViewDegrees,
                             float reservedTop = 0.0f, float reservedBottom = 0.0f) const;
    // The same for a band of the screen.
    Engine::Vec3 FitPositionIn(int cols, int rows, float aspect, float fieldOfViewDegrees,
                               const Band& band) const;
    // The band the board gets now: between the bars when both are set and laid out, else the
    // margins and the bands reserved along the screen edges.
    Band FreeBand() const;

    // The grid size of the board on screen: the started board's, else the current level's.
    static std::optional<Engine::Cell> BoardSize(const Engine::World& world);

    void Awake() override;
    void Update() override;
    void Deserialize(Engine::FieldReader& reader) override;

private:
    static std::optional<Engine::Cell> SizeOf(const TangleHopGame* board);
    void Refit();

    std::optional<Band> BandBetweenBars() const;

    int fittedCols_ = -1;
    int fittedRows_ = -1;
    float fittedAspect_ = -1.0f;
    Band fittedBand_;
    bool fittedToBoard_ = false;
};

}  // namespace Brisklane
