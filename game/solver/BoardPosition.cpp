/*
 * Copies the live board into a plain SolverPosition that the search can read without touching the
 * game objects again, turning grid positions into cells on the way.
 */
#include "game/solver/BoardPosition.h"

#include "game/TangleHopGame.h"
#include "game/TangleSnake.h"

namespace Brisklane {

SolverPosition PositionFromBoard(const TangleHopGame& board) {
    SolverPosition position;
    position.cols = board.cols();
    position.rows = board.rows();
    for (const GridPos& wall : board.obstacles())
        position.walls.push_back(wall.ToCell());
    for (const LevelHole& hole : board.holes())
        position.holes.push_back({hole.colorKey, hole.position.ToCell()});
    for (const Engine::Handle<TangleSnake>& handle : board.allSnakes()) {
        SolverSnake snake;
        if (const TangleSnake* live = handle.Get()) {
            snake.colorKey = live->colorKey;
            snake.canMoveByTail = live->canMoveByTail;
            snake.segments = live->segments;
            snake.tailHistory = live->tailHistory;
            snake.headHistory = live->headHistory;
            snake.gone = live->inHole || live->enteringHole || live->autoSolving;
        } else {
            // A snake whose object no longer exists still gets an entry, so that indices in
            // position.snakes, and in the solver's moves, match the order of board.allSnakes().
            snake.gone = true;
        }
        position.snakes.push_back(std::move(snake));
    }
    return position;
}

}  // namespace Brisklane
