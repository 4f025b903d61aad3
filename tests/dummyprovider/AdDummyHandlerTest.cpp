// The test ad provider through the ads manager: the overlay it builds, the banner at either
// edge, interstitials and rewarded videos answered by the overlay's buttons, and the provider's
// operations before it has an overlay.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/ScreenInsets.h"
#include "engine/ui/UiLayout.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Advertisement/Providers/Dummy/AdDummyController.h"
#include "quillmoor/Monetization/Advertisement/Providers/Dummy/AdDummyHandler.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/Platform.h"
#include "quillmoor/Monetization/SettingsAssets.h"
#include "tests/core/TestSupport.h"

namespace {

using Engine::GameObject;
using nlohmann::json;
using Quillmoor::AdProvider;
using Quillmoor::AdsManager;
using Quillmoor::AdType;

// Absolute tolerance, in pixels, for rectangle and inset comparisons. The canvas scale is a
// computed float, so exact equality would be too strict for edges such as 42 or 918.
constexpr float EPS = 1e-3f;

// Time stands still until a test assigns `now`; stepping the world does not move it. That is what
// lets the interstitial test compare lock times exactly.
class FakeClock : public Engine::IUnscaledClock {
public:
    double Now() const override { return now; }
    double now = 10.0;
};

// Provider events as the manager raises them, in order.
struct RaisedEvent {
    std::string kind;
    AdProvider provider;
    AdType adType;
    // Compares all three fields, so comparing two event lists checks kind, provider, format, order
    // and number of events at once.
    bool operator==(const RaisedEvent&) const = default;
};

// Holds a private settings directory, a hand-set clock, a world and the log of provider events.
// Start is left to each test, because some must change the screen size or the settings first and
// one checks a provider that was not initialised.
class DummyProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ads manager is used through static calls, so its state is not tied to this fixture.
        // Resetting before and after a test keeps settings, listeners and queued events from
        // leaking into the next one.
        Quillmoor::Testing::ResetModule();
        Quillmoor::Platform::SetClock(&clock_);
        world_ = std::make_unique<Engine::World>();
        // Exactly half of the 1080 x 1920 reference size on both axes, so the overlay's canvas
        // scale is 0.5 and 84 units come out as 42 pixels.
        world_->screen = {540, 960};
        // The asset root has to be this directory before Start, which writes the settings files
        // there and then loads them by name.
        world_->assets.SetRoot(dir_.path());
        world_->prefs.Open((dir_ / "prefs.json").string());
        dir_.Write("Scenes/Other.json", R"({"objects": []})");
    }

    void TearDown() override {
        // The world's objects go first, while the module and the clock are still in place. The
        // clock pointer is cleared last, since clock_ is a member and dies with the fixture.
        world_.reset();
        Quillmoor::Testing::ResetModule();
        Quillmoor::Platform::SetClock(nullptr);
    }

    // Starts the module with every format on the test provider, no consent step and these
    // changes to the advertising settings; records the provider events.
    void Start(const json& adsChanges = json::object()) {
        // Defaults first, then the test's changes on top. The merge works on top-level keys: a
        // given key replaces its default whole, and a new one such as dummyContainer is added
        // beside the three formats.
        json ads = {{"bannerType", "Dummy"},
                    {"interstitialType", "Dummy"},
                    {"rewardedVideoType", "Dummy"},
                    {"isUMPEnabled", false}};
        ads.update(adsChanges);
        dir_.Write("Settings/AdsSettings.json", ads.dump());
        // This file refers to the one above by its name without extension, so both must be on disk
        // before the load below.
        dir_.Write("Settings/MonetizationSettings.json", R"({"adsSettings": "AdsSettings"})");
        auto settings = Quillmoor::SettingsAssets::LoadMonetizationSettings(world_->assets,
                                                                            "MonetizationSettings");
        // A failed ASSERT in a helper returns from the helper alone. The test body goes on after
        // Start, so tests check the overlay pointer before using it.
        ASSERT_TRUE(settings && settings->AdsSettings());
        Quillmoor::Monetization::Init(settings);
        AdsManager::Init(settings);
        // The listeners are added after initialisation but before the first frame, so events
        // raised during that frame are already recorded.
        AdsManager::AdDisplayed.Add(Recorder("displayed"));
        AdsManager::AdClosed.Add(Recorder("closed"));
        AdsManager::AdLoaded.Add(Recorder("loaded"));
        Frame();
    }

    // Builds one listener per event kind. The closure keeps its own copy of `kind` but points back
    // at the fixture, so it must not be called once the fixture is gone; TearDown resets the
    // module before that.
    AdsManager::AdsEventsCallback Recorder(std::string kind) {
        return [this, kind](AdProvider provider, AdType adType) {
            events_.push_back({kind, provider, adType});
        };
    }

    // Manager events and answers to callers are checked after a frame, not straight after the call
    // that causes them. Start already runs one frame; tests that need the ads loaded run a second.
    void Frame() { world_->Step(1.0f / 60.0f); }

    // Searches the world on each call, so it gives null as long as there is no overlay and would
    // find a replacement if one were built.
    Quillmoor::AdDummyController* Overlay() const {
        return world_->FindObjectOfType<Quillmoor::AdDummyController>();
    }

    // A click on the first active button of that name, as the runner's click event gives it.
    bool Click(const std::string& name) {
        GameObject* object = world_->Find(name);
        auto* button = object ? object->GetComponent<Engine::Button>() : nullptr;
        // False for a missing object, for an object without a button and for a press that the
        // button refuses, so one ASSERT_TRUE on Click covers all three.
        return button && button->Press();
    }

    // The element's rectangle in screen pixels.
    Engine::UiRect ScreenRect(const GameObject& object) const {
        Engine::UiRect rect;
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(Engine::ElementRect(object, rect));
        // Element rectangles come in canvas units, and the overlay's scale turns them into pixels:
        // at 540 x 960 a top of 84 becomes 84 * 0.5 = 42. The overlay must exist when this is
        // called.
        const float scale = Overlay()->gameObject().GetComponent<Engine::Canvas>()->scaleFactor();
        return {rect.min * scale, rect.max * scale};
    }

    // Keeps the order in which the events were raised, so back() is the latest event of that kind.
    std::vector<RaisedEvent> Raised(const std::string& kind) const {
        std::vector<RaisedEvent> out;
        for (const RaisedEvent& e : events_) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }

    TestSupport::TempDir dir_;
    FakeClock clock_;
    std::unique_ptr<Engine::World> world_;
    // Also collects the load reports of the start-up frames; tests that compare the whole list
    // clear it just before the step they examine.
    std::vector<RaisedEvent> events_;
};

TEST_F(DummyProviderTest, TheOverlayPersistsOnTopOfEverythingAndStartsHidden) {
    // With loading at start turned off no banner appears by itself, so all three panels can be
    // checked in their hidden state.
    Start({{"loadAdsOnStart", false}});
    Quillmoor::AdDummyController* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    GameObject& root = overlay->gameObject();
    EXPECT_EQ(root.name, "[Ad Dummy Controller]");
    const auto* canvas = root.GetComponent<Engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, Engine::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->sortingOrder, 9999);
    const auto* scaler = root.GetComponent<Engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->uiScaleMode, Engine::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution, Engine::Vec2(1080, 1920));
    // Width and height count equally in the scale. On the fixture's screen both ratios are 0.5
    // (540/1080 and 960/1920), so the result is 0.5 whatever the weight.
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
    EXPECT_NE(root.GetComponent<Engine::GraphicRaycaster>(), nullptr);
    EXPECT_FALSE(overlay->IsBannerShown());
    EXPECT_FALSE(overlay->IsInterstitialShown());
    EXPECT_FALSE(overlay->IsRewardedVideoShown());

    ASSERT_TRUE(world_->LoadSceneNow("Other"));
    Frame();
    // Compares pointers: the very same component must survive the scene change, not a freshly
    // built copy.
    EXPECT_EQ(Overlay(), overlay);
}

// The layout table at the reference size (one canvas unit per pixel): where each element sits,
// its colour, and its label.
struct Element {
    const char* path;  // below the overlay's root
    Engine::UiRect rect;
    Engine::Color color;
    const char* text;  // the label of this element or of its "Text" child; "" for none
    // Read only for rows with a label; rows whose text is empty carry 0.
    int fontSize;
};

TEST_F(DummyProviderTest, TheOverlayFollowsItsLayoutTable) {
    // Brings the canvas scale to 1, so table values can be compared with pixels directly. On the
    // fixture's usual screen each of them would have to be halved.
    world_->screen = {1080, 1920};
    Start({{"loadAdsOnStart", false}});
    Quillmoor::AdDummyController* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    // Calls the controller directly instead of going through the manager, so all three panels are
    // visible together and one pass can measure them.
    overlay->ShowBanner();
    overlay->ShowInterstitial();
    overlay->ShowRewardedVideo();
    const Engine::Color white{1, 1, 1, 1};
    // Y grows upwards from the bottom edge, and the panels' contents are centred on (540, 960).
    // The interstitial title, 80 high, has its centre 50 above the middle: 960 + 50 = 1010, giving
    // 970 to 1050. Its button, 60 high, sits 80 below: 880, giving 850 to 910.
    const Element table[] = {
        {"Dummy Banner", {{0, 0}, {1080, 84}}, {0.2f, 0.6f, 0.2f, 0.9f}, "", 0},
        {"Dummy Banner/Text", {{0, 0}, {1080, 84}}, white, "TEST BANNER", 28},
        {"Dummy Interstitial", {{0, 0}, {1080, 1920}}, {0.1f, 0.1f, 0.1f, 0.95f}, "", 0},
        {"Dummy Interstitial/Title", {{240, 970}, {840, 1050}}, white, "TEST INTERSTITIAL", 36},
        {"Dummy Interstitial/Button_CLOSE",
         {{390, 850}, {690, 910}},
         {0.8f, 0.2f, 0.2f, 1},
         "CLOSE",
         24},
        {"Dummy Rewarded Video", {{0, 0}, {1080, 1920}}, {0.1f, 0.1f, 0.3f, 0.95f}, "", 0},
        {"Dummy Rewarded Video/Title",
         {{240, 1000}, {840, 1080}},
         white,
         "TEST REWARDED VIDEO",
         36},
        {"Dummy Rewarded Video/Button_CLOSE",
         {{390, 910}, {690, 970}},
         {0.8f, 0.2f, 0.2f, 1},
         "CLOSE",
         24},
        {"Dummy Rewarded Video/Button_GET REWARD",
         {{390, 810}, {690, 870}},
         {0.2f, 0.6f, 0.2f, 1},
         "GET REWARD",
         24},
    };
    for (const Element& e : table) {
        SCOPED_TRACE(e.path);
        Engine::Transform* found = overlay->transform().Find(e.path);
        ASSERT_NE(found, nullptr);
        GameObject& object = found->gameObject();
        const Engine::UiRect rect = ScreenRect(object);
        EXPECT_NEAR(rect.min.x, e.rect.min.x, EPS);
        EXPECT_NEAR(rect.min.y, e.rect.min.y, EPS);
        EXPECT_NEAR(rect.max.x, e.rect.max.x, EPS);
        EXPECT_NEAR(rect.max.y, e.rect.max.y, EPS);
        const auto* graphic = object.GetComponent<Engine::Graphic>();
        ASSERT_NE(graphic, nullptr);
        EXPECT_EQ(graphic->color, e.color);
        // Rows without a button skip this check.
        if (auto* button = object.GetComponent<Engine::Button>()) {
            EXPECT_EQ(button->graphic(), graphic) << "the button tints its own image";
        }
        if (*e.text == '\0') continue;
        // A title or banner text is its own label, while a button keeps its label in a child named
        // "Text". The size check at the end therefore says something new only for buttons; for the
        // others it compares an element with itself.
        const Engine::Transform* labelled =
            object.GetComponent<Engine::Text>() ? found : found->Find("Text");
        ASSERT_NE(labelled, nullptr);
        const auto* label = labelled->gameObject().GetComponent<Engine::Text>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, e.text);
        EXPECT_EQ(label->fontSize, e.fontSize);
        EXPECT_EQ(label->alignment, Engine::TextAnchor::MiddleCenter);
        EXPECT_EQ(label->color, white);
        EXPECT_EQ(ScreenRect(labelled->gameObject()).size(), rect.size()) << "fills its parent";
    }
    // Created banner, interstitial, rewarded: each full-screen panel covers what came before.
    Engine::CanvasLayout layout;
    LayoutCanvas(*overlay->gameObject().GetComponent<Engine::Canvas>(), layout);
    std::vector<std::string> order;
    for (const Engine::UiElement& e : layout.elements) {
        // Direct children of the root alone are collected, which leaves out titles, buttons and
        // labels and keeps the panels in layout order.
        if (e.graphic->gameObject().parent() == &overlay->gameObject())
            order.push_back(e.graphic->gameObject().name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Dummy Banner", "Dummy Interstitial",
                                               "Dummy Rewarded Video"}));
}

struct Edge {
    const char* position;
    Engine::UiRect pixels;  // on a 540 x 960 screen, where 84 units are 42 pixels
    float top, bottom;      // the bands it reserves
};

// gtest finds this through the type's namespace and prints the edge's name in failure messages
// instead of the raw bytes.
void PrintTo(const Edge& edge, std::ostream* os) {
    *os << edge.position;
}

class BannerEdge : public DummyProviderTest, public ::testing::WithParamInterface<Edge> {};

TEST_P(BannerEdge, TheFirstAdsShowAFullWidthStripAlongTheChosenEdge) {
    const Edge& edge = GetParam();
    // loadAdsOnStart is left alone here, so the banner comes up by itself within the two frames,
    // without a call to ShowBanner.
    Start({{"dummyContainer", {{"bannerPosition", edge.position}}}});
    Frame();
    Quillmoor::AdDummyController* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->IsBannerShown());
    EXPECT_EQ(Quillmoor::EnumName(overlay->BannerEdge()), edge.position);
    const Engine::UiRect rect = ScreenRect(*overlay->bannerObject.Get());
    EXPECT_NEAR(rect.min.x, edge.pixels.min.x, EPS);
    EXPECT_NEAR(rect.min.y, edge.pixels.min.y, EPS);
    EXPECT_NEAR(rect.max.x, edge.pixels.max.x, EPS);
    EXPECT_NEAR(rect.max.y, edge.pixels.max.y, EPS);
    // The strip must reserve its height at its own edge and nothing at the opposite one, so
    // content can keep clear of it.
    const Engine::ScreenInsets insets = Engine::ReservedScreenInsets(*world_);
    EXPECT_NEAR(insets.top, edge.top, EPS);
    EXPECT_NEAR(insets.bottom, edge.bottom, EPS);
    EXPECT_EQ(Raised("loaded").back(), (RaisedEvent{"loaded", AdProvider::Dummy, AdType::Banner}));
}

// The strip is 84 * 0.5 = 42 pixels high. At the top it spans 960 - 42 = 918 to 960, because y is
// measured from the bottom.
INSTANTIATE_TEST_SUITE_P(Cases, BannerEdge,
                         ::testing::Values(Edge{"Bottom", {{0, 0}, {540, 42}}, 0, 42},
                                           Edge{"Top", {{0, 918}, {540, 960}}, 42, 0}),
                         [](const auto& info) { return std::string(info.param.position); });

TEST_F(DummyProviderTest, DestroyBannerThenShowBannerShowsTheSameStripAgain) {
    Start();
    Frame();
    Quillmoor::AdDummyController* overlay = Overlay();
    ASSERT_TRUE(overlay && overlay->IsBannerShown());
    // Kept to prove identity later: destroying the banner hides this object, and showing it again
    // must reuse it. No frame is run after either call, so both take effect at once.
    GameObject* strip = overlay->bannerObject.Get();
    AdsManager::DestroyBanner();
    EXPECT_FALSE(overlay->IsBannerShown());
    EXPECT_EQ(overlay->bannerObject.Get(), strip) << "nothing is destroyed";
    AdsManager::ShowBanner();
    EXPECT_TRUE(overlay->IsBannerShown());
    EXPECT_EQ(overlay->bannerObject.Get(), strip);
}

TEST_F(DummyProviderTest, AnInterstitialClosedAnswersTrueAndResetsTheLockOnDisplayAndClose) {
    Start();
    Frame();
    ASSERT_TRUE(AdsManager::IsInterstitialLoaded());
    std::vector<bool> answers;
    // Drops the load reports from start-up, so the final comparison sees just what the show and
    // the close raise.
    events_.clear();

    clock_.now = 100.0;
    AdsManager::ShowInterstitial([&](bool result) { answers.push_back(result); }, true);
    Frame();
    ASSERT_TRUE(Overlay()->IsInterstitialShown());
    EXPECT_FALSE(AdsManager::IsInterstitialLoaded());
    // The lock lies 30 seconds ahead of the clock: 100 + 30 = 130 when displayed, and 150 + 30 =
    // 180 once closed. Moving the clock between the two steps shows that closing sets it anew.
    EXPECT_DOUBLE_EQ(AdsManager::LastInterstitialTime(), 130.0) << "displayed: locked again";
    EXPECT_TRUE(answers.empty()) << "no answer while the panel is on screen";

    clock_.now = 150.0;
    ASSERT_TRUE(Click("Button_CLOSE"));
    EXPECT_FALSE(Overlay()->IsInterstitialShown());
    // The panel is hidden within the click itself, but the caller's answer and the closed event
    // are checked after this frame.
    Frame();
    // Comparing the whole vector also proves that the caller was answered exactly once.
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_DOUBLE_EQ(AdsManager::LastInterstitialTime(), 180.0) << "closed: locked again";
    EXPECT_EQ(events_,
              (std::vector<RaisedEvent>{{"displayed", AdProvider::Dummy, AdType::Interstitial},
                                        {"closed", AdProvider::Dummy, AdType::Interstitial}}));
    EXPECT_FALSE(AdsManager::IsInterstitialLoaded()) << "a shown interstitial is not reloaded";
}

struct RewardedButton {
    // Suffix of the generated test name. It is separate from the object name because gtest allows
    // no spaces there, and "Button_GET REWARD" has one.
    const char* name;
    const char* button;
    bool answer;
};

void PrintTo(const RewardedButton& button, std::ostream* os) {
    *os << button.button;
}

class RewardedVideoButton : public DummyProviderTest,
                            public ::testing::WithParamInterface<RewardedButton> {};

// Both buttons end the video in the same way, with displayed and then closed raised and the ad
// used up. Only the answer differs: true for the reward button, false for the close button.
TEST_P(RewardedVideoButton, AnswersTheCallerAndClosesTheVideo) {
    const RewardedButton& p = GetParam();
    Start();
    Frame();
    ASSERT_TRUE(AdsManager::IsRewardBasedVideoLoaded());
    std::vector<bool> answers;
    events_.clear();
    AdsManager::ShowRewardBasedVideo([&](bool result) { answers.push_back(result); });
    Frame();
    ASSERT_TRUE(Overlay()->IsRewardedVideoShown());
    // Both full-screen panels have a child called Button_CLOSE, and the interstitial comes first
    // in the overlay. It has to be hidden for Click to reach the rewarded video's button.
    EXPECT_FALSE(Overlay()->IsInterstitialShown());
    ASSERT_TRUE(Click(p.button)) << "the visible panel's button is the one found";
    EXPECT_FALSE(Overlay()->IsRewardedVideoShown());
    Frame();
    EXPECT_EQ(answers, std::vector<bool>{p.answer});
    EXPECT_EQ(events_,
              (std::vector<RaisedEvent>{{"displayed", AdProvider::Dummy, AdType::RewardedVideo},
                                        {"closed", AdProvider::Dummy, AdType::RewardedVideo}}));
    EXPECT_FALSE(AdsManager::IsRewardBasedVideoLoaded());
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedVideoButton,
                         ::testing::Values(RewardedButton{"Close", "Button_CLOSE", false},
                                           RewardedButton{"GetReward", "Button_GET REWARD", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an overlay only the two requests do anything: they set their flags and report the
// load; shows and banners are ignored.
TEST_F(DummyProviderTest, BeforeInitialisationOnlyTheRequestsWork) {
    // Built directly, without Start, so this provider has no controller to draw with.
    Quillmoor::AdDummyHandler provider(AdProvider::Dummy);
    provider.ShowBanner();
    provider.ShowInterstitial({});
    provider.ShowRewardedVideo({});
    EXPECT_EQ(AdsManager::QueuedEventCount(), 0u);
    provider.RequestInterstitial();
    provider.RequestRewardedVideo();
    EXPECT_TRUE(provider.IsInterstitialLoaded());
    EXPECT_TRUE(provider.IsRewardedVideoLoaded());
    // No frame has run, so both reports are still waiting in the queue. The earlier count of 0
    // shows that the ignored calls had added nothing.
    EXPECT_EQ(AdsManager::QueuedEventCount(), 2u) << "two load reports";
    provider.ShowInterstitial({});
    // An ignored show must not use up the loaded flag.
    EXPECT_TRUE(provider.IsInterstitialLoaded()) << "nothing was shown";
    EXPECT_EQ(provider.Controller(), nullptr);
    EXPECT_EQ(world_->Find("[Ad Dummy Controller]"), nullptr);
}

}  // namespace
