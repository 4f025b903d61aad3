/*
 * Checks level files from the command line and reports on them, or hands the arguments to the
 * generate, render and sheet commands. A check gathers the paths, then takes each file through
 * reading, parsing, linting, solving and measuring. A stage runs only if the earlier ones allow
 * it, so a report's level, solution and measure stay empty from the point where the work stopped,
 * and the printing functions choose their output by what is present. Failed levels and unusable
 * folders are counted together, and that count decides the exit status.
 */
#include "tools/levelcheck/LevelCheck.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/LevelManager.h"
#include "tools/levelcheck/LevelGenerate.h"
#include "tools/levelcheck/LevelRender.h"

namespace Brisklane::LevelTools {
namespace {

std::optional<std::string> ReadText(const std::filesystem::path& file, std::string& problem) {
    std::error_code ec;
    // Tested before opening, because on some platforms a folder opens as a stream without an
    // error. With ec a failed query counts as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        problem = std::filesystem::exists(file, ec) ? "is not a regular file" : "does not exist";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the file stream, not text: copying an empty file sets the fail bit of text alone, so
    // an empty file comes back as an empty string and is left for ParseLevel to judge.
    if (!in) {
        problem = "cannot be read";
        return std::nullopt;
    }
    return text.str();
}

// Stream formatting drops the trailing zeros that std::to_string would keep: 90 gives "90 s" and
// 67.5 gives "67.5 s".
std::string Seconds(float value) {
    std::ostringstream text;
    text << value << " s";
    return text.str();
}

// Needs both the level and a solved solution, as it dereferences them unchecked. The fair limit
// grows linearly with the number of moves, and a limit equal to it passes. The finding is only a
// warning, so by itself it fails a level only under strict checking.
void AddTimeFinding(LevelReport& report) {
    const float moves = static_cast<float>(report.solution->moves.size());
    const float fair = FAIR_BASE_SECONDS + FAIR_SECONDS_PER_MOVE * moves;
    if (report.level->timeLimit >= fair) return;
    report.findings.push_back(
        {Severity::Warning, "\"timeLimit\" " + Seconds(report.level->timeLimit) +
                                " is tight for a shortest solution of " +
                                std::to_string(report.solution->moves.size()) +
                                " moves (a fair limit is at least " + Seconds(fair) + ")"});
}

std::string Verdict(const LevelReport& report, const SolverLimits& options) {
    // No solution means that solving was switched off or that an earlier stage stopped the check;
    // ok tells the two apart unless strict checking failed an unsolved level for its warnings.
    if (!report.solution) return report.ok ? "OK (not solved)" : "FAIL";
    const SolverResult& s = *report.solution;
    const std::string states = std::to_string(s.statesSearched) + " states searched";
    switch (s.status) {
        case SolveStatus::Solved: {
            // A solved level can still fail, but only through a warning under strict checking:
            // errors keep the search from running at all.
            std::string text = std::string(report.ok ? "OK" : "FAIL") + ", shortest solution " +
                               std::to_string(s.moves.size()) + " moves, " + states;
            if (!report.measure) return text;
            const LevelMeasure& m = *report.measure;
            text += ", " + std::to_string(m.deadEnds) + " dead ends, " + std::to_string(m.traps) +
                    " traps, grade " + GradeName(m.grade);
            return text;
        }
        case SolveStatus::None:
            return "FAIL, no solution (proved, " + states + ")";
        case SolveStatus::Unknown:
            return "FAIL, unknown: the search reached its cap of " +
                   std::to_string(options.maxStates) + " states";
        case SolveStatus::Longer:  // levelcheck sets no length limit
        case SolveStatus::Invalid:
            return "FAIL, not searched: the level's cells cannot be searched";
    }
    return "FAIL";
}

// Accepts the text only if all of it is a positive number that fits: "12k" stops before the end,
// "-3" and "" do not parse, and "0" fails the last test. A rejected text may still have changed
// out, as "12k" stores 12, so callers must not use it after false.
bool ParseCount(const std::string& text, size_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

constexpr const char* USAGE =
    "usage: levelcheck [--solution] [--board] [--no-solve] [--no-grade] [--strict] [--table] "
    "[--max-states N] LEVEL_OR_FOLDER...\n"
    "       levelcheck generate [--seed N] [--size COLSxROWS] [--snakes N] [--grade G] "
    "[--tries N] [--max-states N] OUT.json\n"
    "       levelcheck render [--game EXE] [--assets DIR] LEVEL OUT.png\n"
    "       levelcheck sheet [--game EXE] [--assets DIR] [--columns N] DIR OUT.png\n";

// Longest side DrawBoard draws. The sizes come from the level file, so this bounds the memory and
// text that one file can ask for.
constexpr int MAX_DRAWN_SIDE = 100;

// Indices 0 to 8 give '1' to '9'. Later holes share '*', which keeps a mark one character wide so
// that the columns line up.
char HoleMark(size_t index) {
    return index < 9 ? static_cast<char>('1' + index) : '*';
}

// Snake 0 is 'A' at its head and 'a' along its body, and snake 25 is 'Z' and 'z'. From index 26
// on, head and body are both '*', the same mark as late holes.
char SnakeMark(size_t index, bool head) {
    if (index >= 26) return '*';
    return static_cast<char>((head ? 'A' : 'a') + index);
}

}  // namespace

LevelReport CheckLevelFile(const std::filesystem::path& file, const CheckOptions& options) {
    LevelReport report;
    report.file = file;
    std::string problem;
    const std::optional<std::string> text = ReadText(file, problem);
    if (text) report.level = ParseLevel(*text, &problem);
    // Covers both a file that could not be read and a text that did not parse; problem carries the
    // reason from whichever step failed.
    if (!report.level) {
        report.findings.push_back({Severity::Error, problem});
        return report;
    }
    report.findings = LintMembers(*text);
    for (Finding& f : LintLevel(*report.level))
        report.findings.push_back(std::move(f));
    // A level with lint errors is not searched, so its solution stays empty and its verdict is a
    // plain FAIL. Warnings do not stop the search.
    if (options.solve && !HasErrors(report.findings)) {
        report.solution = SolvePosition(PositionFromLevel(*report.level), options.solver);
        if (report.solution->status == SolveStatus::Solved) {
            AddTimeFinding(report);
            if (options.measure) report.measure = MeasureLevel(*report.level, *report.solution);
        }
    }
    // With solving on, a missing solution counts as not solved, as does a search that gave up at
    // its cap.
    const bool solved =
        !options.solve || (report.solution && report.solution->status == SolveStatus::Solved);
    // Read after AddTimeFinding has run, so that a tight time limit also counts under strict
    // checking.
    const bool warned = !report.findings.empty();
    report.ok = solved && !HasErrors(report.findings) && !(options.strict && warned);
    return report;
}

// Keeps the order of the arguments and sorts only within a folder, without entering subfolders. A
// path given twice is listed twice.
std::vector<std::filesystem::path> CollectLevelFiles(const std::vector<std::string>& paths,
                                                     std::vector<std::string>& errors) {
    std::vector<std::filesystem::path> files;
    for (const std::string& path : paths) {
        std::error_code ec;
        // Anything that is not a folder is passed on, even a path that does not exist;
        // CheckLevelFile then reports it as a failed level.
        if (!std::filesystem::is_directory(path, ec)) {
            files.emplace_back(path);
            continue;
        }
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
            if (entry.path().extension() == ".json") found.push_back(entry.path());
        }
        if (ec) errors.push_back(path + ": cannot list the folder: " + ec.message());
        // Testing ec keeps a folder that could not be listed from also being reported as empty.
        if (found.empty() && !ec) errors.push_back(path + ": the folder holds no .json files");
        // Folder listings come in no fixed order. Numbers are compared first, so 2 comes before
        // 10, where comparing names would put "10" first; equal numbers fall back to the path,
        // which keeps the result repeatable.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            const int na = LevelManager::ExtractLevelNumber(a.stem().string());
            const int nb = LevelManager::ExtractLevelNumber(b.stem().string());
            return na != nb ? na < nb : a < b;
        });
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

std::string DrawBoard(const LevelData& level) {
    if (level.cols <= 0 || level.rows <= 0 || level.cols > MAX_DRAWN_SIDE ||
        level.rows > MAX_DRAWN_SIDE) {
        return "  (a " + std::to_string(level.cols) + " x " + std::to_string(level.rows) +
               " grid is not drawn)\n";
    }
    std::vector<std::string> rows(static_cast<size_t>(level.rows),
                                  std::string(static_cast<size_t>(level.cols), '.'));
    // Cells outside the grid are dropped, because a level with lint errors can still be drawn and
    // its positions may lie anywhere.
    auto mark = [&](GridPos p, char c) {
        if (p.x >= 0 && p.y >= 0 && p.x < level.cols && p.y < level.rows) {
            rows[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)] = c;
        }
    };
    // Later marks overwrite earlier ones, so a cell used twice shows a hole over a wall and a
    // snake over both.
    for (const GridPos& wall : level.obstacles)
        mark(wall, '#');
    for (size_t h = 0; h < level.holes.size(); ++h)
        mark(level.holes[h].position, HoleMark(h));
    for (size_t s = 0; s < level.snakes.size(); ++s) {
        const auto& segs = level.snakes[s].segments;
        // Runs from the last segment to the first, so the head is drawn last and stays visible if
        // the body shares its cell. With three segments i is 2, 1, 0; with none the loop does not
        // start.
        for (size_t i = segs.size(); i-- > 0;)
            mark(segs[i], SnakeMark(s, i == 0));
    }
    std::string text;
    for (const std::string& row : rows)
        text += "  " + row + "\n";
    for (size_t h = 0; h < level.holes.size(); ++h) {
        text += "  " + std::string(1, HoleMark(h)) + " " + level.holes[h].colorKey + " hole\n";
    }
    for (size_t s = 0; s < level.snakes.size(); ++s) {
        const LevelSnake& snake = level.snakes[s];
        text += "  " + std::string(1, SnakeMark(s, true)) + " " + snake.colorKey + " snake" +
                (snake.canMoveByTail ? "" : ", head only") + "\n";
    }
    return text;
}

void PrintReport(const LevelReport& report, const CheckOptions& options, std::ostream& out) {
    const std::string name = report.file.string();
    out << name << ": " << Verdict(report, options.solver) << "\n";
    for (const Finding& f : report.findings) {
        out << name << ": " << (f.severity == Severity::Error ? "error: " : "warning: ")
            << f.message << "\n";
    }
    if (options.drawBoard && report.level) out << DrawBoard(*report.level);
    if (!options.printSolution || !report.solution) return;
    const auto& moves = report.solution->moves;
    // The level can be dereferenced here because CheckLevelFile sets a solution only after the
    // level has parsed.
    const SolverPosition position = PositionFromLevel(*report.level);
    for (size_t i = 0; i < moves.size(); ++i) {
        out << "  " << (i + 1) << ". " << DescribeMove(position, moves[i]) << "\n";
    }
}

// Every row must fill the same 13 columns. A new column therefore needs a change in the heading,
// the separator line, both short rows for unreadable and unsolved levels, and both branches on
// measure.
void PrintTable(const std::vector<LevelReport>& reports, std::ostream& out) {
    out << "| Level | Grid | Snakes | Moves | States | Own ways | Traps | Dead ends | Grade | "
           "Wall saves | Flight saves | Time limit | Proof |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const LevelReport& r : reports) {
        out << "| " << r.file.stem().string() << " | ";
        if (!r.level) {
            out << "unreadable | | | | | | | | | | | |\n";
            continue;
        }
        const LevelData& level = *r.level;
        out << level.cols << " x " << level.rows << " | " << level.snakes.size() << " | ";
        if (!r.solution || r.solution->status != SolveStatus::Solved) {
            out << "not solved | | | | | | | | " << level.timeLimit << " s | |\n";
            continue;
        }
        const SolverResult& s = *r.solution;
        out << s.moves.size() << " | " << s.statesSearched << " | ";
        if (r.measure) {
            const LevelMeasure& m = *r.measure;
            out << m.ownWays << " | " << m.traps << " | " << m.deadEnds << " | "
                << GradeName(m.grade) << " | " << m.wallSaves << " | " << m.flightSaves << " | ";
        } else {
            // Six empty cells stand for the measured columns, from own ways to flight saves, so
            // that the time limit stays under its heading.
            out << "| | | | | | ";
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f s", s.seconds);
        out << level.timeLimit << " s | " << seconds << " |\n";
    }
}

// Returns 0 if everything passed, 1 if a level or folder failed, and 2 for wrong usage. A command
// name counts only as the first argument; further on it is taken as a path.
int RunLevelCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] == "generate") {
        return RunGenerate(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    if (!args.empty() && args[0] == "render") {
        return RunRender(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    if (!args.empty() && args[0] == "sheet") {
        return RunSheet(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    CheckOptions options;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--solution") {
            options.printSolution = true;
        } else if (arg == "--board") {
            options.drawBoard = true;
        } else if (arg == "--no-solve") {
            options.solve = false;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--no-grade") {
            options.measure = false;
        } else if (arg == "--table") {
            options.table = true;
        } else if (arg == "--max-states") {
            // The bound is tested first, so args[i + 1] is not read when the option comes last.
            // The extra increment below then skips the value, which would otherwise be taken as a
            // path.
            if (i + 1 == args.size() || !ParseCount(args[i + 1], options.solver.maxStates)) {
                err << "levelcheck: --max-states needs a positive whole number\n" << USAGE;
                return 2;
            }
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            out << USAGE;
            return 0;
        } else if (arg.starts_with("-")) {
            // Comes after the known options, so only unmatched ones land here. A file whose name
            // starts with a dash has to be given with a folder in front, such as ./-a.json.
            err << "levelcheck: unknown option " << arg << "\n" << USAGE;
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) {
        err << "levelcheck: no level file or folder given\n" << USAGE;
        return 2;
    }
    std::vector<std::string> problems;
    const auto files = CollectLevelFiles(paths, problems);
    for (const std::string& p : problems)
        err << "levelcheck: " << p << "\n";
    // Starts with the folder problems, so an empty folder next to three good files prints "3 level
    // file(s) checked, 1 failed" and returns 1.
    size_t failed = problems.size();
    std::vector<LevelReport> reports;
    for (const auto& file : files) {
        LevelReport report = CheckLevelFile(file, options);
        if (!report.ok) ++failed;
        // The table lists every level; verdicts and findings follow it for those that failed.
        if (!options.table || !report.ok) PrintReport(report, options, options.table ? err : out);
        // Moving the report empties it, so this must stay after the printing and the test of ok.
        if (options.table) reports.push_back(std::move(report));
    }
    if (options.table) PrintTable(reports, out);
    out << files.size() << " level file(s) checked, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace Brisklane::LevelTools
