// Candidate levels from a seed: walls, holes and snakes placed at random, each candidate proved
// and graded by the solver, the unsolvable and the trivial thrown away.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/LevelData.h"
#include "tools/levelcheck/LevelMeasure.h"

namespace Brisklane::LevelTools {

constexpr int ANY_GRADE = 0;

struct GenerateOptions {
    uint64_t seed = 1;
    int cols = 7;
    int rows = 10;
    int snakes = 3;
    int grade = 3;               // wanted grade; candidates of another grade are thrown away
    int tries = 3000;            // candidates made before giving up
    size_t maxStates = 150'000;  // cap of each candidate's proof
};

struct GeneratedLevel {
    LevelData level;
    LevelMeasure measure;
    int tries = 0;  // candidates made, this one included
};

// The same options give the same level. None when no candidate of the grade was found.
std::optional<GeneratedLevel> GenerateLevel(const GenerateOptions& options);

// Seconds on the countdown for a shortest solution of `moves` moves: 30 s plus 3 s a move,
// rounded up to ten seconds, at least 60 s.
float TimeLimitFor(size_t moves);

// The level in the game's file format.
std::string LevelToJson(const LevelData& level);

// `levelcheck generate ...`: writes one level file; 0 when written, 1 when none was found,
// 2 on a usage error.
int RunGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Brisklane::LevelTools
