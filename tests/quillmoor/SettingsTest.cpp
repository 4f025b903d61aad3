// The settings assets and their files, the front's switches and the bootstrap component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string_view>

#include "engine/core/SceneLoader.h"
#include "quillmoor/Monetization/AdsSettings.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/MonetizationComponents.h"
#include "quillmoor/Monetization/MonetizationInitModule.h"
#include "quillmoor/Monetization/SettingsAssets.h"
#include "tests/quillmoor/ModuleFixture.h"

namespace QuillmoorTest {
namespace {

using namespace Quillmoor;

// Parses from memory. The path is just the label that appears in messages, which is why the
// expected texts below hold it in this short form.
std::shared_ptr<const AdsSettings> Parse(const json& members) {
    return SettingsAssets::ParseAdsSettings(members.dump(), "Settings/AdsSettings.json");
}

class SettingsTest : public ModuleFixture {};

TEST_F(SettingsTest, MissingMembersKeepTheDefaultsOfAFreshAsset) {
    module = {{"adsSettings", "AdsSettings"}};
    // An empty object, not null, so the file still holds one JSON object. Together with the line
    // above it removes the fixture's own choices, verbose logging on and the consent step off,
    // which would hide the defaults.
    ads = json::object();
    const auto settings = WriteSettings();
    ASSERT_TRUE(settings && settings->AdsSettings());
    EXPECT_TRUE(settings->IsModuleActive());
    EXPECT_FALSE(settings->VerboseLogging());
    EXPECT_FALSE(settings->DebugMode());
    EXPECT_TRUE(settings->TestDevices().empty());
    EXPECT_EQ(settings->PrivacyLink(), "");

    const AdsSettings& a = *settings->AdsSettings();
    EXPECT_EQ(a.BannerType(), AdProvider::Dummy);
    EXPECT_EQ(a.InterstitialType(), AdProvider::Dummy);
    EXPECT_EQ(a.RewardedVideoType(), AdProvider::Dummy);
    EXPECT_TRUE(a.LoadAdsOnStart());
    EXPECT_EQ(a.InterstitialFirstStartDelay(), 40.0f);
    EXPECT_EQ(a.InterstitialStartDelay(), 40.0f);
    EXPECT_EQ(a.InterstitialShowingDelay(), 30.0f);
    EXPECT_FALSE(a.AutoShowInterstitial());
    EXPECT_EQ(a.LoadingAdDuration(), 0.0f);
    EXPECT_EQ(a.LoadingMessage(), "Ad is loading..");
    EXPECT_TRUE(a.IsUMPEnabled());
    EXPECT_FALSE(a.UMPTagForUnderAgeOfConsent());
    EXPECT_FALSE(a.UMPDebugMode());
    EXPECT_EQ(a.UMPDebugGeography(), DebugGeography::Disabled);
    EXPECT_FALSE(a.IsIDFAEnabled());
    EXPECT_EQ(a.TrackingDescription(),
              "Your data will be used to deliver personalized ads to you.");
    EXPECT_EQ(a.AdMobContainer().AndroidBannerID(), AdMobContainer::ANDROID_BANNER_TEST_ID);
    EXPECT_EQ(a.AdMobContainer().IOSAppId(), AdMobContainer::TEST_APP_ID);
    EXPECT_FALSE(a.AdMobContainer().UseAppOpenAd());
    EXPECT_EQ(a.AdMobContainer().AppOpenAdExpirationHoursTime(), 4);
    EXPECT_EQ(a.AdMobContainer().BannerType(), AdMobContainer::BannerPlacementType::Banner);
    EXPECT_EQ(a.AdMobContainer().BannerPosition(), BannerPosition::Bottom);
    EXPECT_EQ(a.DummyContainer().BannerPosition(), BannerPosition::Bottom);
    // Leaving members out is not worth a log line, unlike misspelling them, which is warned about.
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.texts());
}

TEST_F(SettingsTest, TheShippedAssetsLoadCleanlyWithTheDefaultProviders) {
    // A separate asset root, so this reads the files in the source tree and not the fixture's
    // scratch folder.
    Engine::Assets shipped;
    shipped.SetRoot(std::string(TANGLEHOP_SOURCE_DIR) + "/assets");
    const auto settings = SettingsAssets::LoadMonetizationSettings(shipped, "MonetizationSettings");
    ASSERT_TRUE(settings && settings->AdsSettings());
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.texts());
    const AdsSettings& a = *settings->AdsSettings();
    EXPECT_TRUE(a.BannerType() == AdProvider::Dummy && a.InterstitialType() == AdProvider::Dummy &&
                a.RewardedVideoType() == AdProvider::Dummy);
    EXPECT_EQ(a.AdMobContainer().AndroidRewardedVideoID(),
              AdMobContainer::ANDROID_REWARDED_VIDEO_TEST_ID);
    EXPECT_EQ(a.AdMobContainer().IOSAppOpenAdID(), AdMobContainer::IOS_OPEN_TEST_ID);
}

// "ca-app-pub-", the sixteen-digit publisher number, `separator` and a ten-digit number.
// (No <regex>: GCC 12 warns inside it under the sanitizer build.)
bool IsNetworkId(std::string_view id, char separator) {
    // The prefix has 11 characters, so a full identifier has 11 + 16 + 1 + 10 = 38, with the
    // separator at index 27 and the last digits from index 28. The length is compared first, and
    // && stops there on a mismatch, which keeps the later substr and index calls in range.
    constexpr std::string_view PREFIX = "ca-app-pub-";
    // Takes unsigned char because isdigit is undefined for negative values, which a plain char may
    // hold. An empty text would pass, but the length check rules that out here.
    const auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(),
                           [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    return id.size() == PREFIX.size() + 16 + 1 + 10 && id.starts_with(PREFIX) &&
           digits(id.substr(PREFIX.size(), 16)) && id[PREFIX.size() + 16] == separator &&
           digits(id.substr(PREFIX.size() + 17));
}

// Ad unit identifiers use '/' and the app identifier uses '~'. Checking the units against both
// separators catches an app identifier put in a unit's place.
TEST(AdMobContainer, TestIdentifiersAreInTheNetworksFormat) {
    for (const char* id :
         {AdMobContainer::ANDROID_BANNER_TEST_ID, AdMobContainer::IOS_BANNER_TEST_ID,
          AdMobContainer::ANDROID_INTERSTITIAL_TEST_ID, AdMobContainer::IOS_INTERSTITIAL_TEST_ID,
          AdMobContainer::ANDROID_REWARDED_VIDEO_TEST_ID,
          AdMobContainer::IOS_REWARDED_VIDEO_TEST_ID, AdMobContainer::ANDROID_OPEN_TEST_ID,
          AdMobContainer::IOS_OPEN_TEST_ID}) {
        EXPECT_TRUE(IsNetworkId(id, '/')) << id;
        EXPECT_FALSE(IsNetworkId(id, '~')) << id;
    }
    EXPECT_TRUE(IsNetworkId(AdMobContainer::TEST_APP_ID, '~'));
}

// The value is JSON so that one table can hold names, whole numbers, fractions and booleans.
struct EnumCase {
    const char* name;
    json value;
    std::optional<AdProvider> expected;  // none: the file is rejected
};

// Cases print as their names in test listings.
void PrintTo(const EnumCase& c, std::ostream* os) {
    *os << c.name;
}

class EnumMemberTest : public ModuleFixture, public testing::WithParamInterface<EnumCase> {};

TEST_P(EnumMemberTest, TakesTheNameOrTheNumberAndRejectsAnythingElse) {
    const auto settings = Parse({{"interstitialType", GetParam().value}});
    if (GetParam().expected) {
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->InterstitialType(), *GetParam().expected);
        EXPECT_TRUE(log.lines().empty());
    } else {
        // A bad value rejects the whole file instead of falling back to the default provider, so
        // the caller gets null and exactly one message.
        EXPECT_FALSE(settings);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text,
                  "Settings file Settings/AdsSettings.json: member \"interstitialType\" must be "
                  "one of Disable, Dummy, AdMob or its number 0 to 2");
    }
}

INSTANTIATE_TEST_SUITE_P(Values, EnumMemberTest,
                         testing::Values(EnumCase{"Name", "AdMob", AdProvider::AdMob},
                                         EnumCase{"Number", 0, AdProvider::Disable},
                                         EnumCase{"LastNumber", 2, AdProvider::AdMob},
                                         EnumCase{"NameIsCaseSensitive", "admob", std::nullopt},
                                         EnumCase{"NumberPastTheEnd", 3, std::nullopt},
                                         EnumCase{"NegativeNumber", -1, std::nullopt},
                                         EnumCase{"FractionalNumber", 1.5, std::nullopt},
                                         EnumCase{"Boolean", true, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds raw text, since some cases are not valid JSON and could not be built from a json value.
struct BadFileCase {
    const char* name;
    const char* text;
    const char* problem;  // after "Settings file <path>: "
};

// Cases print as their names in test listings.
void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class BadAdsFileTest : public ModuleFixture, public testing::WithParamInterface<BadFileCase> {};

// The module settings still load; the advertising asset counts as missing.
TEST_P(BadAdsFileTest, IsOneErrorLineNamingTheFileAndMemberAndTheAssetIsMissing) {
    // Writes the files by hand because WriteSettings would dump the `ads` object, which can't
    // express broken text.
    dir.Write("Settings/MonetizationSettings.json", module.dump());
    dir.Write("Settings/AdsSettings.json", GetParam().text);
    const auto settings =
        SettingsAssets::LoadMonetizationSettings(world->assets, "MonetizationSettings");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->AdsSettings());
    ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.texts());
    EXPECT_EQ(log.lines()[0].level, Engine::LogLevel::Error);
    // The message holds the full path on disk, because the file was loaded through the asset root
    // and not parsed from memory.
    EXPECT_EQ(log.lines()[0].text, "Settings file " + (dir / "Settings/AdsSettings.json").string() +
                                       ": " + GetParam().problem);
}

// FirstProblemOnly has two wrong members but expects one message, so reading stops at the first.
// 1e39 is a valid double but too large for a float. 4294967300 is 2^32 + 4: cut to 32 bits it
// would become 4, the default, and the mistake would go unseen. Members inside a container are
// named by their dotted path.
INSTANTIATE_TEST_SUITE_P(
    Files, BadAdsFileTest,
    testing::Values(
        BadFileCase{"Truncated", R"({"bannerType": "Dummy",)", "not valid JSON"},
        BadFileCase{"NotAnObject", "[1, 2]", "the file must hold one JSON object"},
        BadFileCase{"FloatAsString", R"({"interstitialStartDelay": "40"})",
                    "member \"interstitialStartDelay\" must be a number"},
        BadFileCase{"FirstProblemOnly", R"({"loadAdsOnStart": 1, "loadingMessage": 2})",
                    "member \"loadAdsOnStart\" must be true or false"},
        BadFileCase{"NestedMember", R"({"adMobContainer": {"appOpenAdExpirationHoursTime": 4.5}})",
                    "member \"adMobContainer.appOpenAdExpirationHoursTime\" must be a whole "
                    "number"},
        BadFileCase{"FloatOutOfRange", R"({"loadingAdDuration": 1e39})",
                    "member \"loadingAdDuration\" must be a number between -3.4e38 and 3.4e38"},
        BadFileCase{"WholeNumberOutOfRange",
                    R"({"adMobContainer": {"appOpenAdExpirationHoursTime": 4294967300}})",
                    "member \"adMobContainer.appOpenAdExpirationHoursTime\" must be a whole "
                    "number between -2147483648 and 2147483647"},
        BadFileCase{"NestedEnum", R"({"dummyContainer": {"bannerPosition": "Left"}})",
                    "member \"dummyContainer.bannerPosition\" must be one of Bottom, Top or its "
                    "number 0 to 1"},
        BadFileCase{"ContainerNotAnObject", R"({"adMobContainer": "AdMob"})",
                    "member \"adMobContainer\" must be an object"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two halves differ in how far a problem reaches: without the advertising file the module
// settings still load, but a bad member in the module file leaves no settings at all.
TEST_F(SettingsTest, BadModuleSettingsFileOrMissingAssetsAreReportedByFile) {
    // A missing advertising asset: the module settings load without it.
    dir.Write("Settings/MonetizationSettings.json", R"({"adsSettings": "Elsewhere"})");
    auto settings = SettingsAssets::LoadMonetizationSettings(world->assets, "MonetizationSettings");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->AdsSettings());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Settings file " +
                                                    (dir / "Settings/Elsewhere.json").string() +
                                                    ": cannot read the file"});
    // Drops the first half's message so that the count below covers the second file alone.
    log.Clear();

    // One element that is not a string spoils the whole list; the valid "a" is not kept.
    dir.Write("Settings/MonetizationSettings.json", R"({"testDevices": ["a", 7]})");
    settings = SettingsAssets::LoadMonetizationSettings(world->assets, "MonetizationSettings");
    EXPECT_FALSE(settings);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("MonetizationSettings.json: member \"testDevices\" must be "
                                       "an array of strings"),
              std::string::npos);
}

TEST_F(SettingsTest, UnknownMembersAreWarnedAboutAndIgnored) {
    const auto settings = Parse({{"bannerTyp", "AdMob"}, {"dummyContainer", {{"edge", 1}}}});
    ASSERT_TRUE(settings);
    // The misspelled member doesn't reach the real one, which keeps its default although the file
    // says AdMob.
    EXPECT_EQ(settings->BannerType(), AdProvider::Dummy);
    // The container reports its unknown member before the outer object does, although "bannerTyp"
    // comes first in the dumped text, where members are sorted by name. Changing the order in
    // which objects are checked changes this list.
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"Settings file Settings/AdsSettings.json: unknown member "
                                        "\"dummyContainer.edge\" is ignored",
                                        "Settings file Settings/AdsSettings.json: unknown member "
                                        "\"bannerTyp\" is ignored"}));
    EXPECT_EQ(log.lines()[0].level, Engine::LogLevel::Warning);
}

// The three providers are the input, one for each ad format; the two flags are what the settings
// should then report.
struct ProviderQueryCase {
    const char* name;
    AdProvider banner, interstitial, rewarded;
    bool dummyEnabled;
    bool admobEnabled;
};

// Cases print as their names in test listings.
void PrintTo(const ProviderQueryCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs no World or files, so it does without the module fixture and the test captures the log
// itself.
class ProviderQueryTest : public testing::TestWithParam<ProviderQueryCase> {};

TEST_P(ProviderQueryTest, FollowTheThreeFormatSettings) {
    const ProviderQueryCase& c = GetParam();
    TestSupport::LogCapture quiet;
    // Uses the enum names as member values, so this also relies on EnumName giving the spelling
    // that the parser accepts.
    const auto settings = Parse({{"bannerType", EnumName(c.banner)},
                                 {"interstitialType", EnumName(c.interstitial)},
                                 {"rewardedVideoType", EnumName(c.rewarded)}});
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->IsDummyEnabled(), c.dummyEnabled);
    EXPECT_EQ(settings->IsModuleEnabled(AdProvider::Dummy), c.dummyEnabled);
    EXPECT_EQ(settings->IsModuleEnabled(AdProvider::AdMob), c.admobEnabled);
    // Disable means that a format has no provider, so it doesn't count as an enabled module even
    // when all three formats are set to it.
    EXPECT_FALSE(settings->IsModuleEnabled(AdProvider::Disable));
}

// OnlyRewardedDummy shows that one format is enough to enable a provider, and BannerAdMob that two
// providers can be enabled together.
INSTANTIATE_TEST_SUITE_P(
    Formats, ProviderQueryTest,
    testing::Values(ProviderQueryCase{"AllDisabled", AdProvider::Disable, AdProvider::Disable,
                                      AdProvider::Disable, false, false},
                    ProviderQueryCase{"OnlyRewardedDummy", AdProvider::Disable, AdProvider::Disable,
                                      AdProvider::Dummy, true, false},
                    ProviderQueryCase{"BannerAdMob", AdProvider::AdMob, AdProvider::Dummy,
                                      AdProvider::Dummy, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, UpdateDataReappliesTheSwitchesButKeepsTheSettings) {
    module = {{"adsSettings", "AdsSettings"}, {"isModuleActive", false}, {"debugMode", true}};
    const auto first = WriteSettings();
    Monetization::Init(first);
    EXPECT_FALSE(Monetization::IsActive());
    EXPECT_TRUE(Monetization::DebugMode());
    EXPECT_FALSE(Monetization::VerboseLogging());

    // The new object leaves out the module and debug switches, so they return to their defaults,
    // active and not debugging. UpdateData therefore applies every switch and not just those the
    // file mentions.
    module = {{"verboseLogging", true}};
    const auto second = WriteSettings();
    Monetization::UpdateData(*second);
    EXPECT_TRUE(Monetization::IsActive());
    EXPECT_FALSE(Monetization::DebugMode());
    EXPECT_TRUE(Monetization::VerboseLogging());
    // Compares the pointers: the front still holds the object from Init. After UpdateData the
    // switches can thus differ from what Settings() says, as the inactive first settings do here.
    EXPECT_EQ(Monetization::Settings(), first);
}

// Tests the start from a scene file, with no direct Init call. The base SetUp runs first because
// it creates the World; the component types are then registered so that the scene can name one.
class BootstrapTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        RegisterMonetizationComponents();
    }
    // Writes the scene but not the settings it names, so each test decides whether that asset
    // exists. The result tells whether the scene loaded, not whether the module started.
    bool LoadBootScene() {
        dir.Write("Scenes/Boot.json", R"({"objects": [{"name": "MonetizationInit",
            "components": [{"type": "MonetizationInitModule",
                            "settings": "MonetizationSettings"}]}]})");
        return world->LoadSceneNow("Boot");
    }
};

TEST_F(BootstrapTest, StartsTheModuleWhenTheSceneLoads) {
    // An inactive module still starts its manager: the switch is stored and reported, but the
    // checks below find the manager initialized and its executor object in the World.
    module["isModuleActive"] = false;
    WriteSettings();
    ASSERT_TRUE(LoadBootScene());
    EXPECT_TRUE(AdsManager::IsInitialized()) << "started in the load, before any frame";
    EXPECT_FALSE(Monetization::IsActive());
    ASSERT_TRUE(Monetization::Settings());
    EXPECT_TRUE(Monetization::Settings()->VerboseLogging());
    EXPECT_TRUE(world->Find("[Ad Event Executor]"));

    // The first scene loaded again: the front takes the settings again, the manager refuses.
    module["verboseLogging"] = false;
    WriteSettings();
    ASSERT_TRUE(LoadBootScene());
    EXPECT_FALSE(Monetization::VerboseLogging());
    // The log is not cleared between the loads, so the single line shows that the first start was
    // accepted and only the second refused.
    EXPECT_EQ(log.Count("[AdsManager]: Module is already initialized!"), 1u);
}

// Also with verbose logging off in the settings: the front never took it.
TEST_F(BootstrapTest, WithoutItsSettingsAssetItLogsOneErrorAndTheModuleStaysOff) {
    // The scene loads even though its component finds no settings: the failure is logged and
    // doesn't make the load fail.
    ASSERT_TRUE(LoadBootScene());
    EXPECT_FALSE(AdsManager::IsInitialized());
    EXPECT_FALSE(Monetization::Settings());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(log.texts());
    // The loader reports the unreadable file first; the start-up component then reports that it
    // has nothing to start with.
    EXPECT_NE(lines[0].text.find("MonetizationSettings.json: cannot read the file"),
              std::string::npos);
    EXPECT_EQ(lines[1].text, "[Monetization]: MonetizationSettings is not assigned!");
    EXPECT_EQ(lines[1].level, Engine::LogLevel::Error);

    Answers answers;
    // With the manager not started, the request isn't answered inside the call. Its answer is
    // queued like the empty event below, which makes two entries.
    AdsManager::ShowRewardBasedVideo(answers.Callback(), true);
    AdsManager::CallEventInMainThread([] {});
    EXPECT_EQ(AdsManager::QueuedEventCount(), 2u);
    Step(10);
    EXPECT_TRUE(answers.results.empty()) << "no executor drains the queue";
    // Drains the queue by hand, doing what an executor would do in a frame. The waiting request is
    // then answered with false, exactly once.
    AdsManager::Update();
    EXPECT_EQ(answers.results, std::vector<bool>{false});
}

}  // namespace
}  // namespace QuillmoorTest
