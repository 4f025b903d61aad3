/*
 * Turns the text of a level file into a LevelData record, or into an error naming the first member
 * that does not fit. ParseLevel first tries QuickReader, a single pass over the characters; if
 * that gives up, its partial record is dropped, the text is checked for size and nesting, and
 * ReadDocument reads it again through a JSON document. Only this second path produces error texts.
 * Both paths end in PlayWarnings, which reports doubtful levels without rejecting them. The two
 * readers must agree on member names, ranges and null handling, so a change to one has to be made
 * in the other.
 */
#include "game/LevelData.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/Files.h"

namespace Brisklane {
namespace {

using nlohmann::json;

// Each reader leaves `out` alone when the member is missing and fails on a wrong type.
struct Reader {
    // Empty until a check fails; ReadDocument hands it on as the reason.
    std::string error;

    // Keeps the first failure only and returns false, so a check can report and leave in one
    // statement. `where` is the full path, giving messages such as "snakes[2].segments[0].x" must
    // be an integer, with the path in quotes.
    bool Fail(const std::string& where, const char* expected) {
        if (error.empty()) error = "\"" + where + "\" must be " + expected;
        return false;
    }

    bool Int(const json& obj, const char* key, const std::string& where, int32_t& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number_integer()) return Fail(where + key, "an integer");
        const auto v = it->get<int64_t>();
        // Large unsigned values need their own test because they wrap when read as int64_t:
        // 18446744073709551615 becomes -1, which the signed range test below would accept.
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
        // Starts from the present value, so a missing member has its default range-checked too;
        // defaults must therefore lie within low and high. The copy keeps `out` unchanged when the
        // check fails.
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
        // Written as a negated "inside" test so that a NaN, for which both comparisons are false,
        // would be refused as well.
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
        // A null string counts as missing. The other readers here treat null as a wrong type.
        if (it == obj.end() || it->is_null()) return true;
        if (!it->is_string()) return Fail(where + key, "a string");
        out = it->get<std::string>();
        return true;
    }

    // A cell without "x" or "y" is accepted and keeps the coordinate it came with. Being outside
    // the grid is no error here, only a warning later; this limit just bounds the numbers.
    bool Cell(const json& value, const std::string& where, GridPos& out) {
        if (!value.is_object()) return Fail(where, "an object with \"x\" and \"y\"");
        constexpr int32_t LIMIT = MAX_CELL_COORDINATE;
        return IntIn(value, "x", where + ".", -LIMIT, LIMIT, out.x) &&
               IntIn(value, "y", where + ".", -LIMIT, LIMIT, out.y);
    }

    // Reads an array item by item and stops at the first bad one, which leaves `out` partly
    // filled; ReadDocument then returns no record at all. The path passed to readItem, such as
    // "holes[3]", becomes the start of the error text.
    template <class T, class F>
    bool List(const json& obj, const char* key, std::vector<T>& out, F readItem) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_array()) return Fail(key, "an array");
        out.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            // A fresh item each time, so members missing from one entry take their defaults and
            // not the values of the entry before.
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
        // Segments are appended in file order. No clearing is needed, since List hands over a
        // newly made snake.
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
    // With a 5 x 7 grid, x runs from 0 to 4 and y from 0 to 6, so a hole at (5, 0) is outside. Two
    // such cells give one line: "2 cells lie outside the 5 x 7 grid, the first holes[1].position
    // (5, 0)". "First" follows the order of the loops below: holes, snakes, then obstacles.
    size_t outside = 0;
    std::string first;
    auto check = [&](const GridPos& p, const std::string& where) {
        if (p.x >= 0 && p.y >= 0 && p.x < level.cols && p.y < level.rows) return;
        // The count goes up for every cell outside, but the text is built only when it was still
        // zero.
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

// These levels are still returned to the caller; the warnings only describe them.
std::vector<std::string> PlayWarnings(const LevelData& level) {
    std::vector<std::string> warnings;
    if (level.cols == 0 || level.rows == 0) warnings.push_back("the grid has no cells");
    if (level.timeLimit <= 0.0f) {
        warnings.push_back("\"timeLimit\" is 0 or less: the level is lost in its first frame");
    }
    WarnCellsOutside(level, warnings);
    return warnings;
}

// A quick reader for level files as they are written: plain JSON with the known members of the
// right types. It reads straight into the record without building a document. Whatever it is
// not sure of (escapes, non-ASCII text, numbers out of the plain integer range, a member given
// twice, a wrong type, a syntax error) makes it give up, and the full reader above decides:
// so every file yields exactly the record, or the error, that the full reader gives.
class QuickReader {
public:
    // Keeps pointers into the text without copying it, so the text must outlive the reader. The
    // end is tracked by pointer, not by a terminating zero.
    explicit QuickReader(std::string_view text)
        : p_(text.data()), end_(text.data() + text.size()) {}

    // On false the record may already be partly filled, so the caller must throw it away. Reaching
    // the end after the closing brace is part of success: text following the object is left to the
    // full reader.
    bool Read(LevelData& level) {
        if (static_cast<size_t>(end_ - p_) > MAX_LEVEL_FILE_BYTES) return false;
        if (!Object([&](std::string_view key) { return TopMember(key, level); })) return false;
        SkipSpace();
        return p_ == end_;
    }

private:
    // The numbers given to Once are bit positions in seen_ and must differ from one another. Once
    // comes before the value is read, so a repeated member stops the reader before it can alter
    // the record. Unknown members are skipped, but their syntax is still checked.
    bool TopMember(std::string_view key, LevelData& level) {
        if (key == "cols") return Once(0) && IntIn(0, MAX_GRID_SIDE, level.cols);
        if (key == "rows") return Once(1) && IntIn(0, MAX_GRID_SIDE, level.rows);
        if (key == "timeLimit") return Once(2) && Seconds(level.timeLimit);
        if (key == "holes")
            return Once(3) && Array(level.holes, [&](LevelHole& h) { return Hole(h); });
        if (key == "snakes")
            return Once(4) && Array(level.snakes, [&](LevelSnake& s) { return Snake(s); });
        if (key == "obstacles")
            return Once(5) && Array(level.obstacles, [&](GridPos& c) { return Cell(c); });
        return SkipValue();
    }

    // True the first time a top-level member is seen; a second one is left to the full reader.
    bool Once(int member) {
        // For "rows", member 1, the mask is 2: the first sighting sets that bit and a second finds
        // it set.
        const unsigned bit = 1u << member;
        if (seen_ & bit) return false;
        seen_ |= bit;
        return true;
    }

    bool Hole(LevelHole& hole) {
        // These flags are local because each hole is an object of its own, while seen_ covers only
        // the top level.
        bool key = false, position = false;
        return Object([&](std::string_view name) {
            if (name == "colorKey") return Flag(key) && OptionalString(hole.colorKey);
            if (name == "position") return Flag(position) && Cell(hole.position);
            return SkipValue();
        });
    }

    bool Snake(LevelSnake& snake) {
        bool key = false, byTail = false, segments = false;
        return Object([&](std::string_view name) {
            if (name == "colorKey") return Flag(key) && OptionalString(snake.colorKey);
            if (name == "canMoveByTail") return Flag(byTail) && Bool(snake.canMoveByTail);
            if (name == "segments") {
                return Flag(segments) && Array(snake.segments, [&](GridPos& c) { return Cell(c); });
            }
            return SkipValue();
        });
    }

    bool Cell(GridPos& cell) {
        bool x = false, y = false;
        return Object([&](std::string_view name) {
            if (name == "x")
                return Flag(x) && IntIn(-MAX_CELL_COORDINATE, MAX_CELL_COORDINATE, cell.x);
            if (name == "y")
                return Flag(y) && IntIn(-MAX_CELL_COORDINATE, MAX_CELL_COORDINATE, cell.y);
            return SkipValue();
        });
    }

    // The nested counterpart of Once. Without it, a "position" given as {"x":1} and again as
    // {"y":2} would merge into (1, 2), whereas the JSON document keeps only the last of two equal
    // keys.
    static bool Flag(bool& seen) {
        if (seen) return false;
        seen = true;
        return true;
    }

    // Calls onMember with the position at the start of the member's value, white space already
    // skipped; it must consume exactly that value. The key is a view into the text.
    template <class OnMember>
    bool Object(OnMember onMember) {
        if (!Open('{')) return false;
        SkipSpace();
        // An empty object is settled here because the loop insists on a key. For the same reason a
        // trailing comma fails: after it, String finds a brace where it needs a quote.
        if (Peek('}')) return Close('}');
        do {
            std::string_view key;
            if (!String(key) || !Take(':')) return false;
            SkipSpace();
            if (!onMember(key)) return false;
        } while (Take(','));
        return Close('}');
    }

    // Items are read in place in the new last element, so a failed one stays in the vector; that
    // is harmless only because the whole record is then dropped.
    template <class T, class ReadItem>
    bool Array(std::vector<T>& out, ReadItem readItem) {
        out.clear();
        if (!Open('[')) return false;
        SkipSpace();
        if (Peek(']')) return Close(']');
        do {
            SkipSpace();
            if (!readItem(out.emplace_back())) return false;
        } while (Take(','));
        return Close(']');
    }

    // A string of printable ASCII without escapes, as the file has it.
    bool String(std::string_view& out) {
        if (!Take('"')) return false;
        const char* start = p_;
        // Backslashes are refused, so the first quote met is surely the closing one and the view
        // needs no decoding.
        while (p_ < end_ && *p_ != '"') {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20 || c >= 0x80 || c == '\\') return false;
            ++p_;
        }
        // The text ended before a closing quote.
        if (p_ == end_) return false;
        out = std::string_view(start, static_cast<size_t>(p_ - start));
        ++p_;
        return true;
    }

    bool OptionalString(std::string& out) {
        // As in the full reader, null leaves the string at its default.
        if (Literal("null")) return true;
        std::string_view text;
        if (!String(text)) return false;
        out.assign(text);
        return true;
    }

    bool Bool(bool& out) {
        if (Literal("true")) {
            out = true;
            return true;
        }
        if (!Literal("false")) return false;
        out = false;
        return true;
    }

    // A plain integer of at most nine digits: well inside 32 bits.
    bool Int(int32_t& out) {
        const char* start = p_;
        if (!Integer()) return false;
        // Numbers such as 12.0 or 1e2 are not integers to the full reader, so they are left to it
        // for the error.
        if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
        // The sign is not counted: "-1234" is five characters but four digits. Nine digits reach
        // at most 999,999,999, while ten could exceed 2,147,483,647.
        const size_t digits = static_cast<size_t>(p_ - start) - (*start == '-' ? 1 : 0);
        if (digits > 9) return false;
        return std::from_chars(start, p_, out).ptr == p_;
    }

    bool IntIn(int32_t low, int32_t high, int32_t& out) {
        // Can start from zero, unlike the full reader's version, because it runs only when the
        // member is present. `out` changes only after the range test.
        int32_t value = 0;
        if (!Int(value) || value < low || value > high) return false;
        out = value;
        return true;
    }

    // A number of seconds within the limit, through a double as the full reader reads it.
    bool Seconds(float& out) {
        double value = 0.0;
        if (!Number(value) || !(value >= -MAX_TIME_LIMIT && value <= MAX_TIME_LIMIT)) return false;
        out = static_cast<float>(value);
        return true;
    }

    // Any JSON number as a double, as the full reader gets it.
    bool Number(double& out) {
        const char* start = p_;
        if (!Integer()) return false;
        // Set by a decimal point or an exponent. Either makes the number floating point in the
        // JSON document too, so "1e3" goes through strtod although its value is whole.
        bool fraction = false;
        if (p_ < end_ && *p_ == '.') {
            fraction = true;
            ++p_;
            // JSON wants a digit after the point, so "1." is refused; the exponent has the same
            // rule.
            if (!Digits()) return false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            fraction = true;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!Digits()) return false;
        }
        if (!fraction) {
            int64_t whole = 0;
            const size_t digits = static_cast<size_t>(p_ - start) - (*start == '-' ? 1 : 0);
            // Eighteen digits always fit int64_t, whose maximum has nineteen. Longer integers go
            // to the full reader.
            if (digits > 18 || std::from_chars(start, p_, whole).ptr != p_) return false;
            out = static_cast<double>(whole);
            return true;
        }
        // strtod rather than from_chars: the browser build's C++ library parses no floating
        // point with from_chars. Numbers are written with a point, as in the "C" locale.
        const std::string text(start, p_);
        char* stop = nullptr;
        // strtod sets errno on a range error but does not reset it on success, so an old value
        // would look like a failure.
        errno = 0;
        out = std::strtod(text.c_str(), &stop);
        // A value such as 1e999 sets ERANGE. The second test requires the whole text to be used,
        // which also catches a locale with another decimal sign, where strtod would stop at the
        // point.
        return errno != ERANGE && stop == text.c_str() + text.size();
    }

    // "-"? then "0" or a digit 1-9 and more digits, as JSON writes an integer part.
    bool Integer() {
        if (p_ < end_ && *p_ == '-') ++p_;
        if (p_ < end_ && *p_ == '0') {
            ++p_;
            // Refuses a leading zero: "007" fails, while "0" passes and "0.5" stops at the point
            // for Number to continue.
            return !(p_ < end_ && IsDigit(*p_));
        }
        return Digits();
    }

    bool Digits() {
        const char* start = p_;
        while (p_ < end_ && IsDigit(*p_))
            ++p_;
        // At least one digit is required, which also rejects a lone "-".
        return p_ > start;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Checks the value's syntax without keeping it, so that a broken unknown member cannot slip
    // through as a good file. The recursion is bounded because Open refuses to go deeper than
    // MAX_LEVEL_NESTING.
    bool SkipValue() {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return Object([&](std::string_view) { return SkipValue(); });
            case '[': {
                if (!Open('[')) return false;
                SkipSpace();
                if (Peek(']')) return Close(']');
                do {
                    SkipSpace();
                    if (!SkipValue()) return false;
                } while (Take(','));
                return Take(']');
            }
            case '"': {
                std::string_view ignored;
                return String(ignored);
            }
            case 't':
                return Literal("true");
            case 'f':
                return Literal("false");
            case 'n':
                return Literal("null");
            default: {
                double ignored = 0.0;
                return Number(ignored);
            }
        }
    }

    // Skips no white space, so the caller must stand on the value's first character. A longer word
    // such as "nullable" matches at first but fails afterwards, when a comma or closing bracket is
    // expected.
    bool Literal(const char* word) {
        const size_t n = std::strlen(word);
        // The length is compared first so that memcmp never reads beyond the end of the text.
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    void SkipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // Skips white space, then takes `c` if it comes next.
    bool Take(char c) {
        SkipSpace();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    // Looks without consuming or skipping, hence the SkipSpace before its uses.
    bool Peek(char c) const { return p_ < end_ && *p_ == c; }

    // An object or array opens one level deeper; deeper than a level file may nest, the full
    // reader's check decides.
    bool Open(char c) {
        if (!Take(c) || depth_ == MAX_LEVEL_NESTING) return false;
        ++depth_;
        return true;
    }

    bool Close(char c) {
        if (!Take(c)) return false;
        --depth_;
        return true;
    }

    // The next unread character; end_ is one past the last.
    const char* p_;
    const char* end_;
    unsigned seen_ = 0;
    int depth_ = 0;
};

}  // namespace

namespace {

// The record through the JSON document reader, or none with the reason in *error.
std::optional<LevelData> ReadDocument(const std::string& text, std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<LevelData> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    LevelData level;
    Reader r;
    try {
        // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
        // The catch below is for exceptions from the reads that follow.
        const json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded()) return fail("not valid JSON");
        if (!doc.is_object()) return fail("the top level must be a JSON object");
        // The chain stops at the first failure, so with several bad members the error names the
        // earliest in this order, not in the file: a bad "cols" is reported before a bad "snakes",
        // wherever they stand.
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
        // A reason recorded by the reader is preferred, as it names the member.
        return fail(r.error.empty() ? std::string("cannot be read: ") + e.what() : r.error);
    }
    return level;
}

// Reads the record (quickly when `quick` and the text allows, else after the size and nesting
// check) and adds its play warnings.
std::optional<LevelData> Parse(const std::string& text, std::string* error,
                               std::vector<std::string>* warnings, bool quick) {
    std::optional<LevelData> level;
    // A failed quick read writes no error, because the text may still be valid; ReadDocument
    // decides that and supplies the reason.
    if (quick) {
        // The quick reader keeps to the same size and nesting limits itself.
        level.emplace();
        // Empties the optional again, which both drops the half-read record and sends the text on
        // to the full path.
        if (!QuickReader(text).Read(*level)) level.reset();
    }
    if (!level) {
        // Must come before ReadDocument, so that text over the limits is never handed to the JSON
        // parser.
        const std::string tooBig =
            Engine::JsonLimitProblem(text, {MAX_LEVEL_FILE_BYTES, MAX_LEVEL_NESTING});
        if (!tooBig.empty()) {
            if (error) *error = "the file " + tooBig;
            return std::nullopt;
        }
        level = ReadDocument(text, error);
    }
    // Replaces the caller's list on success, with an empty one if nothing is doubtful. On failure
    // the list stays as it was, just as *error is left alone on success.
    if (level && warnings) *warnings = PlayWarnings(*level);
    return level;
}

}  // namespace

// Either pointer may be null when the caller does not want that output.
std::optional<LevelData> ParseLevel(const std::string& text, std::string* error,
                                    std::vector<std::string>* warnings) {
    return Parse(text, error, warnings, true);
}

// Takes the same arguments as ParseLevel but always goes through the JSON document, even for text
// the quick reader would accept.
std::optional<LevelData> ParseLevelFully(const std::string& text, std::string* error,
                                         std::vector<std::string>* warnings) {
    return Parse(text, error, warnings, false);
}

}  // namespace Brisklane
