// Static checks of a level, for designers: what makes a level broken (errors) and what is
// probably a mistake (warnings). The checks follow what the board's rules make of a level;
// whether it can actually be won is the solver's question (game/solver/Solver.h).
#pragma once

#include <string>
#include <vector>

#include "game/LevelData.h"

namespace Brisklane::LevelTools {

enum class Severity { Warning, Error };

struct Finding {
    Severity severity = Severity::Error;
    std::string message;
};

// Checks the parsed level: grid and timer, snake bodies, overlaps with walls and each other,
// holes for every snake colour, and whether walls cut a snake off from every hole it can enter.
std::vector<Finding> LintLevel(const LevelData& level);

// Checks the file's JSON members that the reader ignores, such as misspelt names. Call it on
// text that ParseLevel accepted.
std::vector<Finding> LintMembers(const std::string& text);

bool HasErrors(const std::vector<Finding>& findings);

}  // namespace Brisklane::LevelTools
