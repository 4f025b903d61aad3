/*
 * Draws random boards until one is solvable, not trivial and of the wanted grade, then writes it
 * as JSON. RunGenerate turns the arguments into options for GenerateLevel, which takes one board
 * per attempt from Candidate and puts it through lint, solver and grading. One random stream runs
 * through all attempts, so the order of draws is part of the result: an added or moved draw gives
 * other levels for the same seed. The time limit is set last because it follows from the
 * solution's length.
 */
#include "tools/levelcheck/LevelGenerate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/TangleColors.h"
#include "tools/levelcheck/LevelLint.h"

namespace Brisklane::LevelTools {
namespace {

// Steps paired by index: 0 is x+1, 1 is x-1, 2 is y-1 and 3 is y+1. Directions are drawn as an
// index, so reordering these changes what a seed produces.
constexpr int STEP_X[4] = {1, -1, 0, 0};
constexpr int STEP_Y[4] = {0, 0, -1, 1};

// splitmix64: the same numbers on every platform and standard library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A result from 0 to n-1. For n of 0 or less no number is drawn and the stream does not
    // advance.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    // The top 53 bits scaled by 2 to the power -53 give a double from 0 up to but not including 1,
    // so p = 0 never hits.
    bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }

private:
    uint64_t state_;
};

// One attempt at a board, good for a single Make call because taken_ and level_ only fill up. It
// keeps references to the options and the random stream, which must outlive it.
class Candidate {
public:
    Candidate(const GenerateOptions& o, Random& random)
        : o_(o), random_(random), taken_(static_cast<size_t>(o.cols * o.rows), false) {}

    // Walls go first, then a colour's hole before its snake. Each takes its cells in taken_, so
    // nothing overlaps. None means that a hole or snake found no cell.
    std::optional<LevelData> Make() {
        level_.cols = o_.cols;
        level_.rows = o_.rows;
        PlaceWalls();
        const std::vector<std::string> colours = TangleColors::AllKeys();
        for (int s = 0; s < o_.snakes; ++s) {
            // More snakes than colours: the later ones share a hole with an earlier one.
            const std::string& colour = colours[static_cast<size_t>(s) % colours.size()];
            // A second hole of one colour would earn a lint warning, and GenerateLevel drops a
            // candidate with any finding.
            if (s < static_cast<int>(colours.size()) && !PlaceHole(colour)) return std::nullopt;
            if (!PlaceSnake(colour)) return std::nullopt;
        }
        return level_;
    }

private:
    size_t At(int x, int y) const { return static_cast<size_t>(y * o_.cols + x); }
    bool Free(int x, int y) const {
        return x >= 0 && y >= 0 && x < o_.cols && y < o_.rows && !taken_[At(x, y)];
    }

    bool RandomFreeCell(int& x, int& y) {
        // The cap ends the search on a full board; on a crowded one it can also give up while a
        // free cell is left.
        for (int attempt = 0; attempt < 200; ++attempt) {
            x = random_.Below(o_.cols);
            y = random_.Below(o_.rows);
            if (Free(x, y)) return true;
        }
        return false;
    }

    // Short wall runs; harder grades get a few more.
    void PlaceWalls() {
        const int cells = o_.cols * o_.rows;
        // A percentage of the cells, rounded down: 7 x 10 at grade 3 draws 4 to 11 percent of 70,
        // so 2 to 7 walls.
        const int wanted = cells * (4 + random_.Below(5 + o_.grade)) / 100;
        int placed = 0;
        while (placed < wanted) {
            int x = 0;
            int y = 0;
            if (!RandomFreeCell(x, y)) return;
            const int d = random_.Below(4);
            const int run = 1 + random_.Below(3);
            // A run stops early at the edge, at an earlier wall or once enough walls stand, so
            // placed never passes wanted.
            for (int i = 0; i < run && Free(x, y) && placed < wanted; ++i, ++placed) {
                taken_[At(x, y)] = true;
                level_.obstacles.emplace_back(x, y);
                x += STEP_X[d];
                y += STEP_Y[d];
            }
        }
    }

    bool PlaceHole(const std::string& colour) {
        int x = 0;
        int y = 0;
        if (!RandomFreeCell(x, y)) return false;
        taken_[At(x, y)] = true;  // no snake starts on a hole
        level_.holes.push_back({colour, GridPos(x, y)});
        return true;
    }

    bool PlaceSnake(const std::string& colour) {
        LevelSnake snake;
        snake.colorKey = colour;
        // At grade 3 the chance of a snake that cannot move by its tail is 0.12; with ANY_GRADE,
        // which is 0, it is nil.
        snake.canMoveByTail = !random_.Chance(0.04 * o_.grade);
        // Grade 3 draws 2 to 4 segments; grades below it draw 2 or 3.
        const int length = 2 + random_.Below(2 + o_.grade / 3);
        int x = 0;
        int y = 0;
        if (!RandomFreeCell(x, y)) return false;
        snake.segments.emplace_back(x, y);
        taken_[At(x, y)] = true;
        while (static_cast<int>(snake.segments.size()) < length) {
            int options[4];
            int count = 0;
            for (int d = 0; d < 4; ++d) {
                if (Free(x + STEP_X[d], y + STEP_Y[d])) options[count++] = d;
            }
            // A boxed-in snake stays shorter than drawn, down to a single segment, and is still
            // kept.
            if (count == 0) break;
            // Straight runs are likelier than turns, as drawn levels tend to have.
            const int d = options[random_.Below(count)];
            x += STEP_X[d];
            y += STEP_Y[d];
            snake.segments.emplace_back(x, y);
            taken_[At(x, y)] = true;
        }
        level_.snakes.push_back(std::move(snake));
        return true;
    }

    const GenerateOptions& o_;
    Random& random_;
    std::vector<bool> taken_;
    LevelData level_;
};

// The whole text must be a number that fits an int: "12a", "+5" and an empty text all fail.
bool ParseInt(const std::string& text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "7x10" splits at the first x into 7 and 10; "7x10x2" fails because "10x2" is not a number. cols
// may already be overwritten when the result is false.
bool ParseSize(const std::string& text, int& cols, int& rows) {
    const size_t x = text.find('x');
    return x != std::string::npos && ParseInt(text.substr(0, x), cols) &&
           ParseInt(text.substr(x + 1), rows) && cols >= 2 && rows >= 2 && cols <= 40 && rows <= 40;
}

constexpr const char* GENERATE_USAGE =
    "usage: levelcheck generate [--seed N] [--size COLSxROWS] [--snakes N] [--grade G] "
    "[--tries N] [--max-states N] OUT.json\n";

}  // namespace

// 11 moves give 63 s, rounded up to 70; 10 moves give exactly 60 and stay there.
float TimeLimitFor(size_t moves) {
    const double seconds = 30.0 + 3.0 * static_cast<double>(moves);
    return static_cast<float>(std::max(60.0, std::ceil(seconds / 10.0) * 10.0));
}

std::optional<GeneratedLevel> GenerateLevel(const GenerateOptions& options) {
    Random random(options.seed);
    SolverLimits limits;
    limits.maxStates = options.maxStates;
    PositionSolver solver;
    for (int attempt = 1; attempt <= options.tries; ++attempt) {
        Candidate candidate(options, random);
        std::optional<LevelData> level = candidate.Make();
        if (!level || !LintLevel(*level).empty()) continue;
        const SolverResult solved = solver.Solve(PositionFromLevel(*level), limits);
        if (solved.status != SolveStatus::Solved) continue;
        // Trivial: every snake just takes its own way.
        if (solved.moves.size() <= solved.startEstimate && options.grade != MIN_GRADE) continue;
        // Traps only add to a grade: without them it must not be above the wanted one yet.
        LevelMeasure quick;
        quick.shortest = solved.moves.size();
        quick.states = solved.statesSearched;
        quick.ownWays = solved.startEstimate;
        // Spares candidates already graded too high the costly MeasureLevel, which asks the solver
        // again from every move.
        if (options.grade != ANY_GRADE && GradeOf(quick) > options.grade) continue;
        // Measured as levelcheck measures, so that it reports the same grade.
        LevelMeasure measure = MeasureLevel(*level, solved);
        if (options.grade != ANY_GRADE && measure.grade != options.grade) continue;
        // At MIN_GRADE the earlier test lets such short solutions through; here they survive only
        // with at least one trap.
        if (measure.traps == 0 && measure.shortest <= measure.ownWays) continue;
        level->timeLimit = TimeLimitFor(solved.moves.size());
        return GeneratedLevel{*level, measure, attempt};
    }
    return std::nullopt;
}

// ordered_json keeps the members in the order they are written here.
std::string LevelToJson(const LevelData& level) {
    using Json = nlohmann::ordered_json;
    auto cell = [](const GridPos& p) { return Json{{"x", p.x}, {"y", p.y}}; };
    Json holes = Json::array();
    for (const LevelHole& h : level.holes)
        holes.push_back(Json{{"colorKey", h.colorKey}, {"position", cell(h.position)}});
    Json snakes = Json::array();
    for (const LevelSnake& s : level.snakes) {
        Json segments = Json::array();
        for (const GridPos& p : s.segments)
            segments.push_back(cell(p));
        snakes.push_back(Json{
            {"colorKey", s.colorKey}, {"canMoveByTail", s.canMoveByTail}, {"segments", segments}});
    }
    Json walls = Json::array();
    for (const GridPos& p : level.obstacles)
        walls.push_back(cell(p));
    const Json file{{"cols", level.cols}, {"rows", level.rows}, {"timeLimit", level.timeLimit},
                    {"holes", holes},     {"snakes", snakes},   {"obstacles", walls}};
    return file.dump(2) + "\n";
}

int RunGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    GenerateOptions options;
    std::string file;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The options all take the next argument as their value; a missing one fails through
        // hasValue.
        const bool hasValue = i + 1 < args.size();
        const std::string value = hasValue ? args[i + 1] : "";
        int number = 0;
        bool ok = true;
        if (arg == "--size") {
            ok = hasValue && ParseSize(value, options.cols, options.rows);
        } else if (arg == "--seed") {
            ok = hasValue && ParseInt(value, number) && number >= 0;
            options.seed = static_cast<uint64_t>(number);
        } else if (arg == "--snakes") {
            ok = hasValue && ParseInt(value, options.snakes) && options.snakes >= 1 &&
                 options.snakes <= 14;
        } else if (arg == "--grade") {
            ok = hasValue && ParseInt(value, options.grade) &&
                 (options.grade == ANY_GRADE ||
                  (options.grade >= MIN_GRADE && options.grade <= MAX_GRADE));
        } else if (arg == "--tries") {
            ok = hasValue && ParseInt(value, options.tries) && options.tries >= 1;
        } else if (arg == "--max-states") {
            ok = hasValue && ParseInt(value, number) && number >= 1;
            options.maxStates = static_cast<size_t>(number);
        } else if (arg.starts_with("-") || !file.empty()) {
            err << "levelcheck generate: unexpected " << arg << "\n" << GENERATE_USAGE;
            return 2;
        } else {
            file = arg;
            // A file name is a single argument, so it must not reach the extra step past a value
            // at the loop's end.
            continue;
        }
        if (!ok) {
            err << "levelcheck generate: bad value for " << arg << "\n" << GENERATE_USAGE;
            return 2;
        }
        ++i;
    }
    if (file.empty()) {
        err << "levelcheck generate: no output file given\n" << GENERATE_USAGE;
        return 2;
    }
    const std::optional<GeneratedLevel> made = GenerateLevel(options);
    if (!made) {
        err << "levelcheck generate: no level of grade " << options.grade << " in " << options.tries
            << " candidates\n";
        return 1;
    }
    // Opened only after a level was found, so a failed search leaves an existing file untouched.
    // If opening fails, the write does nothing and the test below reports it.
    std::ofstream stream(file, std::ios::binary);
    stream << LevelToJson(made->level);
    if (!stream) {
        err << "levelcheck generate: " << file << ": cannot be written\n";
        return 1;
    }
    const LevelMeasure& m = made->measure;
    out << file << ": grade " << GradeName(m.grade) << ", shortest solution " << m.shortest
        << " moves, " << m.traps << " traps, " << m.states << " states searched, time limit "
        << made->level.timeLimit << " s (candidate " << made->tries << ")\n";
    return 0;
}

}  // namespace Brisklane::LevelTools
