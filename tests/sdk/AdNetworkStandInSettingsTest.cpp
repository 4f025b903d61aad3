// The ad network stand-in's settings file: every member read, the shipped file loads cleanly,
// and each bad member is one error line naming the file and the member while it keeps its
// default.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/Assets.h"
#include "quillmoor/Sdk/AdNetworkStandInSettings.h"
#include "tests/core/TestSupport.h"

namespace {

using Quillmoor::Sdk::AdNetworkStandInSettings;
using Quillmoor::Sdk::ParseAdNetworkStandInSettings;

// Hands JSON text to the parser, or an asset folder to the loader, and judges the returned
// settings together with the log lines captured during the call. Settings come back by value for
// bad input too, so the log is where a refused member shows, and each test checks both. Most
// expectations compare with a default-constructed settings object instead of fixed numbers, so a
// changed default moves them along. The file name passed to the parser serves here as the label
// that its log lines must quote.
const std::string FILE_NAME = "Settings/AdNetworkStandIn.json";

TEST(AdNetworkStandInSettings, ReadsEveryMember) {
    // The capture stands before the parse call, so that it is already listening when the parser
    // logs.
    TestSupport::LogCapture log;
    // Zero is a legal value: initDelayMs and rewardedLengthSeconds are both 0 here and must be
    // accepted without a log line.
    const AdNetworkStandInSettings s = ParseAdNetworkStandInSettings(
        R"({"applicationId": "ca-app-pub-1111111111111111~2222222222", "initDelayMs": 0,
            "loadLatencyMs": 10, "eventDelayMs": 20, "fillRate": 0.25, "seed": 7,
            "initNeverCompletes": true, "failLoads": {"rewarded": 3, "appOpen": -1},
            "failShow": ["interstitial", "appOpen"], "closeButtonDelaySeconds": 1.5,
            "rewardedLengthSeconds": 0})",
        FILE_NAME);
    EXPECT_EQ(s.applicationId, "ca-app-pub-1111111111111111~2222222222");
    EXPECT_EQ(s.initDelayMs, 0);
    EXPECT_EQ(s.loadLatencyMs, 10);
    EXPECT_EQ(s.eventDelayMs, 20);
    EXPECT_DOUBLE_EQ(s.fillRate, 0.25);
    EXPECT_EQ(s.seed, 7u);
    EXPECT_TRUE(s.initNeverCompletes);
    // The values are positional by ad format: rewarded is third and appOpen fourth, and the next
    // check puts interstitial second. Formats that the JSON leaves out stay at 0 or false. A count
    // of -1 is accepted, while the bad-member table has -2 refused.
    EXPECT_EQ(s.failLoads, (AdNetworkStandInSettings::FailLoads{0, 0, 3, -1}));
    EXPECT_EQ(s.failShow, (AdNetworkStandInSettings::FailShow{false, true, false, true}));
    EXPECT_DOUBLE_EQ(s.closeButtonDelaySeconds, 1.5);
    EXPECT_DOUBLE_EQ(s.rewardedLengthSeconds, 0.0);
    EXPECT_TRUE(log.lines().empty());
}

TEST(AdNetworkStandInSettings, TheShippedFileHoldsTheDefaultsAndNoFile) {
    TestSupport::LogCapture log;
    Engine::Assets assets;
    // The root is built from the source folder macro, so the test does not depend on the directory
    // it is run from.
    assets.SetRoot(std::string(TANGLEHOP_SOURCE_DIR) + "/assets");
    const AdNetworkStandInSettings shipped = Quillmoor::Sdk::LoadAdNetworkStandInSettings(assets);
    const AdNetworkStandInSettings defaults;
    // Changing one of these four defaults means changing the shipped JSON as well, or this test
    // fails. The remaining members are covered just by the empty log, which shows that they were
    // accepted, not that they equal the defaults.
    EXPECT_EQ(shipped.applicationId, defaults.applicationId);
    EXPECT_EQ(shipped.loadLatencyMs, defaults.loadLatencyMs);
    EXPECT_EQ(shipped.closeButtonDelaySeconds, defaults.closeButtonDelaySeconds);
    EXPECT_EQ(shipped.failLoads, defaults.failLoads);
    EXPECT_TRUE(log.lines().empty());

    TestSupport::TempDir empty;
    assets.SetRoot(empty.path());
    EXPECT_EQ(Quillmoor::Sdk::LoadAdNetworkStandInSettings(assets).loadLatencyMs,
              defaults.loadLatencyMs);
    EXPECT_TRUE(log.lines().empty()) << "a folder without the file is an ordinary set-up";
}

// The key is kept apart from the member text because that text also holds the value, and for
// nested members the error must name the outer one: a bad "video" entry is reported as failLoads.
struct BadMember {
    const char* name;
    const char* member;  // the member and its value, as in the file
    const char* key;     // named in the error line
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const BadMember& c, std::ostream* os) {
    *os << c.name;
}

class AdNetworkStandInBadMember : public ::testing::TestWithParam<BadMember> {};

// One bad member costs only that member: the good one next to it still applies.
TEST_P(AdNetworkStandInBadMember, IsOneErrorNamingFileAndMemberAndKeepsItsDefault) {
    TestSupport::LogCapture log;
    // For FillRateAboveOne the text becomes {"eventDelayMs": 7, "fillRate": 1.5}: the 7 must
    // arrive and fillRate must stay at its default.
    const std::string text = std::string(R"({"eventDelayMs": 7, )") + GetParam().member + "}";
    const AdNetworkStandInSettings s = ParseAdNetworkStandInSettings(text, FILE_NAME);
    const AdNetworkStandInSettings defaults;
    EXPECT_EQ(s.eventDelayMs, 7);
    EXPECT_EQ(s.loadLatencyMs, defaults.loadLatencyMs);
    EXPECT_DOUBLE_EQ(s.fillRate, defaults.fillRate);
    EXPECT_EQ(s.failLoads, defaults.failLoads);
    // A list with one wrong entry is dropped whole: ["interstitial", "popup"] must not leave
    // interstitial marked to fail.
    EXPECT_EQ(s.failShow, defaults.failShow);
    EXPECT_EQ(s.applicationId, defaults.applicationId);
    // This has to be an ASSERT, since the lines below index the first entry, which does not exist
    // when nothing was logged.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, Engine::LogLevel::Error);
    const std::string line = log.lines()[0].text;
    EXPECT_NE(line.find(FILE_NAME), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("member '") + GetParam().key + "'"), std::string::npos) << line;
}

// Each case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores. A new case may use any member except eventDelayMs, which the test body already
// sets to 7.
INSTANTIATE_TEST_SUITE_P(
    Members, AdNetworkStandInBadMember,
    ::testing::Values(
        BadMember{"NegativeLatency", R"("loadLatencyMs": -5)", "loadLatencyMs"},
        BadMember{"FractionalDelay", R"("initDelayMs": 2.5)", "initDelayMs"},
        BadMember{"FillRateAboveOne", R"("fillRate": 1.5)", "fillRate"},
        BadMember{"FillRateAsText", R"("fillRate": "half")", "fillRate"},
        BadMember{"UnknownFormatToFail", R"("failLoads": {"video": 2})", "failLoads"},
        BadMember{"CountBelowEveryLoad", R"("failLoads": {"banner": -2})", "failLoads"},
        BadMember{"FailShowNotAList", R"("failShow": "interstitial")", "failShow"},
        BadMember{"FailShowUnknownFormat", R"("failShow": ["interstitial", "popup"])", "failShow"},
        BadMember{"ApplicationIdNumber", R"("applicationId": 42)", "applicationId"},
        BadMember{"NegativeSeconds", R"("closeButtonDelaySeconds": -1)", "closeButtonDelaySeconds"},
        BadMember{"NeverCompletesAsText", R"("initNeverCompletes": "yes")", "initNeverCompletes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdNetworkStandInSettings, TextThatIsNotAnObjectGivesTheDefaultsWithOneError) {
    // The last text is an object cut off before its closing brace. Its fillRate of 0.5 could be
    // read, yet it must not be applied: the result stays at 1.0.
    for (const char* text : {"", "[1, 2]", "{\"fillRate\": 0.5"}) {
        TestSupport::LogCapture log;
        const AdNetworkStandInSettings s = ParseAdNetworkStandInSettings(text, FILE_NAME);
        EXPECT_DOUBLE_EQ(s.fillRate, 1.0) << text;
        // Comparing the whole list pins the exact wording and also that one line was logged, so
        // rewording the message means changing it here.
        EXPECT_EQ(log.texts(),
                  std::vector<std::string>{"Ad network stand-in settings " + FILE_NAME +
                                           ": not a JSON object; the defaults are used"})
            << text;
    }
}

TEST(AdNetworkStandInSettings, AnUnknownMemberIsAWarningAndTheRestCounts) {
    TestSupport::LogCapture log;
    const AdNetworkStandInSettings s =
        ParseAdNetworkStandInSettings(R"({"fillrate": 0.5, "fillRate": 0.75})", FILE_NAME);
    EXPECT_DOUBLE_EQ(s.fillRate, 0.75);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, Engine::LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].text, "Ad network stand-in settings " + FILE_NAME +
                                       ": unknown member 'fillrate' is ignored");
}

}  // namespace
