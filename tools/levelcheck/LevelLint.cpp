/*
 * Checks a level's data for mistakes without searching for a solution and returns them as errors
 * and warnings. LintLevel runs a Linter over the parsed level: grid and timer first, then walls,
 * snakes, holes and colours, and last whether walls cut a snake off from its holes. A grid of
 * unusable size ends the run after the first step, since the last one indexes an array of cols
 * times rows cells. LintMembers works apart from that, on the JSON text, and looks for member
 * names the format does not have. A level without findings may still be unsolvable, as snakes
 * blocking each other are not considered.
 */
#include "tools/levelcheck/LevelLint.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "game/BoardRules.h"
#include "game/TangleColors.h"

namespace Brisklane::LevelTools {
namespace {

// The most cells a checked level may have; the solver's position keys have the same limit.
constexpr int64_t MAX_CHECKED_CELLS = 0xFFFE;

// Appended piece by piece: GCC 12 at -O2 reports a false -Wrestrict on "literal" + std::string.
std::string CellText(GridPos p) {
    std::string text = "(";
    text += std::to_string(p.x);
    text += ',';
    text += std::to_string(p.y);
    text += ')';
    return text;
}

// Snakes and holes count from 1 in the messages, so index 0 is "snake 1"; segment numbers count
// from 0.
std::string SnakeName(const LevelData& level, size_t index) {
    return "snake " + std::to_string(index + 1) + " (" + level.snakes[index].colorKey + ")";
}

std::string HoleName(const LevelData& level, size_t index) {
    return "hole " + std::to_string(index + 1) + " (" + level.holes[index].colorKey + ")";
}

bool Inside(const LevelData& level, GridPos p) {
    return !BoardRules::IsOutside(p.x, p.y, level.cols, level.rows);
}

bool IsWall(const LevelData& level, GridPos p) {
    return BoardRules::IsWallCell(level.obstacles, p.x, p.y);
}

bool InPalette(const std::string& key) {
    const auto& palette = TangleColors::All();
    return std::any_of(palette.begin(), palette.end(),
                       [&](const auto& entry) { return entry.first == key; });
}

// Gathers the findings of one level in the order they turn up. It serves for one Run, which moves
// the findings out, and keeps a reference to the level, which must outlive it.
class Linter {
public:
    explicit Linter(const LevelData& level) : level_(level) {}

    std::vector<Finding> Run() {
        CheckGridAndTimer();
        if (!GridIsCheckable()) return std::move(findings_);
        CheckWalls();
        CheckSnakeBodies();
        CheckOverlaps();
        CheckHoles();
        CheckSnakeColours();
        CheckReachability();
        return std::move(findings_);
    }

private:
    void Error(std::string message) { findings_.push_back({Severity::Error, std::move(message)}); }
    void Warn(std::string message) { findings_.push_back({Severity::Warning, std::move(message)}); }

    // The cell checks walk the whole grid; a grid beyond any board the game could show is
    // reported instead of walked.
    bool GridIsCheckable() const {
        // The product is taken in 64 bits because 65536 x 65536 overflows a 32-bit int. 255 x 256
        // is 65280 cells and passes; 256 x 256 is 65536 and exceeds the limit of 65534.
        return level_.cols > 0 && level_.rows > 0 &&
               static_cast<int64_t>(level_.cols) * level_.rows <= MAX_CHECKED_CELLS;
    }

    // Nothing here touches single cells, so the timer and the missing snakes are reported even for
    // a grid that stops the run.
    void CheckGridAndTimer() {
        if (level_.cols <= 0 || level_.rows <= 0) {
            Error("the grid is " + std::to_string(level_.cols) + " x " +
                  std::to_string(level_.rows) + "; \"cols\" and \"rows\" must both be at least 1");
        }
        if (static_cast<int64_t>(level_.cols) * level_.rows > MAX_CHECKED_CELLS) {
            Error("the grid is " + std::to_string(level_.cols) + " x " +
                  std::to_string(level_.rows) + "; levels of more than " +
                  std::to_string(MAX_CHECKED_CELLS) + " cells cannot be checked");
        }
        if (level_.timeLimit <= 0.0f) {
            Error("\"timeLimit\" is " + std::to_string(level_.timeLimit) +
                  ": the level is lost in its first frame");
        }
        if (level_.snakes.empty()) Warn("the level has no snakes: it is won in its first frame");
    }

    void CheckWalls() {
        std::set<std::pair<int, int>> seen;
        for (const GridPos& wall : level_.obstacles) {
            // The two tests are independent: a wall outside the grid that is listed twice gets
            // both kinds of warning.
            if (!Inside(level_, wall)) Warn("wall " + CellText(wall) + " lies outside the grid");
            if (!seen.insert({wall.x, wall.y}).second) {
                Warn("wall " + CellText(wall) + " is listed more than once");
            }
        }
    }

    void CheckSnakeBodies() {
        for (size_t s = 0; s < level_.snakes.size(); ++s) {
            const LevelSnake& snake = level_.snakes[s];
            const std::string name = SnakeName(level_, s);
            if (snake.segments.empty()) {
                Error(name + " has no segments: it can never enter a hole");
                continue;
            }
            for (size_t i = 0; i < snake.segments.size(); ++i) {
                const GridPos p = snake.segments[i];
                // The grid is tested first, so a segment gets at most one of these two errors.
                if (!Inside(level_, p)) {
                    Error(name + " segment " + std::to_string(i) + " " + CellText(p) +
                          " lies outside the " + std::to_string(level_.cols) + " x " +
                          std::to_string(level_.rows) + " grid");
                } else if (IsWall(level_, p)) {
                    Error(name + " segment " + std::to_string(i) + " " + CellText(p) +
                          " lies on a wall");
                }
                // Tested even when the cell itself is misplaced, so one stray segment in mid-body
                // can bring three errors: its own and one for each neighbour.
                if (i > 0) CheckNeighbours(name, i, snake.segments[i - 1], p);
            }
        }
    }

    void CheckNeighbours(const std::string& name, size_t i, GridPos previous, GridPos p) {
        // In 64 bits: the cells may lie anywhere in the 32-bit range.
        const int64_t dx = static_cast<int64_t>(previous.x) - p.x;
        const int64_t dy = static_cast<int64_t>(previous.y) - p.y;
        // Steps along the axes: (2,3) and (3,3) give 1 and pass; (2,3) and (3,4) give 2 and a
        // repeated cell gives 0, both errors.
        if (std::abs(dx) + std::abs(dy) == 1) return;
        Error(name + " segments " + std::to_string(i - 1) + " " + CellText(previous) + " and " +
              std::to_string(i) + " " + CellText(p) + " are not orthogonal neighbours");
    }

    // Keyed by cell in a map instead of an array over the grid, so cells outside it are compared
    // too. A snake that crosses itself is found in the same way as two snakes.
    void CheckOverlaps() {
        std::map<std::pair<int, int>, std::string> owner;
        for (size_t s = 0; s < level_.snakes.size(); ++s) {
            const auto& segs = level_.snakes[s].segments;
            for (size_t i = 0; i < segs.size(); ++i) {
                const std::string who = SnakeName(level_, s) + " segment " + std::to_string(i);
                // emplace keeps the first owner, so a third segment on the cell is again reported
                // against the first.
                auto [it, added] = owner.emplace(std::make_pair(segs[i].x, segs[i].y), who);
                if (!added) Error(who + " and " + it->second + " share cell " + CellText(segs[i]));
            }
        }
    }

    // Whether some other hole of this colour, inside the grid and off the walls, exists.
    bool HasUsableHole(const std::string& colour, size_t except) const {
        for (size_t h = 0; h < level_.holes.size(); ++h) {
            const LevelHole& hole = level_.holes[h];
            // The hole in question is left out by its index, so a second hole of its colour still
            // counts.
            if (h != except && hole.colorKey == colour && Inside(level_, hole.position) &&
                !IsWall(level_, hole.position)) {
                return true;
            }
        }
        return false;
    }

    bool HasSnakeOfColour(const std::string& colour) const {
        return std::any_of(level_.snakes.begin(), level_.snakes.end(),
                           [&](const LevelSnake& s) { return s.colorKey == colour; });
    }

    void CheckHoles() {
        std::map<std::string, size_t> lastOfColour;
        std::map<std::pair<int, int>, size_t> byCell;
        for (size_t h = 0; h < level_.holes.size(); ++h) {
            const LevelHole& hole = level_.holes[h];
            const std::string name = HoleName(level_, h);
            if (!InPalette(hole.colorKey)) {
                Warn(name + ": colour key \"" + hole.colorKey +
                     "\" is not in the palette and is drawn grey");
            }
            // A misplaced hole is an error only when a snake depends on it. With a red snake and
            // two red holes, one under a wall and one free, the first is a warning; with both
            // under walls, neither has a usable twin and both are errors.
            const bool needed = HasSnakeOfColour(hole.colorKey) && !HasUsableHole(hole.colorKey, h);
            const auto report = [&](const std::string& message) {
                needed ? Error(message) : Warn(message);
            };
            if (!Inside(level_, hole.position)) {
                report(name + " " + CellText(hole.position) + " lies outside the grid");
            } else if (IsWall(level_, hole.position)) {
                report(name + " " + CellText(hole.position) +
                       " lies under a wall: no snake can step onto it");
            }
            if (!HasSnakeOfColour(hole.colorKey)) {
                Warn(name +
                     " has no snake of its colour: it never completes and stays on the "
                     "board");
            }
            auto [cell, fresh] =
                byCell.emplace(std::make_pair(hole.position.x, hole.position.y), h);
            if (!fresh) {
                Warn(name + " shares cell " + CellText(hole.position) + " with " +
                     HoleName(level_, cell->second));
            }
            // Unlike byCell, which keeps the first hole, this moves on to the latest: with holes
            // 1, 2 and 3 of one colour, 2 is reported as repeating 1 and 3 as repeating 2. The old
            // entry is named before it is overwritten.
            auto [previous, first] = lastOfColour.emplace(hole.colorKey, h);
            if (!first) {
                Warn(name + " repeats the colour of " + HoleName(level_, previous->second) +
                     ": only the one listed last is animated and hidden on completion");
                previous->second = h;
            }
        }
    }

    void CheckSnakeColours() {
        for (size_t s = 0; s < level_.snakes.size(); ++s) {
            const LevelSnake& snake = level_.snakes[s];
            const std::string name = SnakeName(level_, s);
            if (!InPalette(snake.colorKey)) {
                Warn(name + ": colour key \"" + snake.colorKey +
                     "\" is not in the palette and is drawn grey");
            }
            const auto sameColour = [&](const LevelHole& h) {
                return h.colorKey == snake.colorKey;
            };
            // Any hole of the colour is enough here, even one off the grid or under a wall;
            // CheckHoles and CheckReachability report those. Without one no segment can match
            // below, so the rest is skipped.
            if (std::none_of(level_.holes.begin(), level_.holes.end(), sameColour)) {
                Error(name + " has no hole of its colour: the level cannot be won");
                continue;
            }
            for (size_t i = 0; i < snake.segments.size(); ++i) {
                const GridPos p = snake.segments[i];
                for (const LevelHole& hole : level_.holes) {
                    if (hole.position == p && hole.colorKey == snake.colorKey) {
                        Warn(name + " segment " + std::to_string(i) +
                             " starts on a hole of its "
                             "colour: it is only captured when an end steps onto it later");
                    }
                }
            }
        }
    }

    // Cells an end of snake `s` could ever reach: walls never move, snakes may, so only walls
    // and the grid's edge cut a region off.
    std::vector<bool> RegionOf(size_t s) const {
        // One flag per cell, at y * cols + x. The size is positive and bounded because Run has
        // checked the grid before.
        std::vector<bool> reached(static_cast<size_t>(level_.cols) * level_.rows, false);
        std::deque<GridPos> queue;
        const LevelSnake& snake = level_.snakes[s];
        auto visit = [&](GridPos p) {
            if (!Inside(level_, p) || IsWall(level_, p)) return;
            const size_t index = static_cast<size_t>(p.y) * level_.cols + p.x;
            if (reached[index]) return;
            // Marked when queued, not when taken out, so no cell enters the queue twice and the
            // loop ends.
            reached[index] = true;
            queue.push_back(p);
        };
        // Needs at least one segment, which the caller makes sure of. An end off the grid or on a
        // wall starts nothing.
        visit(snake.segments.front());
        // In an unbroken body off the walls both ends lie in one region, so the tail adds cells
        // only when the body is broken.
        if (snake.canMoveByTail) visit(snake.segments.back());
        while (!queue.empty()) {
            const GridPos p = queue.front();
            queue.pop_front();
            visit({p.x + 1, p.y});
            visit({p.x - 1, p.y});
            visit({p.x, p.y + 1});
            visit({p.x, p.y - 1});
        }
        return reached;
    }

    void CheckReachability() {
        for (size_t s = 0; s < level_.snakes.size(); ++s) {
            const LevelSnake& snake = level_.snakes[s];
            if (snake.segments.empty()) continue;
            const std::vector<bool> region = RegionOf(s);
            bool reachable = false;
            bool anyHole = false;
            for (const LevelHole& hole : level_.holes) {
                if (hole.colorKey != snake.colorKey) continue;
                anyHole = true;
                const GridPos p = hole.position;
                // The bounds come first because a hole may lie off the grid. A hole under a wall
                // is never in the region, as RegionOf does not enter walls.
                if (Inside(level_, p) && region[static_cast<size_t>(p.y) * level_.cols + p.x]) {
                    reachable = true;
                }
            }
            // A snake without any hole of its colour already has its error from CheckSnakeColours.
            if (anyHole && !reachable) {
                Error(SnakeName(level_, s) +
                      " can never reach a hole of its colour: walls or the grid's edge cut it off");
            }
        }
    }

    const LevelData& level_;
    std::vector<Finding> findings_;
};

// The text in where is appended as it stands, so it starts with a space, or is empty for the top
// level. A value that is not an object has no member names and is passed over.
void CheckKnownMembers(const nlohmann::json& object, const std::set<std::string>& known,
                       const std::string& where, std::vector<Finding>& out) {
    if (!object.is_object()) return;
    for (const auto& [key, value] : object.items()) {
        if (!known.contains(key)) {
            out.push_back({Severity::Warning,
                           "unknown member \"" + key + "\"" + where + " is ignored by the game"});
        }
    }
}

// A missing key or a value that is not an array is skipped without a finding. find returns end on
// anything but an object, so entries of the wrong type may be passed in.
template <class ForItem>
void ForEachIn(const nlohmann::json& object, const char* key, ForItem forItem) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return;
    for (size_t i = 0; i < it->size(); ++i)
        forItem((*it)[i], i);
}

}  // namespace

std::vector<Finding> LintLevel(const LevelData& level) {
    return Linter(level).Run();
}

std::vector<Finding> LintMembers(const std::string& text) {
    std::vector<Finding> out;
    // With exceptions turned off, broken text gives a discarded value. The result is then empty,
    // which does not mean that the text is a valid level.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return out;
    const std::set<std::string> cellKeys = {"x", "y"};
    CheckKnownMembers(doc, {"cols", "rows", "timeLimit", "holes", "snakes", "obstacles"}, "", out);
    ForEachIn(doc, "holes", [&](const nlohmann::json& hole, size_t i) {
        const std::string where = " in holes[" + std::to_string(i) + "]";
        CheckKnownMembers(hole, {"colorKey", "position"}, where, out);
        // Reading a missing key from a const object is undefined, so its presence is tested first.
        if (hole.is_object() && hole.contains("position")) {
            CheckKnownMembers(hole["position"], cellKeys, where + ".position", out);
        }
    });
    ForEachIn(doc, "snakes", [&](const nlohmann::json& snake, size_t i) {
        const std::string where = " in snakes[" + std::to_string(i) + "]";
        CheckKnownMembers(snake, {"colorKey", "canMoveByTail", "segments"}, where, out);
        // The place grows with the nesting: the third cell of the first snake is reported as " in
        // snakes[0].segments[2]".
        ForEachIn(snake, "segments", [&](const nlohmann::json& cell, size_t j) {
            CheckKnownMembers(cell, cellKeys, where + ".segments[" + std::to_string(j) + "]", out);
        });
    });
    ForEachIn(doc, "obstacles", [&](const nlohmann::json& cell, size_t i) {
        CheckKnownMembers(cell, cellKeys, " in obstacles[" + std::to_string(i) + "]", out);
    });
    return out;
}

// False for an empty list and for warnings alone.
bool HasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

}  // namespace Brisklane::LevelTools
