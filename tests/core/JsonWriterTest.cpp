// The writer's text is the one a nlohmann::json document of the same values dumps, with bytes
// that are not UTF-8 replaced: member order, names written twice, numbers, strings, nesting.
#include "engine/core/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using Engine::JsonWriter;
using nlohmann::json;

// Gives the text the writer is measured against: compact, with non-ASCII characters left as they
// are instead of escaped. The replace handler is needed because the default one throws on bytes
// that are not UTF-8.
std::string Dump(const json& document) {
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The names are written unsorted, while the json object keeps its members sorted by name, so equal
// texts mean that the writer sorts by the same byte order.
TEST(JsonWriterTest, MembersComeOutInTheOrderOfTheirNamesAtEveryLevel) {
    JsonWriter out;
    json document;
    // Underscores and capitals before small letters, a prefix before what extends it, bytes
    // above 0x7F last; an object inside an array inside an object.
    for (const char* name : {"b", "ab", "a", "_x", "B", "a\xC3\xA9", "", "abc"}) {
        // The value is the length of the name in bytes, from 0 for the empty name to 3 for "abc",
        // so many mix-ups of names and values while sorting would show in the text.
        document[name] = std::string(name).size();
    }
    document["list"] = json::array({json{{"z", 1}, {"y", json::array({2, 3})}}, json::object()});
    out.Object([&] {
        for (const char* name : {"b", "ab", "a", "_x", "B", "a\xC3\xA9", "", "abc"})
            out.Member(name, std::string(name).size());
        out.Array("list", [&] {
            // "z" is written before "y", so this inner object needs sorting of its own, while the
            // array elements 2 and 3 must keep the order they were written in.
            out.Object([&] {
                out.Member("z", 1);
                out.Array("y", [&] {
                    out.Value(2);
                    out.Value(3);
                });
            });
            out.Object([] {});
        });
    });
    EXPECT_EQ(out.text(), Dump(document));
}

// The later value takes the place of the earlier one even when its kind changes: "holes" goes from
// the number 1 to an object. "a" is written three times, twice in a row, and still comes out once.
TEST(JsonWriterTest, ANameWrittenTwiceKeepsTheValueWrittenLast) {
    JsonWriter out;
    out.Object([&] {
        out.Member("holes", 1);
        out.Member("a", "first");
        out.Object("holes", [&] { out.Member("blue", true); });
        out.Member("a", "second");
        out.Member("a", "third");
    });
    EXPECT_EQ(out.text(), R"({"a":"third","holes":{"blue":true}})");
}

// The cases sit where formatters tend to differ: -0.0 keeps its sign, NaN and infinity have no
// JSON form and become null, and the extreme 64-bit integers would lose digits if they went
// through a double. An empty optional is null and a filled one is written as its value.
TEST(JsonWriterTest, ScalarsAreFormattedAsTheDocumentFormatsThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    JsonWriter out;
    out.Array([&] {
        out.Value(0.1f);
        out.Value(12.0f);
        out.Value(-0.0);
        out.Value(1e-7);
        out.Value(1e300);
        out.Value(nan);
        out.Value(infinity);
        out.Value(std::numeric_limits<int64_t>::min());
        out.Value(std::numeric_limits<uint64_t>::max());
        out.Value(-3);
        out.Value(size_t{7});
        out.Value(true);
        out.Value(nullptr);
        out.Value(std::optional<int>());
        out.Value(std::optional<float>(2.5f));
        out.Value("");
        out.Value("quote \" slash \\ line\n tab\t control \x01 del \x7F");
        out.Value("caf\xC3\xA9 \xF0\x9F\x90\x8D");
        // The length is given because a plain literal would end at the NUL and leave just "a".
        out.Value(std::string("a\0b", 3));
    });
    const json document = {0.1f,
                           12.0f,
                           -0.0,
                           1e-7,
                           1e300,
                           nan,
                           infinity,
                           std::numeric_limits<int64_t>::min(),
                           std::numeric_limits<uint64_t>::max(),
                           -3,
                           size_t{7},
                           true,
                           nullptr,
                           nullptr,
                           2.5f,
                           "",
                           "quote \" slash \\ line\n tab\t control \x01 del \x7F",
                           "caf\xC3\xA9 \xF0\x9F\x90\x8D",
                           std::string("a\0b", 3)};
    EXPECT_EQ(out.text(), Dump(document));
}

// Three kinds of damage: single bytes that open a sequence which never continues, a continuation
// byte with nothing before it, and a three-byte character that lacks its last byte. Names are
// repaired as well as values, and the number of replacements has to match what Dump gives.
TEST(JsonWriterTest, BytesThatAreNotUtf8BecomeTheReplacementCharacterInNamesAndValues) {
    JsonWriter out;
    out.Object([&] {
        out.Member("Level_\xE9t\xE9", "a\x80z");
        out.Member("cut", "a\xE2\x82");
    });
    json document;
    document["Level_\xE9t\xE9"] = "a\x80z";
    document["cut"] = "a\xE2\x82";
    EXPECT_EQ(out.text(), Dump(document));
    // Equal texts show that both sides agree; this shows that what they agree on can be parsed.
    EXPECT_TRUE(json::accept(out.text())) << "valid UTF-8";
}

TEST(JsonWriterTest, ClearStartsAFreshTextAndDocumentsReadBackWhatWasWritten) {
    JsonWriter out;
    out.Object([&] {
        out.Member("b", 1);
        out.Array("a", [] {});
    });
    // Clear has to forget the noted members along with the text, or "a" and "b" would turn up in
    // the next object.
    out.Clear();
    out.Object([&] { out.Member("c", 2); });
    EXPECT_EQ(out.text(), R"({"c":2})");
    // JsonDocument opens the outer object itself, so the callback writes members straight away,
    // without a call to Object.
    const json document = Engine::JsonDocument([](JsonWriter& w) {
        w.Member("z", 1.5f);
        w.Member("a", std::optional<std::string>("x"));
    });
    EXPECT_EQ(document, (json{{"a", "x"}, {"z", 1.5f}}));
}

}  // namespace
