// One snake on the board: its body as an ordered list of cells, the move operations of either
// end with the two history stacks that let the body step back along its path, and hole entry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Brisklane {

using Engine::Cell;
using Engine::Color;
using Engine::Vec3;

class Sprite;

class TangleSnake : public Engine::Component {
public:
    // Model.
    std::string colorKey;
    Color snakeColor{0.0f};
    bool canMoveByTail = true;
    bool autoSolving = false;
    std::vector<Cell> segments;     // index 0 is the head, the last index is the tail end
    std::vector<Cell> tailHistory;  // cells the tail end has left; top = back()
    std::vector<Cell> headHistory;  // cells the head has left; top = back()
    bool enteringHole = false;
    bool inHole = false;
    std::string enteringHoleFrom;          // "head" or "tail" once an end has reached the hole
    std::vector<Vec3> realWorldPositions;  // drawn point of each segment

    // Drag state written by the board's input rules, read by the drawing.
    bool isDragging = false;
    bool dragFromHead = false;
    Vec3 dragWorldPos{0.0f};
    bool dragBlockRight = false;
    bool dragBlockLeft = false;
    bool dragBlockUp = false;
    bool dragBlockDown = false;

    // Auto-solve flags.
    bool autoSolveHighlighted = false;
    std::optional<Vec3> autoSolveLookTarget;

    // Called once by the board right after the component is created. The snake keeps its own
    // copy of `segs`.
    void Init(const std::string& colorKey, Color color, const std::vector<Cell>& segs,
              float cellSize, Vec3 gridOrigin, bool canMoveByTail);

    void PullHeadForward(Cell newPos);   // the head leads into newPos
    bool PushHeadBackward();             // the head steps back; false without history
    void PullTailBackward(Cell newPos);  // the tail end leads into newPos
    bool PushTailForward();              // the tail end steps back; false without history

    void RemoveSegmentForHole();  // one cell drops at the end away from the hole
    void SetHoleTarget(Vec3 pos) { holeWorldPos_ = pos; }
    Vec3 holeWorldPos() const { return holeWorldPos_; }
    // Moves the drawn points one frame further into the hole.
    void UpdateHoleSlide(float deltaTime);
    void SetInHole();

    // Per-frame drawing update, driven by the board (hole slide and completion of the entry).
    void UpdateVisuals(float deltaTime);

    Vec3 GridToWorld(Cell cell) const;

private:
    Vec3 holeWorldPos_{0.0f};
    float cellSize_ = 0.0f;
    Vec3 gridOrigin_{0.0f};
};

}  // namespace Brisklane
