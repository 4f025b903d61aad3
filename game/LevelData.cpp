#include "game/LevelData.h"

#include <limits>
#include <nlohmann/json.hpp>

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

    bool Float(const json& obj, const char* key, const std::string& where, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number()) return Fail(where + key, "a number");
        out = it->get<float>();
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
        return Int(value, "x", where + ".", out.x) && Int(value, "y", where + ".", out.y);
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

}  // namespace

std::optional<LevelData> ParseLevel(const std::string& text, std::string* error) {
    const json doc = json::parse(text, nullptr, false);
    auto fail = [&](std::string reason) -> std::optional<LevelData> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object()) return fail("the top level must be a JSON object");
    LevelData level;
    Reader r;
    const bool ok =
        r.Int(doc, "cols", "", level.cols) && r.Int(doc, "rows", "", level.rows) &&
        r.Float(doc, "timeLimit", "", level.timeLimit) &&
        r.List(
            doc, "holes", level.holes,
            [&](const json& v, const std::string& w, LevelHole& h) { return r.Hole(v, w, h); }) &&
        r.List(
            doc, "snakes", level.snakes,
            [&](const json& v, const std::string& w, LevelSnake& s) { return r.Snake(v, w, s); }) &&
        r.List(doc, "obstacles", level.obstacles,
               [&](const json& v, const std::string& w, GridPos& c) { return r.Cell(v, w, c); });
    if (!ok) return fail(r.error);
    return level;
}

}  // namespace Brisklane
