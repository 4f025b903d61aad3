#include "game/LevelData.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Files.h"

namespace Brisklane {
namespace {

using nlohmann::json;

// Each reader leaves `out` alone when the member is missing and fails on a wrong type.
struct Reader {
    std::string error;

    bool Fail(const std::string& where, const char* expected) {
        if (error.empty()) error = "\"" + where + "\" must be " + expected;
        return false;
    }

    bool Int(const json& obj, const char* key, const std::string& where, int32_t& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number_integer()) return Fail(where + key, "an integer");
        const auto v = it->get<int64_t>();
        if (it->is_number_unsigned() && it->get<uint64_t>() > INT32_MAX) {
            return Fail(where + key, "a 32-bit integer");
        }
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            return Fail(where + key, "a 32-bit integer");
        }
        out = static_cast<int32_t>(v);
        return true;
    }

    bool IntIn(const json& obj, const char* key, const std::string& where, int32_t low,
               int32_t high, int32_t& out) {
        int32_t value = out;
        if (!Int(obj, key, where, value)) return false;
        if (value < low || value > high) {
            const std::string range = "from " + std::to_string(low) + " to " + std::to_string(high);
            return Fail(where + key, range.c_str());
        }
        out = value;
        return true;
    }

    // Read as a double first: a float cannot hold every JSON number.
    bool Seconds(const json& obj, const char* key, const std::string& where, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number()) return Fail(where + key, "a number");
        const double value = it->get<double>();
        if (!(value >= -MAX_TIME_LIMIT && value <= MAX_TIME_LIMIT)) {
            return Fail(where + key, "a number of seconds from -86400 to 86400");
        }
        out = static_cast<float>(value);
        return true;
    }

    bool Bool(const json& obj, const char* key, const std::string& where, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_boolean()) return Fail(where + key, "true or false");
        out = it->get<bool>();
        return true;
    }

    bool String(const json& obj, const char* key, const std::string& where, std::string& out) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return true;
        if (!it->is_string()) return Fail(where + key, "a string");
        out = it->get<std::string>();
        return true;
    }

    bool Cell(const json& value, const std::string& where, GridPos& out) {
        if (!value.is_object()) return Fail(where, "an object with \"x\" and \"y\"");
        constexpr int32_t LIMIT = MAX_CELL_COORDINATE;
        return IntIn(value, "x", where + ".", -LIMIT, LIMIT, out.x) &&
               IntIn(value, "y", where + ".", -LIMIT, LIMIT, out.y);
    }

    template <class T, class F>
    bool List(const json& obj, const char* key, std::vector<T>& out, F readItem) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_array()) return Fail(key, "an array");
        out.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            T item{};
            if (!readItem((*it)[i], std::string(key) + "[" + std::to_string(i) + "]", item)) {
                return false;
            }
            out.push_back(std::move(item));
        }
        return true;
    }

    bool Hole(const json& value, const std::string& where, LevelHole& hole) {
        if (!value.is_object()) return Fail(where, "an object");
        if (!String(value, "colorKey", where + ".", hole.colorKey)) return false;
        auto it = value.find("position");
        return it == value.end() || Cell(*it, where + ".position", hole.position);
    }

    bool Snake(const json& value, const std::string& where, LevelSnake& snake) {
        if (!value.is_object()) return Fail(where, "an object");
        if (!String(value, "colorKey", where + ".", snake.colorKey)) return false;
        if (!Bool(value, "canMoveByTail", where + ".", snake.canMoveByTail)) return false;
        auto it = value.find("segments");
        if (it == value.end()) return true;
        if (!it->is_array()) return Fail(where + ".segments", "an array");
        for (size_t i = 0; i < it->size(); ++i) {
            GridPos cell;
            if (!Cell((*it)[i], where + ".segments[" + std::to_string(i) + "]", cell)) {
                return false;
            }
            snake.segments.push_back(cell);
        }
        return true;
    }
};

// Cells that the rules expect inside the grid: the first one outside is named, the rest counted.
void WarnCellsOutside(const LevelData& level, std::vector<std::string>& warnings) {
    size_t outside = 0;
    std::string first;
    auto check = [&](const GridPos& p, const std::string& where) {
        if (p.x >= 0 && p.y >= 0 && p.x < level.cols && p.y < level.rows) return;
        if (outside++ == 0) {
            first = where + " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        }
    };
    for (size_t i = 0; i < level.holes.size(); ++i)
        check(level.holes[i].position, "holes[" + std::to_string(i) + "].position");
    for (size_t s = 0; s < level.snakes.size(); ++s) {
        const auto& segments = level.snakes[s].segments;
        for (size_t i = 0; i < segments.size(); ++i) {
            check(segments[i],
                  "snakes[" + std::to_string(s) + "].segments[" + std::to_string(i) + "]");
        }
    }
    for (size_t i = 0; i < level.obstacles.size(); ++i)
        check(level.obstacles[i], "obstacles[" + std::to_string(i) + "]");
    if (outside == 0) return;
    std::string line = std::to_string(outside) + (outside == 1 ? " cell lies" : " cells lie") +
                       " outside the " + std::to_string(level.cols) + " x " +
                       std::to_string(level.rows) + " grid, the first " + first;
    warnings.push_back(std::move(line));
}

std::vector<std::string> PlayWarnings(const LevelData& level) {
    std::vector<std::string> warnings;
    if (level.cols == 0 || level.rows == 0) warnings.push_back("the grid has no cells");
    if (level.timeLimit <= 0.0f) {
        warnings.push_back("\"timeLimit\" is 0 or less: the level is lost in its first frame");
    }
    WarnCellsOutside(level, warnings);
    return warnings;
}

}  // namespace

std::optional<LevelData> ParseLevel(const std::string& text, std::string* error,
                                    std::vector<std::string>* warnings) {
    auto fail = [&](std::string reason) -> std::optional<LevelData> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    const std::string tooBig =
        Engine::JsonLimitProblem(text, {MAX_LEVEL_FILE_BYTES, MAX_LEVEL_NESTING});
    if (!tooBig.empty()) return fail("the file " + tooBig);
    LevelData level;
    Reader r;
    try {
        const json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded()) return fail("not valid JSON");
        if (!doc.is_object()) return fail("the top level must be a JSON object");
        const bool ok = r.IntIn(doc, "cols", "", 0, MAX_GRID_SIDE, level.cols) &&
                        r.IntIn(doc, "rows", "", 0, MAX_GRID_SIDE, level.rows) &&
                        r.Seconds(doc, "timeLimit", "", level.timeLimit) &&
                        r.List(doc, "holes", level.holes,
                               [&](const json& v, const std::string& w, LevelHole& h) {
                                   return r.Hole(v, w, h);
                               }) &&
                        r.List(doc, "snakes", level.snakes,
                               [&](const json& v, const std::string& w, LevelSnake& s) {
                                   return r.Snake(v, w, s);
                               }) &&
                        r.List(doc, "obstacles", level.obstacles,
                               [&](const json& v, const std::string& w, GridPos& c) {
                                   return r.Cell(v, w, c);
                               });
        if (!ok) return fail(r.error);
    } catch (const json::exception& e) {
        return fail(r.error.empty() ? std::string("cannot be read: ") + e.what() : r.error);
    }
    if (warnings) *warnings = PlayWarnings(level);
    return level;
}

}  // namespace Brisklane
