#include "game/BoardCameraFit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScreenInsets.h"
#include "engine/ui/UiLayout.h"
#include "game/LevelManager.h"
#include "game/TangleHopGame.h"

namespace Brisklane {

Engine::Vec3 BoardCameraFit::FitPosition(int cols, int rows, float aspect, float fieldOfViewDegrees,
                                         float reservedTop, float reservedBottom) const {
    return FitPositionIn(
        cols, rows, aspect, fieldOfViewDegrees,
        {topMargin + reservedTop, bottomMargin + reservedBottom, 1.0f - 2.0f * sideMargin});
}

Engine::Vec3 BoardCameraFit::FitPositionIn(int cols, int rows, float aspect,
                                           float fieldOfViewDegrees, const Band& band) const {
    const float cell = TangleHopGame::CELL_SIZE;
    const float boardWidth = (static_cast<float>(cols) + 2.0f * borderCells) * cell;
    const float boardDepth = (static_cast<float>(rows) + 2.0f * borderCells) * cell;
    const float tanHalf = std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    const float top = band.top;
    const float bottom = band.bottom;
    const float freeHeight = std::max(0.1f, 1.0f - top - bottom);
    const float freeWidth = std::max(0.1f, band.width);
    // The wall tops are nearest the camera and so spread widest on screen: fit their plane.
    // Half the visible height at distance d is d * tanHalf, half the width that times aspect.
    const float forDepth = boardDepth / (freeHeight * 2.0f * tanHalf);
    const float forWidth = boardWidth / (freeWidth * 2.0f * tanHalf * std::max(aspect, 0.01f));
    const float distance = std::max(forDepth, forWidth);
    // The free band's centre lies (bottom - top) half-heights above the screen centre.
    const float shift = (bottom - top) * distance * tanHalf;
    return {0.0f, distance + topHeight, -shift};
}

void BoardCameraFit::Deserialize(Engine::FieldReader& reader) {
    reader.Read("topMargin", topMargin);
    reader.Read("bottomMargin", bottomMargin);
    reader.Read("sideMargin", sideMargin);
    reader.Read("borderCells", borderCells);
    reader.Read("topHeight", topHeight);
    reader.Read("topBar", topBar);
    reader.Read("bottomBar", bottomBar);
    reader.Read("barGap", barGap);
}

namespace {

// The element's rectangle in screen pixels, if it is laid out on a canvas.
std::optional<Engine::UiRect> ScreenRectOf(Engine::GameObject* object) {
    Engine::UiRect rect;
    if (!object || !object->activeInHierarchy() || !Engine::ElementRect(*object, rect))
        return std::nullopt;
    const Engine::Canvas* canvas = Engine::FindCanvasAbove(*object);
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    return Engine::UiRect{rect.min * scale, rect.max * scale};
}

}  // namespace

std::optional<BoardCameraFit::Band> BoardCameraFit::BandBetweenBars() const {
    const auto top = ScreenRectOf(topBar.Get());
    const auto bottom = ScreenRectOf(bottomBar.Get());
    if (!top || !bottom) return std::nullopt;
    const Engine::ScreenSize& screen = world().screen;
    const float width = static_cast<float>(std::max(screen.width, 1));
    const float height = static_cast<float>(std::max(screen.height, 1));
    const float barsWidth = std::min(top->size().x, bottom->size().x);
    return Band{(height - top->min.y) / height + barGap, bottom->max.y / height + barGap,
                barsWidth / width * (1.0f - 2.0f * sideMargin)};
}

BoardCameraFit::Band BoardCameraFit::FreeBand() const {
    if (const auto between = BandBetweenBars()) return *between;
    const Engine::ScreenInsets reserved = Engine::ReservedScreenInsets(world());
    const float height = static_cast<float>(std::max(world().screen.height, 1));
    return {topMargin + reserved.top / height, bottomMargin + reserved.bottom / height,
            1.0f - 2.0f * sideMargin};
}

// Fitted as soon as the scene is loaded, so the very first pointer press maps correctly.
void BoardCameraFit::Awake() {
    Refit();
}

void BoardCameraFit::Update() {
    Refit();
}

std::optional<Engine::Cell> BoardCameraFit::BoardSize(const Engine::World& world) {
    return SizeOf(world.FindObjectOfType<TangleHopGame>());
}

std::optional<Engine::Cell> BoardCameraFit::SizeOf(const TangleHopGame* board) {
    // A started board keeps its size until the scene unloads, also after a win has moved the
    // stored index on; before it starts, it will play the current level.
    if (board && board->cols() > 0) return Engine::Cell(board->cols(), board->rows());
    if (const LevelData* level = LevelManager::GetCurrentLevel()) {
        return Engine::Cell(level->cols, level->rows);
    }
    return std::nullopt;
}

void BoardCameraFit::Refit() {
    Engine::Camera* camera = gameObject().GetComponent<Engine::Camera>();
    if (!camera || camera->orthographic) return;
    const float aspect = camera->aspect();
    const Band band = FreeBand();
    const bool sameScreen = aspect == fittedAspect_ && band == fittedBand_;
    // A started board keeps its size, so once fitted to it only the screen can change the fit.
    if (fittedToBoard_ && sameScreen) return;
    const TangleHopGame* board = world().FindObjectOfType<TangleHopGame>();
    fittedToBoard_ = board && board->cols() > 0;
    const std::optional<Engine::Cell> size = SizeOf(board);
    if (!size) return;
    if (size->x == fittedCols_ && size->y == fittedRows_ && sameScreen) return;
    fittedCols_ = size->x;
    fittedRows_ = size->y;
    fittedAspect_ = aspect;
    fittedBand_ = band;
    gameObject().transform.localPosition =
        FitPositionIn(size->x, size->y, aspect, camera->fieldOfView, band);
}

}  // namespace Brisklane
