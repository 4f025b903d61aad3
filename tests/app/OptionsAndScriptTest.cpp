// Command-line options and headless scripts: what they accept and the one-line errors for
// everything they do not.
#include <gtest/gtest.h>

#include <ostream>

#include "apps/tanglehop/AppOptions.h"
#include "apps/tanglehop/Script.h"

namespace {

using TangleHop::AppOptions;
using TangleHop::ParseAppOptions;
using TangleHop::ParseScript;
using TangleHop::ScriptEvent;

// `--headless` stands alone, while each other option takes the argument after it as its value.
// `--frames 0` is the lowest count accepted, and `--window 600x800` is split at the x into width
// and height.
TEST(AppOptionsTest, ReadsEveryOption) {
    std::string error;
    const auto o = ParseAppOptions(
        {"--headless", "--data", "d", "--prefs", "p.json", "--script", "s.json", "--frames", "0",
         "--dt", "0.02", "--seed", "42", "--trace", "t.jsonl", "--window", "600x800"},
        &error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->prefsFile, "p.json");
    EXPECT_EQ(o->scriptFile, "s.json");
    EXPECT_EQ(o->frames, 0);
    // The comparison is approximate because 0.02 has no exact binary form, and the macro needs the
    // plain float, hence `value()`. The optional frame count and seed can be compared with a
    // number directly, which also fails if they are empty.
    EXPECT_FLOAT_EQ(o->dt.value(), 0.02f);
    EXPECT_EQ(o->seed, 42ul);
    EXPECT_EQ(o->traceFile, "t.jsonl");
    EXPECT_EQ(o->windowWidth, 600);
    EXPECT_EQ(o->windowHeight, 800);
}

// An option that was not given stays empty instead of taking a default. That keeps it apart from a
// given 0, such as `--frames 0`, and tells the caller to use the script's value. The null error
// pointer shows that a caller may do without the message.
TEST(AppOptionsTest, LeavesWhatIsNotGivenToTheScript) {
    const auto o = ParseAppOptions({"--headless"}, nullptr);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->frames);
    EXPECT_FALSE(o->dt);
    EXPECT_FALSE(o->seed);
    EXPECT_TRUE(o->prefsFile.empty());
}

// One rejected command line. `name` becomes the end of the test's name, so it must be unique
// within the table and use only letters and digits. `error` is the complete message, not a
// fragment of it.
struct BadOptions {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadOptions. Without it, a failing case would be printed as raw bytes instead of by its name.
void PrintTo(const BadOptions& c, std::ostream* os) {
    *os << c.name;
}

// Needs a suite name of its own: GoogleTest does not let tests with different fixture classes
// share one, and AppOptionsTest uses plain TEST.
class BadOptionsTest : public ::testing::TestWithParam<BadOptions> {};

// Compares the whole text, so rewording a message in the parser means changing the table below as
// well.
TEST_P(BadOptionsTest, AreRejectedNamingTheOption) {
    std::string error;
    EXPECT_FALSE(ParseAppOptions(GetParam().args, &error));
    EXPECT_EQ(error, GetParam().error);
}

// A value that is missing and one that is empty get the same message, as `--data` and `--prefs`
// show. For `--frames`, a word, a negative number and no value at all also share one. The time
// step must lie above 0 and at most 10, so 0 and 11 fail on either side, and `0.1s` fails because
// the whole text has to be a number. A window needs both sizes, neither of them 0. The lambda at
// the end turns each case's name into the last part of its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptionsTest,
    ::testing::Values(
        BadOptions{"Unknown", {"--headless", "--fast"}, "unknown option --fast"},
        BadOptions{"Positional", {"level.json"}, "unknown option level.json"},
        BadOptions{"DataWithoutValue", {"--data"}, "option --data needs a value"},
        BadOptions{"EmptyPrefs", {"--prefs", ""}, "option --prefs needs a value"},
        BadOptions{"FramesNotANumber",
                   {"--frames", "ten"},
                   "option --frames needs a whole number of frames, 0 or more"},
        BadOptions{"FramesNegative",
                   {"--frames", "-1"},
                   "option --frames needs a whole number of frames, 0 or more"},
        BadOptions{"FramesMissing",
                   {"--frames"},
                   "option --frames needs a whole number of frames, 0 or more"},
        BadOptions{"DtZero",
                   {"--dt", "0"},
                   "option --dt needs a time step in seconds above 0 and at most 10"},
        BadOptions{"DtTrailingText",
                   {"--dt", "0.1s"},
                   "option --dt needs a time step in seconds above 0 and at most 10"},
        BadOptions{"DtTooLarge",
                   {"--dt", "11"},
                   "option --dt needs a time step in seconds above 0 and at most 10"},
        BadOptions{"SeedNegative", {"--seed", "-4"}, "option --seed needs a non-negative integer"},
        BadOptions{
            "WindowMalformed", {"--window", "600"}, "option --window needs a size such as 540x960"},
        BadOptions{
            "WindowZero", {"--window", "0x960"}, "option --window needs a size such as 540x960"}),
    [](const auto& info) { return std::string(info.param.name); });

// The events are deliberately out of order in the text: their frames read 5, 2, 5, 3, 2, 7, 7, 8.
// The parser must sort them by frame and keep the file's order among equals, since a session plays
// the events of one frame in sequence and a press must come before its release.
TEST(ScriptTest, ReadsTheHeaderAndEveryEventKindInFrameOrder) {
    std::string error;
    const auto script = ParseScript(R"({"dt": 0.05, "frames": 40, "seed": 9, "events": [
        {"frame": 5, "key": "U"},
        {"frame": 2, "pointer": "down", "cell": [1, 5]},
        {"frame": 5, "pointer": "move", "screen": [10.5, 20]},
        {"frame": 3, "click": "RetryButton"},
        {"frame": 2, "pointer": "up", "cell": [-1, 99]},
        {"frame": 7, "key": "LeftArrow"}, {"frame": 7, "key": "RightArrow"},
        {"frame": 8, "key": "Escape"}]})",
                                    "s.json", &error);
    ASSERT_TRUE(script) << error;
    EXPECT_FLOAT_EQ(script->dt, 0.05f);
    EXPECT_EQ(script->frames, 40);
    EXPECT_EQ(script->seed, 9u);
    const auto& e = script->events;
    // Fatal, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(e.size(), 8u);
    std::vector<int> frames;
    for (const ScriptEvent& event : e)
        frames.push_back(event.frame);
    EXPECT_EQ(frames, (std::vector<int>{2, 2, 3, 5, 5, 7, 7, 8})) << "sorted by frame";
    // e[0] is the second event of the text and e[1] the fifth: both belong to frame 2, and the
    // press was written first.
    EXPECT_EQ(e[0].kind, ScriptEvent::Kind::Pointer);
    EXPECT_EQ(e[0].pointer, ScriptEvent::Pointer::Down);
    EXPECT_EQ(e[0].cell, Engine::Cell(1, 5));
    EXPECT_EQ(e[1].pointer, ScriptEvent::Pointer::Up) << "file order within a frame";
    // A cell off the board is accepted. The parser checks that there are two integers, not that
    // they lie within a level, whose size it is not given.
    EXPECT_EQ(e[1].cell, Engine::Cell(-1, 99));
    EXPECT_EQ(e[2].kind, ScriptEvent::Kind::Click);
    EXPECT_EQ(e[2].click, "RetryButton");
    // Both events of frame 5 keep their order too: the key, first in the text, is e[3] and the
    // pointer move is e[4].
    EXPECT_EQ(e[3].key, Engine::Key::U);
    // Screen positions may mix fractions and whole numbers, unlike cells. Both 10.5 and 20 are
    // exact as floats, so plain equality works.
    EXPECT_EQ(e[4].screen, Engine::Vec2(10.5f, 20.0f));
    EXPECT_EQ(e[5].key, Engine::Key::LeftArrow);
    EXPECT_EQ(e[6].key, Engine::Key::RightArrow);
    EXPECT_EQ(e[7].key, Engine::Key::Escape);
}

// The frames already rise through this text, so sorting moves nothing and e[i] is the i-th event
// as written: 0 to 10 are ads operations, 11 to 14 are app events.
TEST(ScriptTest, ReadsAdsAndAppEventsWithTheShowOptionsOffByDefault) {
    using TangleHop::AdsOperation;
    std::string error;
    const auto script = ParseScript(R"({"events": [
        {"frame": 1, "ads": "RequestInterstitial"},
        {"frame": 1, "ads": "ShowInterstitial"},
        {"frame": 2, "ads": "ShowInterstitial", "ignoreConditions": true},
        {"frame": 2, "ads": "ShowRewardedVideo", "showErrorMessage": true},
        {"frame": 3, "ads": "ShowRewardedVideo", "showErrorMessage": false},
        {"frame": 3, "ads": "RequestRewardedVideo"}, {"frame": 3, "ads": "ShowBanner"},
        {"frame": 3, "ads": "HideBanner"}, {"frame": 3, "ads": "DestroyBanner"},
        {"frame": 4, "ads": "DisableForcedAd"}, {"frame": 4, "ads": "ResetConsentState"},
        {"frame": 5, "app": "background"}, {"frame": 6, "app": "foreground"},
        {"frame": 7, "app": "focusLost"}, {"frame": 8, "app": "focusGained"}]})",
                                    "s.json", &error);
    ASSERT_TRUE(script) << error;
    const auto& e = script->events;
    ASSERT_EQ(e.size(), 15u);
    const AdsOperation expected[] = {
        AdsOperation::RequestInterstitial, AdsOperation::ShowInterstitial,
        AdsOperation::ShowInterstitial,    AdsOperation::ShowRewardedVideo,
        AdsOperation::ShowRewardedVideo,   AdsOperation::RequestRewardedVideo,
        AdsOperation::ShowBanner,          AdsOperation::HideBanner,
        AdsOperation::DestroyBanner,       AdsOperation::DisableForcedAd,
        AdsOperation::ResetConsentState};
    // Covers the first 11 events, as many as `expected` has entries; the four app events after
    // them are checked one by one below.
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(e[i].kind, ScriptEvent::Kind::Ads) << i;
        EXPECT_EQ(e[i].ads, expected[i]) << i;
    }
    EXPECT_FALSE(e[1].ignoreConditions) << "off unless asked for";
    EXPECT_TRUE(e[2].ignoreConditions);
    // The two show options are independent: asking for one does not switch on the other.
    EXPECT_FALSE(e[2].showErrorMessage);
    EXPECT_TRUE(e[3].showErrorMessage);
    // Writing the option as false is allowed and gives the same result as leaving it out.
    EXPECT_FALSE(e[4].showErrorMessage);
    EXPECT_EQ(e[11].kind, ScriptEvent::Kind::App);
    EXPECT_EQ(e[11].app, Engine::AppLifecycle::Background);
    EXPECT_EQ(e[12].app, Engine::AppLifecycle::Foreground);
    // `focus` has three states: unset for background and foreground, false for focusLost and true
    // for focusGained. Testing it as a condition asks whether it is set, while the comparisons
    // below look at the value it holds.
    EXPECT_FALSE(e[12].focus) << "a life-cycle event is no focus change";
    EXPECT_EQ(e[13].kind, ScriptEvent::Kind::App);
    EXPECT_EQ(e[13].focus, false);
    EXPECT_EQ(e[14].focus, true);
}

// Each header member may be left out. The defaults make 300 frames of 1/60 s, a run of 5 s with no
// input. As with the options, the error pointer may be null.
TEST(ScriptTest, AnEmptyObjectRunsTheDefaults) {
    const auto script = ParseScript("{}", "s.json", nullptr);
    ASSERT_TRUE(script);
    EXPECT_FLOAT_EQ(script->dt, 1.0f / 60.0f);
    EXPECT_EQ(script->frames, 300);
    EXPECT_TRUE(script->events.empty());
}

// A macro and not a constant, because the table joins it to the text before it, and only adjacent
// string literals are joined by the compiler. The names stand in the order in which the parser
// lists them, so a new operation has to be added here at the same place as in its message.
#define ADS_OPERATIONS                                                           \
    "\"RequestInterstitial\", \"ShowInterstitial\", \"RequestRewardedVideo\", "  \
    "\"ShowRewardedVideo\", \"ShowBanner\", \"HideBanner\", \"DestroyBanner\", " \
    "\"DisableForcedAd\", \"ResetConsentState\""

// One rejected script. The same rule holds for `name` as in BadOptions: unique in the table,
// letters and digits only.
struct BadScript {
    const char* name;
    const char* text;
    const char* error;  // the whole message, which starts with the file's label
};

// A second overload is needed because the parameter type differs; it keeps whole script texts out
// of the test output.
void PrintTo(const BadScript& c, std::ostream* os) {
    *os << c.name;
}

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

// The label passed in here, play.json, is what the expected messages begin with. The parser reads
// the text it is given and uses the label just for its messages.
TEST_P(BadScriptTest, NamesTheFileTheEventAndTheProblem) {
    std::string error;
    EXPECT_FALSE(ParseScript(GetParam().text, "play.json", &error));
    EXPECT_EQ(error, GetParam().error);
}

// Events are counted from 0 in the order of the text: in EventNotAnObject the 3 is the second
// entry, so the message says events[1]. Unknown members are reported before the kinds are counted,
// so `jump` is named although that event has no kind either. No kind and two kinds share one
// message. A show option on the wrong operation is refused for being present, even when it is
// false, as ShowErrorMessageOnBanner shows. Line breaks within a raw string fall between JSON
// members, where they count as white space.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScriptTest,
    ::testing::Values(
        BadScript{"NotJson", "{\"events\": [", "play.json: not valid JSON"},
        BadScript{"NotAnObject", "[]", "play.json: a script must be a JSON object"},
        BadScript{"UnknownMember", R"({"frame": 3})", "play.json: unknown member \"frame\""},
        BadScript{"DtZero", R"({"dt": 0})",
                  "play.json: \"dt\" must be a number of seconds above 0 and at most 10"},
        BadScript{"FramesNegative", R"({"frames": -2})",
                  "play.json: \"frames\" must be a whole number of frames, 0 or more"},
        BadScript{"SeedNegative", R"({"seed": -1})",
                  "play.json: \"seed\" must be a non-negative integer"},
        BadScript{"EventsNotAnArray", R"({"events": {}})",
                  "play.json: \"events\" must be an array"},
        BadScript{"EventNotAnObject", R"({"events": [{"frame": 1, "key": "U"}, 3]})",
                  "play.json: events[1]: must be an object"},
        BadScript{"UnknownEventKind", R"({"events": [{"frame": 1, "jump": true}]})",
                  "play.json: events[0]: unknown member \"jump\""},
        BadScript{"NoEventKind", R"({"events": [{"frame": 1}]})",
                  "play.json: events[0]: needs exactly one of \"pointer\", \"key\", \"click\", "
                  "\"ads\" or \"app\""},
        BadScript{"TwoEventKinds", R"({"events": [{"frame": 1, "key": "U", "click": "B"}]})",
                  "play.json: events[0]: needs exactly one of \"pointer\", \"key\", \"click\", "
                  "\"ads\" or \"app\""},
        BadScript{"AdsAndApp",
                  R"({"events": [{"frame": 1, "ads": "ShowBanner", "app": "background"}]})",
                  "play.json: events[0]: needs exactly one of \"pointer\", \"key\", \"click\", "
                  "\"ads\" or \"app\""},
        BadScript{"FrameZero", R"({"events": [{"frame": 0, "key": "U"}]})",
                  "play.json: events[0]: \"frame\" must be an integer of 1 or more"},
        BadScript{"FrameMissing", R"({"events": [{"key": "U"}]})",
                  "play.json: events[0]: \"frame\" must be an integer of 1 or more"},
        BadScript{"FrameFraction", R"({"events": [{"frame": 1.5, "key": "U"}]})",
                  "play.json: events[0]: \"frame\" must be an integer of 1 or more"},
        BadScript{"UnknownKey", R"({"events": [{"frame": 1, "key": "Space"}]})",
                  "play.json: events[0]: \"key\" must be \"RightArrow\", \"LeftArrow\", \"U\" or "
                  "\"Escape\""},
        BadScript{"UnknownPointer",
                  R"({"events": [{"frame": 1, "pointer": "drag", "cell": [0, 0]}]})",
                  "play.json: events[0]: \"pointer\" must be \"down\", \"move\" or \"up\""},
        BadScript{"CellOneNumber", R"({"events": [{"frame": 2, "pointer": "down", "cell": [1]}]})",
                  "play.json: events[0]: \"cell\" must be an array of two integers"},
        BadScript{"CellThreeNumbers",
                  R"({"events": [{"frame": 2, "pointer": "down", "cell": [1, 2, 3]}]})",
                  "play.json: events[0]: \"cell\" must be an array of two integers"},
        BadScript{"CellFractions",
                  R"({"events": [{"frame": 2, "pointer": "down", "cell": [1.5, 2]}]})",
                  "play.json: events[0]: \"cell\" must be an array of two integers"},
        BadScript{"CellAsObject",
                  R"({"events": [{"frame": 2, "pointer": "down", "cell": {"x": 1, "y": 2}}]})",
                  "play.json: events[0]: \"cell\" must be an array of two integers"},
        BadScript{"CellAsStrings",
                  R"({"events": [{"frame": 2, "pointer": "down", "cell": ["1", "2"]}]})",
                  "play.json: events[0]: \"cell\" must be an array of two integers"},
        BadScript{"NoPosition", R"({"events": [{"frame": 2, "pointer": "up"}]})",
                  "play.json: events[0]: a pointer event needs exactly one of \"cell\" or "
                  "\"screen\""},
        BadScript{"ScreenNotNumbers",
                  R"({"events": [{"frame": 2, "pointer": "up", "screen": ["a", 1]}]})",
                  "play.json: events[0]: \"screen\" must be an array of two numbers"},
        BadScript{"KeyWithCell", R"({"events": [{"frame": 2, "key": "U", "cell": [1, 1]}]})",
                  "play.json: events[0]: a key event takes no position"},
        BadScript{"EmptyClick", R"({"events": [{"frame": 2, "click": ""}]})",
                  "play.json: events[0]: \"click\" must be an object name"},
        // The names are the manager's own; a near miss (the manager's RequestRewardBasedVideo,
        // a lower-case initial) is an error, not a guess.
        BadScript{"UnknownAdsOperation",
                  R"({"events": [{"frame": 1, "key": "U"}, {"frame": 2, "ads": "ShowAppOpen"}]})",
                  "play.json: events[1]: \"ads\" must be one of " ADS_OPERATIONS},
        BadScript{"AdsManagerMethodName",
                  R"({"events": [{"frame": 2, "ads": "RequestRewardBasedVideo"}]})",
                  "play.json: events[0]: \"ads\" must be one of " ADS_OPERATIONS},
        BadScript{"AdsLowerCase", R"({"events": [{"frame": 2, "ads": "showBanner"}]})",
                  "play.json: events[0]: \"ads\" must be one of " ADS_OPERATIONS},
        BadScript{"AdsNotAString", R"({"events": [{"frame": 2, "ads": 1}]})",
                  "play.json: events[0]: \"ads\" must be one of " ADS_OPERATIONS},
        BadScript{"IgnoreConditionsAsString",
                  R"({"events": [{"frame": 2, "ads": "ShowInterstitial",
                                  "ignoreConditions": "yes"}]})",
                  "play.json: events[0]: \"ignoreConditions\" must be true or false"},
        BadScript{"ShowErrorMessageAsNumber",
                  R"({"events": [{"frame": 2, "ads": "ShowRewardedVideo",
                                  "showErrorMessage": 1}]})",
                  "play.json: events[0]: \"showErrorMessage\" must be true or false"},
        BadScript{"IgnoreConditionsOnRewarded",
                  R"({"events": [{"frame": 2, "ads": "ShowRewardedVideo",
                                  "ignoreConditions": true}]})",
                  "play.json: events[0]: \"ignoreConditions\" belongs to \"ShowInterstitial\" "
                  "only"},
        BadScript{"ShowErrorMessageOnBanner",
                  R"({"events": [{"frame": 2, "ads": "ShowBanner", "showErrorMessage": false}]})",
                  "play.json: events[0]: \"showErrorMessage\" belongs to \"ShowRewardedVideo\" "
                  "only"},
        BadScript{"ShowOptionOnAKey",
                  R"({"events": [{"frame": 2, "key": "U", "ignoreConditions": true}]})",
                  "play.json: events[0]: \"ignoreConditions\" and \"showErrorMessage\" belong "
                  "to ads events"},
        BadScript{"AdsWithCell",
                  R"({"events": [{"frame": 2, "ads": "ShowBanner", "cell": [1, 1]}]})",
                  "play.json: events[0]: an ads event takes no position"},
        BadScript{"UnknownAppState", R"({"events": [{"frame": 2, "app": "paused"}]})",
                  "play.json: events[0]: \"app\" must be \"background\", \"foreground\", "
                  "\"focusLost\" or \"focusGained\""},
        BadScript{"AppStateAsBool", R"({"events": [{"frame": 2, "app": true}]})",
                  "play.json: events[0]: \"app\" must be \"background\", \"foreground\", "
                  "\"focusLost\" or \"focusGained\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
