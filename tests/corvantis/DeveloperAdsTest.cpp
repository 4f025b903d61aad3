// The panel's advertisement buttons against a provider that records what the manager asks of
// it and answers show requests as told.
#include <memory>

#include "DevPanelFixture.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/ModuleTesting.h"

namespace TangleHop::Testing {
namespace {

using Lines = std::vector<std::string>;
using Quillmoor::AdProvider;
using Quillmoor::AdsManager;
using Quillmoor::AdType;

struct ProviderCalls {
    int showBanner = 0;
    int hideBanner = 0;
    int requestInterstitial = 0;
    int showInterstitial = 0;
    int requestRewarded = 0;
    int showRewarded = 0;
    bool answer = true;  // the answer to every show request

    bool operator==(const ProviderCalls&) const = default;
};

// Stands in for the test provider: always loaded, answering through the manager as a real
// provider does, and reporting a closed interstitial so that the manager locks the next one.
class RecordingProvider final : public Quillmoor::AdProviderHandler {
public:
    explicit RecordingProvider(ProviderCalls& calls)
        : AdProviderHandler(AdProvider::Dummy), calls_(calls) {}

    void ShowBanner() override { ++calls_.showBanner; }
    void HideBanner() override { ++calls_.hideBanner; }
    void DestroyBanner() override {}
    void RequestInterstitial() override { ++calls_.requestInterstitial; }
    void ShowInterstitial(AdvertisementCallback) override {
        ++calls_.showInterstitial;
        OnProviderAdClosed(AdType::Interstitial);
        AdsManager::ExecuteInterstitialCallback(calls_.answer);
    }
    bool IsInterstitialLoaded() override { return true; }
    void RequestRewardedVideo() override { ++calls_.requestRewarded; }
    void ShowRewardedVideo(AdvertisementCallback) override {
        ++calls_.showRewarded;
        AdsManager::ExecuteRewardVideoCallback(calls_.answer);
    }
    bool IsRewardedVideoLoaded() override { return true; }

protected:
    Quillmoor::Awaitable<bool> InitProviderAsync() override {
        return Quillmoor::Awaitable<bool>::FromResult(true);
    }

private:
    ProviderCalls& calls_;
};

class DeveloperAds : public DevPanelFixture {
protected:
    void SetUp() override {
        DevPanelFixture::SetUp();
        Quillmoor::Testing::SetProviderFactory([this] {
            std::vector<std::unique_ptr<Quillmoor::AdProviderHandler>> providers;
            providers.push_back(std::make_unique<RecordingProvider>(calls));
            return providers;
        });
    }

    // A session with the provider started (after the consent step) and the panel open; the
    // start-up requests are forgotten.
    std::unique_ptr<HeadlessSession> OpenPanel() {
        auto session = StartSession();
        StepUntilAdsStarted(*session);
        session->Step({Click(0, "DeveloperButton")});
        const auto* provider = AdsManager::ActiveProvider(AdProvider::Dummy);
        EXPECT_TRUE(provider && provider->IsInitialized()) << "the recording provider started";
        calls = ProviderCalls{.answer = calls.answer};
        return session;
    }

    // Clicks the button and runs a few frames for the manager's answers.
    static std::vector<json> ClickAndWait(HeadlessSession& session, const std::string& button) {
        std::vector<json> frames{session.Step({Click(0, button)})};
        for (int i = 0; i < 3; ++i)
            frames.push_back(session.Step({}));
        return frames;
    }

    ProviderCalls calls;
};

struct AdButtonCase {
    const char* name;
    const char* button;
    bool answer;
    Lines lines;
    ProviderCalls expected;
};

void PrintTo(const AdButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class AdButtons : public DeveloperAds, public ::testing::WithParamInterface<AdButtonCase> {};

TEST_P(AdButtons, LogThenDriveTheManagerAndRequestAgainAfterAnAnswer) {
    const AdButtonCase& c = GetParam();
    calls.answer = c.answer;
    auto session = OpenPanel();
    const auto frames = ClickAndWait(*session, c.button);
    EXPECT_EQ(DevLines(frames), c.lines);
    ProviderCalls expected = c.expected;
    expected.answer = c.answer;
    EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    DevPanel, AdButtons,
    ::testing::Values(
        AdButtonCase{"ShowBanner",
                     "ShowBannerButton",
                     true,
                     {"[DevSettings] Show Banner"},
                     {.showBanner = 1}},
        AdButtonCase{"HideBanner",
                     "HideBannerButton",
                     true,
                     {"[DevSettings] Hide Banner"},
                     {.hideBanner = 1}},
        AdButtonCase{"RequestInterstitial",
                     "RequestInterstitialButton",
                     true,
                     {"[DevSettings] Request Interstitial"},
                     {.requestInterstitial = 1}},
        AdButtonCase{"RequestRewarded",
                     "RequestRewardedButton",
                     true,
                     {"[DevSettings] Request Rewarded"},
                     {.requestRewarded = 1}},
        // The start-up lock still holds: only ignoring the pacing lets this one through.
        AdButtonCase{
            "InterstitialShownAndClosed",
            "ShowInterstitialButton",
            true,
            {"[DevSettings] Show Interstitial", "[DevSettings] Interstitial closed. Success: True"},
            {.requestInterstitial = 1, .showInterstitial = 1}},
        AdButtonCase{"InterstitialNotShown",
                     "ShowInterstitialButton",
                     false,
                     {"[DevSettings] Show Interstitial",
                      "[DevSettings] Interstitial closed. Success: False"},
                     {.requestInterstitial = 1, .showInterstitial = 1}},
        AdButtonCase{
            "RewardEarned",
            "ShowRewardedButton",
            true,
            {"[DevSettings] Show Rewarded", "[DevSettings] Rewarded closed. Rewarded: True"},
            {.requestRewarded = 1, .showRewarded = 1}},
        AdButtonCase{
            "RewardNotEarned",
            "ShowRewardedButton",
            false,
            {"[DevSettings] Show Rewarded", "[DevSettings] Rewarded closed. Rewarded: False"},
            {.requestRewarded = 1, .showRewarded = 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The manager's pacing (locked again by the first interstitial) and an extra condition that
// refuses everything hold back neither show.
TEST_F(DeveloperAds, ShowInterstitialRightAfterAnInterstitialIsNotHeldBack) {
    auto session = OpenPanel();
    AdsManager::InterstitialConditions.Add([] { return false; });
    ClickAndWait(*session, "ShowInterstitialButton");
    const auto frames = ClickAndWait(*session, "ShowInterstitialButton");
    EXPECT_EQ(calls.showInterstitial, 2);
    EXPECT_EQ(DevLines(frames), (Lines{"[DevSettings] Show Interstitial",
                                       "[DevSettings] Interstitial closed. Success: True"}));
}

}  // namespace
}  // namespace TangleHop::Testing
