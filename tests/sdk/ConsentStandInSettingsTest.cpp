// The consent stand-in's settings file: every member read, and each bad member or bad file is
// one error line naming the file (and the member) while the defaults stand in.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/Assets.h"
#include "quillmoor/Sdk/ConsentStandInSettings.h"
#include "tests/core/TestSupport.h"

namespace {

using Quillmoor::Sdk::ConsentHeadlessAnswer;
using Quillmoor::Sdk::ConsentRegion;
using Quillmoor::Sdk::ConsentStandInSettings;
using Quillmoor::Sdk::ParseConsentStandInSettings;

// Gives JSON text to the parser, or an asset folder to the loader, and checks the settings that
// come back along with what was logged on the way. Bad input still yields a usable object, so a
// refusal shows in the log and in a member left at its default. An absent file is different: it
// gives the defaults with no log line, so a quiet log alone does not prove that a file was read.
const std::string FILE_NAME = "Settings/ConsentStandIn.json";

TEST(ConsentStandInSettings, ReadsEveryMember) {
    TestSupport::LogCapture log;
    // A delay of 0 is legal and must not be mistaken for a missing value. The answer is written in
    // lower case and the region exactly as "NotEEA".
    const ConsentStandInSettings s = ParseConsentStandInSettings(
        R"({"callbackDelayMs": 0, "region": "NotEEA", "headlessAnswer": "decline",
            "failUpdate": "offline", "failForm": "no form"})",
        FILE_NAME);
    EXPECT_EQ(s.callbackDelayMs, 0);
    EXPECT_EQ(s.region, ConsentRegion::NotEEA);
    EXPECT_EQ(s.headlessAnswer, ConsentHeadlessAnswer::Decline);
    EXPECT_EQ(s.failUpdate, "offline");
    EXPECT_EQ(s.failForm, "no form");
    EXPECT_TRUE(log.lines().empty());
}

// Another test file has a struct of the same name with other fields. The unnamed namespace keeps
// the two apart when both are linked into one program.
struct BadMember {
    const char* name;
    const char* json;
    const char* member;  // named in the error line
};

// Cases print as their names in test listings.
void PrintTo(const BadMember& c, std::ostream* os) {
    *os << c.name;
}

class ConsentStandInBadMember : public ::testing::TestWithParam<BadMember> {};

// One bad member costs only that member: the good one next to it still applies.
TEST_P(ConsentStandInBadMember, IsOneErrorNamingFileAndMemberAndKeepsItsDefault) {
    TestSupport::LogCapture log;
    // RegionUnknown, for example, gives {"headlessAnswer": "none", "region": "EU"}. The good
    // member is set to something other than its default, Accept, so finding None proves that it
    // was read.
    const std::string text = std::string("{\"headlessAnswer\": \"none\", ") + GetParam().json + "}";
    const ConsentStandInSettings s = ParseConsentStandInSettings(text, FILE_NAME);
    const ConsentStandInSettings defaults;
    EXPECT_EQ(s.headlessAnswer, ConsentHeadlessAnswer::None) << "the good member applies";
    EXPECT_EQ(s.callbackDelayMs, defaults.callbackDelayMs);
    EXPECT_EQ(s.region, defaults.region);
    EXPECT_EQ(s.failUpdate, defaults.failUpdate);
    EXPECT_EQ(s.failForm, defaults.failForm);
    // Must stop the test on failure, because the next line indexes the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string line = log.lines()[0].text;
    EXPECT_NE(line.find(FILE_NAME), std::string::npos) << line;
    // The quotes make the match exact: 'callbackDelay' with its closing quote is not found inside
    // 'callbackDelayMs', so the unknown member cannot pass for the known one.
    EXPECT_NE(line.find(std::string("'") + GetParam().member + "'"), std::string::npos) << line;
}

// A null counts as a value of the wrong type, not as an absent member, so failForm given as null
// is an error. A misspelt member also costs one line, and the real callbackDelayMs keeps its
// default.
INSTANTIATE_TEST_SUITE_P(
    Members, ConsentStandInBadMember,
    ::testing::Values(BadMember{"DelayAsText", R"("callbackDelayMs": "300")", "callbackDelayMs"},
                      BadMember{"DelayNegative", R"("callbackDelayMs": -1)", "callbackDelayMs"},
                      BadMember{"DelayFraction", R"("callbackDelayMs": 2.5)", "callbackDelayMs"},
                      BadMember{"RegionUnknown", R"("region": "EU")", "region"},
                      BadMember{"RegionNotString", R"("region": 1)", "region"},
                      BadMember{"FailFormNull", R"("failForm": null)", "failForm"},
                      BadMember{"FailUpdateNotString", R"("failUpdate": true)", "failUpdate"},
                      BadMember{"UnknownMember", R"("callbackDelay": 5)", "callbackDelay"}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers are lower case: a capitalised one is refused, not guessed. A misspelt member is
// reported too, each problem on its own line.
TEST(ConsentStandInSettings, EachProblemIsItsOwnLine) {
    TestSupport::LogCapture log;
    const ConsentStandInSettings s = ParseConsentStandInSettings(
        R"({"headlessAnswer": "Accept", "regoin": "NotEEA", "callbackDelayMs": 40})", FILE_NAME);
    // Accept is also the default, so this check alone cannot tell whether "Accept" was refused;
    // the log check for 'headlessAnswer' below does that.
    EXPECT_EQ(s.headlessAnswer, ConsentHeadlessAnswer::Accept);
    EXPECT_EQ(s.region, ConsentRegion::EEA);
    EXPECT_EQ(s.callbackDelayMs, 40);
    // Two problems give two lines that both name the file, while the valid delay of 40 between
    // them is applied without a third.
    EXPECT_EQ(log.Count(FILE_NAME), 2u);
    EXPECT_TRUE(log.Has("'headlessAnswer'"));
    EXPECT_TRUE(log.Has("'regoin'"));
}

TEST(ConsentStandInSettings, TextThatIsNotAnObjectGivesTheDefaultsWithOneError) {
    // The first text is an object without its closing brace. Its region could be read as NotEEA,
    // but nothing from it may be applied, so EEA is expected. The quoted "EEA" is valid JSON, yet
    // not an object.
    for (const char* text : {"{\"region\": \"NotEEA\"", "[1, 2]", "", "\"EEA\""}) {
        TestSupport::LogCapture log;
        const ConsentStandInSettings s = ParseConsentStandInSettings(text, FILE_NAME);
        EXPECT_EQ(s.region, ConsentRegion::EEA) << text;
        // Uses the named constant, so the default delay can change without touching this test.
        EXPECT_EQ(s.callbackDelayMs, ConsentStandInSettings::DEFAULT_CALLBACK_DELAY_MS) << text;
        ASSERT_EQ(log.lines().size(), 1u) << text;
        EXPECT_EQ(log.lines()[0].level, Engine::LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find(FILE_NAME), std::string::npos);
    }
}

TEST(ConsentStandInSettings, LoadsFromTheAssetsFolderAndIsQuietWithoutTheFile) {
    TestSupport::TempDir dir;
    Engine::Assets assets;
    assets.SetRoot(dir.path());
    TestSupport::LogCapture log;
    EXPECT_EQ(Quillmoor::Sdk::LoadConsentStandInSettings(assets).region, ConsentRegion::EEA);
    EXPECT_TRUE(log.lines().empty());
    // Written after a load that found nothing, through the same Assets object, so this also shows
    // that the earlier absence is not remembered.
    dir.Write(FILE_NAME, R"({"region": "NotEEA"})");
    EXPECT_EQ(Quillmoor::Sdk::LoadConsentStandInSettings(assets).region, ConsentRegion::NotEEA);
}

// The shipped file is valid as it stands.
TEST(ConsentStandInSettings, ShippedFileReadsWithoutProblems) {
    Engine::Assets assets;
    assets.SetRoot(std::string(TANGLEHOP_SOURCE_DIR) + "/assets");
    // Without this check an absent file would pass the test, since loading is quiet in that case
    // too.
    ASSERT_TRUE(assets.ReadText(FILE_NAME));
    TestSupport::LogCapture log;
    Quillmoor::Sdk::LoadConsentStandInSettings(assets);
    // The message after << is evaluated only when the check fails, and then there is at least one
    // entry to index.
    EXPECT_TRUE(log.lines().empty()) << log.texts()[0];
}

}  // namespace
