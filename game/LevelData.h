// Level records and their JSON file form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Brisklane {

using Engine::Cell;

struct GridPos {
    int32_t x = 0;  // column, 0 = leftmost
    int32_t y = 0;  // row, 0 = top

    GridPos() = default;
    GridPos(int32_t col, int32_t row) : x(col), y(row) {}
    Cell ToCell() const { return {x, y}; }
    static GridPos FromCell(Cell cell) { return {cell.x, cell.y}; }
    bool operator==(const GridPos&) const = default;
};

struct LevelHole {
    std::string colorKey;  // empty when the file gives none
    GridPos position;
};

struct LevelSnake {
    std::string colorKey;
    bool canMoveByTail = true;
    std::vector<GridPos> segments;  // element 0 is the head, the last is the tail end
};

struct LevelData {
    int32_t cols = 7;
    int32_t rows = 10;
    float timeLimit = 120.0f;
    std::vector<LevelHole> holes;
    std::vector<LevelSnake> snakes;
    std::vector<GridPos> obstacles;
};

// What a level file may hold; a file beyond these limits is refused. The file size and nesting
// are checked before the text is parsed.
inline constexpr int32_t MAX_GRID_SIDE = 200;
inline constexpr int32_t MAX_CELL_COORDINATE = 10000;  // either way of zero, on both axes
inline constexpr float MAX_TIME_LIMIT = 86400.0f;      // seconds, either way of zero
inline constexpr size_t MAX_LEVEL_FILE_BYTES = 4u << 20;
inline constexpr int MAX_LEVEL_NESTING = 16;

// Reads one level file. A member that is missing keeps its default; text that is not valid
// JSON, a member of the wrong JSON type or a value beyond the limits above yields no record and
// the reason in `error`. A record that loads but cannot play as its author meant (cells outside
// the grid, a grid without cells, a time limit of 0 or less) comes with one line per problem
// in `warnings`.
std::optional<LevelData> ParseLevel(const std::string& text, std::string* error,
                                    std::vector<std::string>* warnings = nullptr);
// The same through the general JSON reader alone, which ParseLevel falls back on whenever its
// quick reader is not sure of the text; both give the same record, warnings or error.
std::optional<LevelData> ParseLevelFully(const std::string& text, std::string* error,
                                         std::vector<std::string>* warnings = nullptr);

}  // namespace Brisklane
