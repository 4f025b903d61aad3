// The levelcheck command: lints and solves level files and reports one verdict per file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/LevelData.h"
#include "game/solver/Solver.h"
#include "tools/levelcheck/LevelLint.h"
#include "tools/levelcheck/LevelMeasure.h"

namespace Brisklane::LevelTools {

struct CheckOptions {
    bool solve = true;
    bool printSolution = false;
    bool drawBoard = false;
    bool strict = false;  // warnings fail a level too
    bool measure = true;  // grade solved levels (asks the solver again from every move)
    bool table = false;   // one table row per level instead of verdict lines
    SolverLimits solver;
};

struct LevelReport {
    std::filesystem::path file;
    std::optional<LevelData> level;  // none when the file could not be read or parsed
    std::vector<Finding> findings;
    std::optional<SolverResult> solution;  // none when not searched
    std::optional<LevelMeasure> measure;   // when solved and measured
    bool ok = false;
};

// A fair time limit leaves a player this many seconds per move of the shortest solution on
// top of a base allowance; a shorter limit is flagged.
constexpr float FAIR_SECONDS_PER_MOVE = 1.5f;
constexpr float FAIR_BASE_SECONDS = 10.0f;

// Reads, lints and (when asked and the lint found no error) solves one level file.
LevelReport CheckLevelFile(const std::filesystem::path& file, const CheckOptions& options);

// The level files named on the command line: files as given, folders as their *.json files
// in play order (the number after the last underscore of the name). Problems go to `errors`.
std::vector<std::filesystem::path> CollectLevelFiles(const std::vector<std::string>& paths,
                                                     std::vector<std::string>& errors);

// The level as text, one line per row, for a terminal: "#" a wall, "." a free cell, the
// digit of each hole (in file order, 1 to 9, then "*"), and each snake as a letter in file
// order, upper case at its head and lower case along its body; snakes cover holes. A legend
// follows with each hole's and snake's colour. Grids wider or taller than 100 are not drawn.
std::string DrawBoard(const LevelData& level);

// Writes the verdict line, the findings and (when asked) the board and the moves of a report.
void PrintReport(const LevelReport& report, const CheckOptions& options, std::ostream& out);

// The table of `--table`: a header, then one row per report (see docs/level-tools.md).
void PrintTable(const std::vector<LevelReport>& reports, std::ostream& out);

// The whole command: 0 when every level passed, 1 when one failed, 2 on a usage error.
int RunLevelCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Brisklane::LevelTools
