// Level files read into level records: defaults for missing members, no record for text that
// is not JSON or members of the wrong JSON type, and the colour palette.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/LevelData.h"
#include "game/TangleColors.h"

namespace {

using Brisklane::GridPos;
using Brisklane::LevelData;
using Brisklane::ParseLevel;
using Brisklane::TangleColors;

// The values checked here are the defaults that later cases lean on: a 7 x 10 grid, 120 seconds
// and three empty lists. MissingMemberTest, for example, expects 7 columns again when only "rows"
// is given.
TEST(ParseLevelTest, AnEmptyObjectGivesTheDefaultLevel) {
    std::string error;
    const auto level = ParseLevel("{}", &error);
    // This has to be an ASSERT. The lines below dereference the optional, which is undefined when
    // it is empty, so the test must stop here. The streamed error is printed only on failure.
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->cols, 7);
    EXPECT_EQ(level->rows, 10);
    EXPECT_FLOAT_EQ(level->timeLimit, 120.0f);
    EXPECT_TRUE(level->holes.empty());
    EXPECT_TRUE(level->snakes.empty());
    EXPECT_TRUE(level->obstacles.empty());
}

// The members stand in an unusual order, with the lists first and the sizes last, and the second
// obstacle gives "y" before "x". This shows that members are found by name wherever they stand,
// while the elements inside each list keep the order of the file.
TEST(ParseLevelTest, ReadsEveryMemberInFileOrder) {
    const auto level = ParseLevel(R"({
      "obstacles": [{"x": 0, "y": 0}, {"y": 4, "x": 3}],
      "snakes": [
        {"colorKey": "red", "canMoveByTail": false,
         "segments": [{"x": 1, "y": 2}, {"x": 1, "y": 3}]},
        {"colorKey": "Purple", "segments": [{"x": 5, "y": 5}]}],
      "holes": [{"colorKey": "red", "position": {"x": 6, "y": 0}},
                {"colorKey": "Purple", "position": {"x": 2, "y": 9}}],
      "timeLimit": 45.5, "rows": 12, "cols": 8})",
                                  nullptr);
    // No error string is passed to this call, so a null pointer has to be accepted for it, and a
    // failure here has no reason to print.
    ASSERT_TRUE(level);
    EXPECT_EQ(level->cols, 8);
    EXPECT_EQ(level->rows, 12);
    EXPECT_FLOAT_EQ(level->timeLimit, 45.5f);
    // The second obstacle is written as y 4, x 3 and must come out as (3, 4). A reader that took
    // the numbers by position would give (4, 3).
    EXPECT_EQ(level->obstacles, (std::vector<GridPos>{{0, 0}, {3, 4}}));
    ASSERT_EQ(level->snakes.size(), 2u);
    EXPECT_EQ(level->snakes[0].colorKey, "red");
    EXPECT_FALSE(level->snakes[0].canMoveByTail);
    EXPECT_EQ(level->snakes[0].segments, (std::vector<GridPos>{{1, 2}, {1, 3}}));
    EXPECT_EQ(level->snakes[1].colorKey, "Purple") << "unknown keys are kept as written";
    EXPECT_TRUE(level->snakes[1].canMoveByTail) << "a snake without the flag moves by its tail";
    ASSERT_EQ(level->holes.size(), 2u);
    EXPECT_EQ(level->holes[1].colorKey, "Purple");
    EXPECT_EQ(level->holes[1].position, GridPos(2, 9));
}

// Members that a file may leave out; each keeps its default, the rest of the file is read.
struct MissingCase {
    // This also becomes the last part of the test's name, through the lambda at the end of the
    // suite. GoogleTest wants such names unique within a suite and made of letters, digits and
    // underscores.
    const char* name;
    const char* text;
    // Called only after the test has asserted that a record exists, so a check can use the record
    // without testing for one.
    std::function<void(const LevelData&)> check;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the type. Without it, a failing case would be printed as the raw bytes of the
// struct.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingMemberTest : public ::testing::TestWithParam<MissingCase> {};

// One body serves all the cases: the text must load, and then the case's own check looks at the
// members it cares about. A failed load ends the test before the optional is dereferenced.
TEST_P(MissingMemberTest, KeepsTheDefault) {
    std::string error;
    const auto level = ParseLevel(GetParam().text, &error);
    ASSERT_TRUE(level) << error;
    GetParam().check(*level);
}

// The closing lambda names each test after its case, giving for instance
// Members/MissingMemberTest.KeepsTheDefault/Cols instead of a bare index. A new case needs only a
// line here with a name not yet used.
INSTANTIATE_TEST_SUITE_P(
    Members, MissingMemberTest,
    ::testing::Values(
        MissingCase{"Cols", R"({"rows": 3})",
                    [](const LevelData& l) {
                        EXPECT_EQ(l.cols, 7);
                        EXPECT_EQ(l.rows, 3);
                    }},
        MissingCase{"SnakeSegments", R"({"snakes": [{"colorKey": "red"}]})",
                    [](const LevelData& l) {
                        // A fatal assertion inside a lambda leaves only the lambda, which is
                        // enough here: it keeps the next lines from indexing an empty vector. The
                        // one-line cases use at(0) instead, which throws on an empty vector and so
                        // fails the test.
                        ASSERT_EQ(l.snakes.size(), 1u);
                        EXPECT_TRUE(l.snakes[0].segments.empty());
                        EXPECT_TRUE(l.snakes[0].canMoveByTail);
                    }},
        MissingCase{"SnakeColour", R"({"snakes": [{"segments": [{"x": 1, "y": 1}]}]})",
                    [](const LevelData& l) { EXPECT_EQ(l.snakes.at(0).colorKey, ""); }},
        MissingCase{"NullColour", R"({"holes": [{"colorKey": null}]})",
                    [](const LevelData& l) { EXPECT_EQ(l.holes.at(0).colorKey, ""); }},
        MissingCase{"HolePosition", R"({"holes": [{"colorKey": "red"}]})",
                    [](const LevelData& l) { EXPECT_EQ(l.holes.at(0).position, GridPos(0, 0)); }},
        MissingCase{"CellY", R"({"obstacles": [{"x": 4}]})",
                    [](const LevelData& l) { EXPECT_EQ(l.obstacles.at(0), GridPos(4, 0)); }},
        MissingCase{"IntegerTime", R"({"timeLimit": 90})",
                    [](const LevelData& l) { EXPECT_FLOAT_EQ(l.timeLimit, 90.0f); }},
        // Within the limits, sizes and cells that make no sense are read as written.
        MissingCase{"EmptyGridAndCellsOutside", R"({"cols": 0, "rows": 0, "timeLimit": -5,
                                         "obstacles": [{"x": -1, "y": 99}]})",
                    [](const LevelData& l) {
                        // Zero columns must stay 0 and not fall back to the default of 7, so a
                        // reader cannot use 0 to mean "not given". The same goes for the negative
                        // time and for the cell (-1, 99), which lies outside any grid.
                        EXPECT_EQ(l.cols, 0);
                        EXPECT_EQ(l.rows, 0);
                        EXPECT_FLOAT_EQ(l.timeLimit, -5.0f);
                        EXPECT_EQ(l.obstacles.at(0), GridPos(-1, 99));
                    }},
        MissingCase{"UnknownMembers", R"({"author": "me", "cols": 5})",
                    [](const LevelData& l) { EXPECT_EQ(l.cols, 5); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is a plain C string and so ends at its first NUL. A case that needs a NUL inside the
// text has to use a type with a length, as SameReadingCase does.
struct BadCase {
    const char* name;
    const char* text;
    const char* reason;  // the whole reason given for skipping the file
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadLevelTest : public ::testing::TestWithParam<BadCase> {};

// The error is compared as a whole, so its wording and its path notation are part of what is
// tested. A path counts from 0: the second cell of the first snake is snakes[0].segments[1].
// Changing a message in the reader means changing it here too.
TEST_P(BadLevelTest, YieldsNoRecordAndSaysWhy) {
    std::string error;
    EXPECT_FALSE(ParseLevel(GetParam().text, &error));
    EXPECT_EQ(error, GetParam().reason);
}

// The numbers show which check answers first. 3000000000 does not fit 32 bits and gets the 32-bit
// message, while 201 fits and gets the range message, 0 to 200 for the grid. A cell x of
// 2147483647 still fits 32 bits, so the cell range of -10000 to 10000 refuses it. The time 1e39 is
// larger than any finite float and -3.4e38 is just inside a float, yet both get the same message
// about 86400 seconds.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLevelTest,
    ::testing::Values(
        BadCase{"Empty", "", "not valid JSON"},
        BadCase{"Truncated", R"({"cols": 7,)", "not valid JSON"},
        BadCase{"TopLevelArray", "[]", "the top level must be a JSON object"},
        BadCase{"ColsAsString", R"({"cols": "7"})", "\"cols\" must be an integer"},
        BadCase{"RowsAsFraction", R"({"rows": 9.5})", "\"rows\" must be an integer"},
        BadCase{"ColsTooLarge", R"({"cols": 3000000000})", "\"cols\" must be a 32-bit integer"},
        BadCase{"RowsTooSmall", R"({"rows": -3000000000})", "\"rows\" must be a 32-bit integer"},
        BadCase{"TimeAsString", R"({"timeLimit": "60"})", "\"timeLimit\" must be a number"},
        BadCase{"HolesAsObject", R"({"holes": {}})", "\"holes\" must be an array"},
        BadCase{"SnakeAsArray", R"({"snakes": [[]]})", "\"snakes[0]\" must be an object"},
        BadCase{"TailFlagAsString", R"({"snakes": [{"canMoveByTail": "yes"}]})",
                "\"snakes[0].canMoveByTail\" must be true or false"},
        BadCase{"ColourAsNumber", R"({"holes": [{"colorKey": 3}]})",
                "\"holes[0].colorKey\" must be a string"},
        BadCase{"CellAsArray", R"({"snakes": [{"segments": [{"x": 0, "y": 0}, [1, 0]]}]})",
                "\"snakes[0].segments[1]\" must be an object with \"x\" and \"y\""},
        BadCase{"CellMemberAsFraction", R"({"obstacles": [{"x": 1, "y": 0.5}]})",
                "\"obstacles[0].y\" must be an integer"},
        BadCase{"PositionAsString", R"({"holes": [{"position": "1,2"}]})",
                "\"holes[0].position\" must be an object with \"x\" and \"y\""},
        BadCase{"ColsNegative", R"({"cols": -3})", "\"cols\" must be from 0 to 200"},
        BadCase{"RowsOverTheLargestGrid", R"({"rows": 201})", "\"rows\" must be from 0 to 200"},
        BadCase{"CellFarOutside", R"({"snakes": [{"segments": [{"x": 2147483647, "y": 0}]}]})",
                "\"snakes[0].segments[0].x\" must be from -10000 to 10000"},
        BadCase{"CellFarOutsideNegative", R"({"holes": [{"position": {"x": 0, "y": -10001}}]})",
                "\"holes[0].position.y\" must be from -10000 to 10000"},
        BadCase{"TimeBeyondAFloat", R"({"timeLimit": 1e39})",
                "\"timeLimit\" must be a number of seconds from -86400 to 86400"},
        BadCase{"TimeNearTheLargestFloat", R"({"timeLimit": -3.4e38})",
                "\"timeLimit\" must be a number of seconds from -86400 to 86400"},
        BadCase{"NestedTooDeep", R"({"x": [[[[[[[[[[[[[[[[0]]]]]]]]]]]]]]]]})",
                "the file nests deeper than 16 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is one byte over the cap. If it were parsed first, the error would be about the JSON or
// its nesting, so the message about size shows that the length is checked before the content.
TEST(ParseLevelTest, RefusesAFileOverTheSizeCapBeforeParsingIt) {
    // Not even valid JSON: the size alone decides.
    const std::string text(Brisklane::MAX_LEVEL_FILE_BYTES + 1, '[');
    std::string error;
    EXPECT_FALSE(ParseLevel(text, &error));
    // The number is written out, so this line also fixes the constant itself: 4 x 1024 x 1024 =
    // 4194304. Raising the cap means changing this text.
    EXPECT_EQ(error, "the file is larger than 4194304 bytes");
    std::string padded = "{\"cols\": 5}";
    // Trailing spaces are allowed after a JSON value, so the 11 characters of the object can be
    // padded to exactly the cap and stay valid. This text must load, which makes the limit
    // inclusive.
    padded.resize(Brisklane::MAX_LEVEL_FILE_BYTES, ' ');
    EXPECT_TRUE(ParseLevel(padded, &error)) << error;
}

struct WarningCase {
    const char* name;
    const char* text;
    // The complete list expected, in order. An empty list means that the level must load without a
    // single warning.
    std::vector<std::string> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelWarningTest : public ::testing::TestWithParam<WarningCase> {};

// Levels the rules cannot play as their author meant still load, with a line per problem.
TEST_P(LevelWarningTest, LoadsTheLevelAndSaysWhatIsOdd) {
    std::string error;
    // The list starts with an old entry to show that ParseLevel replaces its contents and does not
    // append. In the case NothingOdd the list must come back empty, so the old entry has to go
    // even when there is nothing to report.
    std::vector<std::string> warnings{"left over"};
    EXPECT_TRUE(ParseLevel(GetParam().text, &error, &warnings)) << error;
    EXPECT_EQ(warnings, GetParam().warnings);
}

// In the last case the grid is 2 x 2, so x and y run from 0 to 1. The hole at (1, 1) is inside,
// while the segment (0, 2) and the obstacle (-1, 0) are outside, which makes two. They share one
// line, and it names the first one found, here the snake's segment and not the obstacle.
INSTANTIATE_TEST_SUITE_P(
    Files, LevelWarningTest,
    ::testing::Values(
        WarningCase{"NothingOdd", R"({"cols": 3, "rows": 3, "obstacles": [{"x": 2, "y": 2}]})", {}},
        WarningCase{"NoTime",
                    R"({"timeLimit": 0})",
                    {"\"timeLimit\" is 0 or less: the level is lost in its first frame"}},
        WarningCase{"NoCells", R"({"cols": 0})", {"the grid has no cells"}},
        WarningCase{
            "CellsOutside",
            R"({"cols": 2, "rows": 2,
            "holes": [{"position": {"x": 1, "y": 1}}],
            "snakes": [{"segments": [{"x": 0, "y": 0}, {"x": 0, "y": 2}]}],
            "obstacles": [{"x": -1, "y": 0}]})",
            {"2 cells lie outside the 2 x 2 grid, the first snakes[0].segments[1] (0, 2)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The loops pair nine values with five members, giving 45 texts. Apart from not crashing, a text
// may load or be refused.
TEST(ParseLevelTest, NoInputCrashesIt) {
    // Odd but valid JSON of every kind in every member.
    for (const char* value :
         {"null", "true", "{}", "[]", "[null]", "[{}]", "\"\"", "-0", "1e400"}) {
        // Lists and plain numbers are both among the members, so each value meets a member of the
        // wrong kind as well as, for some values, one of the right kind. "[]" suits "holes" but
        // not "cols".
        for (const char* member : {"cols", "timeLimit", "holes", "snakes", "obstacles"}) {
            const std::string text = std::string("{\"") + member + "\": " + value + "}";
            std::string error;
            const auto level = ParseLevel(text, &error);
            // Which of the two happens is left open. What is not allowed is a refusal without a
            // reason.
            EXPECT_TRUE(level || !error.empty()) << text;
        }
    }
}

// ParseLevel reads plain files with a quick reader of its own and leaves the rest to the general
// JSON reader (ParseLevelFully). Whichever reads a text, the record or the error is the same.
struct SameReadingCase {
    const char* name;
    // A std::string and not a C string, because some texts are joined from parts at run time and
    // one has a NUL inside it.
    std::string text;
};

void PrintTo(const SameReadingCase& c, std::ostream* os) {
    *os << c.name;
}

// Everything of a record, field by field, for comparing two readings.
std::string Describe(const std::optional<LevelData>& level, const std::string& error) {
    // A refusal is turned into text as well, so one string comparison covers both outcomes. If one
    // reader loads a text and the other refuses it, the two strings differ and the failure shows
    // the reason given.
    if (!level) return "no record: " + error;
    std::ostringstream out;
    // Nine significant digits are enough to tell any two floats apart. With the default of six,
    // 90.123456789 would print as 90.1235, and a small difference between the two readers would
    // stay hidden.
    out.precision(9);
    // A stream prints negative zero as -0, so the readers must also agree on the sign of a zero
    // time. Comparing the two floats with == would not show that difference.
    out << level->cols << "x" << level->rows << " t=" << level->timeLimit << " holes:";
    for (const auto& h : level->holes)
        out << " [" << h.colorKey << "@" << h.position.x << "," << h.position.y << "]";
    out << " snakes:";
    for (const auto& s : level->snakes) {
        // The flag is printed as a word so that it takes part in the comparison. A field added to
        // the level record has to be printed in this function too, or a difference in it would go
        // unnoticed.
        out << " [" << s.colorKey << (s.canMoveByTail ? " tail" : " head");
        for (const auto& c : s.segments)
            out << " " << c.x << "," << c.y;
        out << "]";
    }
    out << " walls:";
    for (const auto& c : level->obstacles)
        out << " " << c.x << "," << c.y;
    return out.str();
}

class SameReadingTest : public ::testing::TestWithParam<SameReadingCase> {};

// Neither reader is taken as the standard: the test says only that both give the same answer, not
// which answer is right. The expected values are in the tests above. An error string is compared
// only when there is no record.
TEST_P(SameReadingTest, QuickAndFullReadersAgree) {
    // Each reader gets its own strings and lists, so that nothing written by the first call can
    // make the second look right.
    std::string quickError, fullError;
    std::vector<std::string> quickWarnings, fullWarnings;
    const auto quick = ParseLevel(GetParam().text, &quickError, &quickWarnings);
    const auto full = Brisklane::ParseLevelFully(GetParam().text, &fullError, &fullWarnings);
    EXPECT_EQ(Describe(quick, quickError), Describe(full, fullError));
    EXPECT_EQ(quickWarnings, fullWarnings);
}

// Just a member without the braces around the object, so that cases can place it among others.
// "Plain" completes the object, and "Truncated" leaves off the closing brace on purpose.
const char* const SNAKE = R"("snakes": [{"colorKey": "red", "canMoveByTail": false,
    "segments": [{"x": 1, "y": 2}, {"x": 1, "y": 3}]}])";

// Many cases sit on both sides of a limit. The object is itself one level of nesting, so 15 arrays
// inside it make 16 levels and 16 arrays make 17, one more than allowed. 2147483647 is the largest
// 32-bit integer and 2147483648 the first beyond it. The escaped colour is a raw string, so the
// JSON text really contains the escape. The NUL case passes the length 12, which is 11 characters
// plus the NUL; without it the string would end before the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, SameReadingTest,
    ::testing::Values(
        SameReadingCase{"Plain", std::string("{\"cols\": 8, \"rows\": 11, \"timeLimit\": 130, ") +
                                     SNAKE + R"(, "holes": [{"colorKey": "red", "position":
                                     {"x": 0, "y": 0}}], "obstacles": [{"x": 4, "y": 5}]})"},
        SameReadingCase{"TightAndTabbed", "{\"cols\":3,\t\"rows\":\r\n4,\"obstacles\":[]}"},
        SameReadingCase{"FractionalTime", R"({"timeLimit": 90.123456789})"},
        SameReadingCase{"ExponentTime", R"({"timeLimit": 1.5e2})"},
        SameReadingCase{"NegativeZero", R"({"cols": -0, "timeLimit": -0})"},
        SameReadingCase{"HugeTime", R"({"timeLimit": 123456789012345678901234567890})"},
        SameReadingCase{"OverflowingTime", R"({"timeLimit": 1e999})"},
        SameReadingCase{"IntegerAsFraction", R"({"cols": 7.0})"},
        SameReadingCase{"IntegerWithExponent", R"({"rows": 1e1})"},
        SameReadingCase{"TenDigitInteger", R"({"cols": 2147483647, "rows": -2147483648})"},
        SameReadingCase{"GridAtItsLimits", R"({"cols": 200, "rows": 0})"},
        SameReadingCase{"GridBeyondItsLimit", R"({"cols": 201})"},
        SameReadingCase{"NegativeGrid", R"({"rows": -1})"},
        SameReadingCase{"CellsAtAndBeyondTheLimit",
                        R"({"obstacles": [{"x": -10000, "y": 10000}, {"x": 10001}]})"},
        SameReadingCase{"CellsOutsideTheGrid",
                        R"({"cols": 3, "rows": 3, "holes": [{"position": {"x": 5, "y": 1}}],
                            "obstacles": [{"x": -1, "y": 0}]})"},
        SameReadingCase{"TimeAtTheLimit", R"({"timeLimit": -86400})"},
        SameReadingCase{"TimeBeyondTheLimit", R"({"timeLimit": 86400.0001})"},
        SameReadingCase{"ZeroTime", R"({"timeLimit": 0})"},
        SameReadingCase{"NestedToTheLimit",
                        "{\"meta\": " + std::string(15, '[') + std::string(15, ']') + "}"},
        SameReadingCase{"NestedOneTooDeep",
                        "{\"meta\": " + std::string(16, '[') + std::string(16, ']') + "}"},
        SameReadingCase{"NestedTooDeep", R"({"meta": [[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]})"},
        SameReadingCase{"BeyondThirtyTwoBits", R"({"cols": 2147483648})"},
        SameReadingCase{"LeadingZero", R"({"cols": 07})"},
        SameReadingCase{"NullColour", R"({"holes": [{"colorKey": null}]})"},
        SameReadingCase{"EscapedColour", R"({"holes": [{"colorKey": "r\u0065d"}]})"},
        SameReadingCase{"NonAsciiColour", "{\"holes\": [{\"colorKey\": \"gr\xc3\xbcn\"}]}"},
        SameReadingCase{"BrokenUtf8", "{\"holes\": [{\"colorKey\": \"\xc3\"}]}"},
        SameReadingCase{"DuplicateTopMember", R"({"cols": 3, "cols": 5})"},
        SameReadingCase{"DuplicateCellMember", R"({"obstacles": [{"x": 1, "x": 2}]})"},
        SameReadingCase{"UnknownMembersOfEveryKind",
                        R"({"name": "L", "meta": {"a": [1, 2.5, true, null, {"b": "c"}]},
                            "obstacles": [{"x": 1, "y": 2, "note": [[]]}]})"},
        SameReadingCase{"WrongTypeInSnake", R"({"snakes": [{"canMoveByTail": "yes"}]})"},
        SameReadingCase{"NullPosition", R"({"holes": [{"position": null}]})"},
        SameReadingCase{"TrailingComma", R"({"obstacles": [{"x": 1},]})"},
        SameReadingCase{"TrailingText", R"({"cols": 3} x)"},
        SameReadingCase{"TwoDocuments", R"({"cols": 3} {"cols": 4})"},
        SameReadingCase{"ByteOrderMark", "\xef\xbb\xbf{\"cols\": 4}"},
        SameReadingCase{"Comment", "{\"cols\": 4 /* four */}"},
        SameReadingCase{"Truncated", std::string("{\"cols\": 8, ") + SNAKE},
        SameReadingCase{"NulAfterTheObject", std::string("{\"cols\": 4}\0", 12)},
        SameReadingCase{"TopLevelArray", "[]"}, SameReadingCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Made-up texts cannot cover all the habits of real level files, so the files in the assets folder
// are compared as well. A level added there is checked without any change here.
TEST(SameReadingTest, EveryShippedLevelReadsTheSameBothWays) {
    const std::filesystem::path folder =
        std::filesystem::path(TANGLEHOP_SOURCE_DIR) / "assets/Levels";
    int files = 0;
    // Entries are not filtered by name or extension, so anything put in this folder is compared as
    // a level text. If the folder does not exist, the iterator throws and the test fails.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Binary mode keeps the bytes as they are on disk. In text mode some platforms would turn
        // "\r\n" into "\n" before the readers saw it.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        std::string quickError, fullError;
        std::vector<std::string> quickWarnings, fullWarnings;
        // The parse call and the error string are arguments of the same call, and their order of
        // evaluation is not fixed. This works because Describe takes the error by reference, so it
        // reads the string after ParseLevel has filled it. With a parameter taken by value, the
        // copy could be made too early.
        EXPECT_EQ(Describe(ParseLevel(text, &quickError, &quickWarnings), quickError),
                  Describe(Brisklane::ParseLevelFully(text, &fullError, &fullWarnings), fullError))
            << entry.path();
        EXPECT_EQ(quickWarnings, fullWarnings) << entry.path();
        ++files;
    }
    // Without this line an empty folder would let the test pass with nothing compared.
    EXPECT_GT(files, 0);
}

TEST(TangleColorsTest, KnownKeysGiveThePaletteAndOthersGrey) {
    const Engine::Color orange = TangleColors::GetColor("orange");
    EXPECT_FLOAT_EQ(orange.x, 1.0f);
    EXPECT_FLOAT_EQ(orange.y, 165.0f / 255.0f);
    EXPECT_FLOAT_EQ(orange.z, 2.0f / 255.0f);
    EXPECT_FLOAT_EQ(orange.w, 1.0f);
    const Engine::Color darkblue = TangleColors::GetColor("darkblue");
    EXPECT_FLOAT_EQ(darkblue.x, 30.0f / 255.0f);
    // Keys must match exactly. "Red" and "ORANGE" differ in case and " red" has a leading space,
    // so they get the same opaque grey as a key that is not in the palette at all.
    for (const char* other : {"purple", "Red", "ORANGE", "", " red"}) {
        EXPECT_EQ(TangleColors::GetColor(other), Engine::Color(0.5f, 0.5f, 0.5f, 1.0f)) << other;
    }
}

TEST(TangleColorsTest, AllKeysIsAFreshCopyInPaletteOrder) {
    auto keys = TangleColors::AllKeys();
    const std::vector<std::string> expected{"orange", "pink",   "darkblue", "blue",
                                            "red",    "yellow", "green"};
    EXPECT_EQ(keys, expected);
    // Clearing the returned list must not touch the palette. If AllKeys handed out a reference to
    // shared data, the second call would come back empty.
    keys.clear();
    EXPECT_EQ(TangleColors::AllKeys(), expected);
    // All and AllKeys have to agree in length and order. Counting from 0, "red" is entry 4 in
    // both.
    ASSERT_EQ(TangleColors::All().size(), expected.size());
    EXPECT_EQ(TangleColors::All()[4].first, "red");
}

}  // namespace
