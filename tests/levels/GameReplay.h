// Plays a solver's move list in the real game scene through a headless session, as a player
// would: for each move, press the end's cell, drag to the neighbour in the next frame and
// release in the one after, then wait until a captured snake has drained into its hole.
#pragma once

#include <string>
#include <vector>

#include "game/LevelData.h"
#include "game/solver/Solver.h"

namespace LevelTests {

struct ReplayResult {
    bool won = false;
    std::string problem;  // why the replay failed: the move, and what the board showed
    int frames = 0;       // frames played after set-up
};

// Starts the game on `dataDir` (the assets folder layout) at catalogue index `levelIndex`,
// which must hold `level`, and plays `moves`. After every move the board must hold the
// position the solver's model expects; the level must end won, not lost.
ReplayResult ReplayInGame(const std::string& dataDir, int levelIndex,
                          const Brisklane::LevelData& level,
                          const std::vector<Brisklane::SolverMove>& moves);

}  // namespace LevelTests
