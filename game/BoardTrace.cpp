#include "game/BoardTrace.h"

#include "game/TangleHopGame.h"

namespace Brisklane {
namespace {

nlohmann::json Cells(const std::vector<Cell>& cells) {
    nlohmann::json out = nlohmann::json::array();
    for (Cell c : cells) out.push_back({c.x, c.y});
    return out;
}

nlohmann::json Snake(const TangleSnake& s) {
    return {{"colorKey", s.colorKey},           {"segments", Cells(s.segments)},
            {"enteringHole", s.enteringHole},   {"inHole", s.inHole},
            {"isDragging", s.isDragging},       {"autoSolving", s.autoSolving},
            {"enteringHoleFrom", s.enteringHoleFrom.empty() ? nlohmann::json()
                                                            : nlohmann::json(s.enteringHoleFrom)}};
}

}  // namespace

void BoardTrace::Describe(const TangleHopGame& board, nlohmann::json& frame) {
    frame["cols"] = board.cols_;
    frame["rows"] = board.rows_;
    frame["timeLeft"] = board.timeLeft;
    frame["gameOver"] = board.gameOver;
    frame["levelComplete"] = board.levelComplete;
    nlohmann::json snakes = nlohmann::json::array();
    for (const auto& handle : board.snakes) {
        if (const TangleSnake* s = handle.Get()) snakes.push_back(Snake(*s));
    }
    frame["snakes"] = std::move(snakes);
    nlohmann::json walls = nlohmann::json::array();
    for (const GridPos& p : board.levelObstacles) walls.push_back({p.x, p.y});
    frame["levelObstacles"] = std::move(walls);
    nlohmann::json completed = nlohmann::json::array();
    for (const auto& key : board.completedHoleColors) completed.push_back(key);
    frame["completedHoleColors"] = std::move(completed);
    const TangleSnake* held = board.draggingSnake.Get();
    frame["drag"] = {
        {"snake", held ? nlohmann::json(held->colorKey) : nlohmann::json()},
        {"end", board.draggingEnd.empty() ? nlohmann::json() : nlohmann::json(board.draggingEnd)},
        {"target", board.targetDragCell
                       ? nlohmann::json({board.targetDragCell->x, board.targetDragCell->y})
                       : nlohmann::json()}};
}

}  // namespace Brisklane
