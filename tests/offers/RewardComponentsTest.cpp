// The reward button and the no-ads offer against a started ads manager with a fake provider.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "ModuleFixture.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Advertisement/AdsRewardsHolder.h"
#include "quillmoor/Monetization/Advertisement/NoAdsReward.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "quillmoor/Monetization/MonetizationComponents.h"

namespace OffersTesting {
namespace {

using Quillmoor::AdsManager;

// Counts the rewards it grants, and logs them as the base does.
class CountingReward : public Quillmoor::AdsRewardsHolder {
public:
    int granted = 0;

protected:
    void ApplyReward() override {
        ++granted;
        AdsRewardsHolder::ApplyReward();
    }
};

class RewardButtonTest : public ModuleFixture {
protected:
    // The base goes first, since it creates the World that the button and the holder are added to.
    void SetUp() override {
        ModuleFixture::SetUp();
        button = world->CreateObject("Offer")->AddComponent<Engine::Button>();
        holder = world->CreateObject("Holder")->AddComponent<CountingReward>();
        holder->rewardId = "coins";
        holder->rewardButton = button;
        // The listener is added on enabling, after the scene has set the fields.
        holder->SetEnabled(false);
        holder->SetEnabled(true);
    }

    Engine::Button* button = nullptr;
    CountingReward* holder = nullptr;
};

// One press of the button: whether a video is ready, what the provider answers, and the shows,
// grants and log line expected. The line must appear exactly once.
struct VideoCase {
    const char* name;
    bool loaded;
    std::vector<bool> providerAnswers;  // in the order the provider gives them
    int shows;
    int granted;
    const char* line;
};

// Cases print as their names in test listings.
void PrintTo(const VideoCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardButtonAnswers : public RewardButtonTest,
                            public ::testing::WithParamInterface<VideoCase> {};

// Presses once, then steps a frame before the provider answers. The grant count is still 0 right
// after the answers and reaches its final value only after further frames.
TEST_P(RewardButtonAnswers, GrantsOnlyAnEarnedReward) {
    const VideoCase& c = GetParam();
    provider->rewardedLoaded = c.loaded;
    ASSERT_TRUE(button->Press());
    EXPECT_EQ(provider->rewardedShows, c.shows);
    Step();
    for (bool answer : c.providerAnswers)
        FinishVideo(answer);
    EXPECT_EQ(holder->granted, 0) << "answers arrive in a later frame, never inside the call";
    Step();
    Step();
    EXPECT_EQ(holder->granted, c.granted);
    EXPECT_EQ(log.Count(c.line), 1u);
    // Counts granted and refused lines together. In RewardThenClose a delivered close would add a
    // "was not granted" line, making this 2 while the count of the granted line stayed 1.
    EXPECT_EQ(log.Count("[AdsRewardsHolder]: "), 1u) << "one answer per press";
}

// The last argument names each case after its name field, so names must be unique and made of
// letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Rewards, RewardButtonAnswers,
    ::testing::Values(
        // The manager answers false by itself and warns.
        VideoCase{"NoVideoLoaded", false, {}, 0, 0, "Reward 'coins' was not granted."},
        VideoCase{"WatchedToTheReward", true, {true}, 1, 1, "Reward 'coins' granted!"},
        VideoCase{"ClosedBeforeTheReward", true, {false}, 1, 0, "Reward 'coins' was not granted."},
        // A provider reports the reward and then the close; only the first answer counts.
        VideoCase{"RewardThenClose", true, {true, false}, 1, 1, "Reward 'coins' granted!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaves rewardedLoaded as the fake starts with it, so this relies on no video being loaded by
// default.
TEST_F(RewardButtonTest, NoVideoLoadedWarnsThatItIsNotLoaded) {
    button->Press();
    Step();
    EXPECT_TRUE(log.Has("[AdsManager]: Rewarded video is not loaded yet."));
}

// A press while disabled must not reach the provider. The holder is then enabled twice with a
// disabling between, so a listener that disabling failed to remove would still be there at the
// last press.
TEST_F(RewardButtonTest, ListensOnlyWhileEnabledAndOnlyOnce) {
    provider->rewardedLoaded = true;
    holder->SetEnabled(false);
    button->Press();
    EXPECT_EQ(provider->rewardedShows, 0);
    holder->SetEnabled(true);
    holder->SetEnabled(false);
    holder->SetEnabled(true);
    button->Press();
    EXPECT_EQ(provider->rewardedShows, 1) << "one listener after enabling twice";
}

// The holder goes away between the press and the answer. The log is checked instead of the grant
// count because the holder must not be read once destroyed; finding no line at all also rules out
// a refusal.
TEST_F(RewardButtonTest, OfferDestroyedBeforeTheAnswerGrantsNothing) {
    provider->rewardedLoaded = true;
    button->Press();
    world->Destroy(&holder->gameObject());
    Step();
    FinishVideo(true);
    Step();
    EXPECT_FALSE(log.Has("[AdsRewardsHolder]"));
}

class NoAdsOfferTest : public ModuleFixture {
protected:
    // An offer object and, apart from it, its enabled NoAdsReward.
    Engine::GameObject* AddOffer(const std::string& name, bool enabled = true) {
        Engine::GameObject* offer = world->CreateObject(name);
        auto* reward = world->CreateObject(name + "Holder")->AddComponent<Quillmoor::NoAdsReward>();
        reward->noAdsOfferObject = offer;
        // Disabled and enabled again so that enabling happens with the offer object already set.
        // With enabled false it stays disabled and the offer keeps its active state.
        reward->SetEnabled(false);
        if (enabled) reward->SetEnabled(true);
        rewards.push_back(reward);
        return offer;
    }

    // In the order of the AddOffer calls, so index 0 is the first offer. The World owns the
    // components, and these pointers dangle once it is reset.
    std::vector<Quillmoor::NoAdsReward*> rewards;
};

TEST_F(NoAdsOfferTest, ApplyingOneOfferHidesEveryEnabledOffer) {
    Engine::GameObject* first = AddOffer("First");
    Engine::GameObject* second = AddOffer("Second");
    Engine::GameObject* idle = AddOffer("Idle", false);
    ASSERT_TRUE(first->activeSelf() && second->activeSelf()) << "forced ads are on";
    EXPECT_FALSE(rewards[0]->CheckDisableState());

    // Applied through the second reward, yet the first offer hides too: each enabled reward reacts
    // to the switch, not just the one applied.
    rewards[1]->ApplyReward();
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    EXPECT_TRUE(idle->activeSelf()) << "a disabled offer does not listen";
    // The state can be asked of a disabled reward as well; it was false for the first reward
    // before the switch.
    EXPECT_TRUE(rewards[2]->CheckDisableState());
    // Two offers reacted, but the banner is destroyed once. The preference is already readable
    // here, with no frame stepped in between.
    EXPECT_EQ(provider->bannerDestroys, 1);
    EXPECT_EQ(world->prefs.GetString(AdsManager::ADS_SAVE_KEY), R"({"isForcedAdEnabled":false})");

    rewards[2]->SetEnabled(true);
    EXPECT_FALSE(idle->activeSelf()) << "enabled after the switch, it hides at once";
}

TEST_F(NoAdsOfferTest, StaysOffAfterARestart) {
    AddOffer("Offer");
    rewards[0]->ApplyReward();
    Restart();
    // Restart destroyed the World these pointers led into. Clearing them also makes the next
    // AddOffer index 0 again.
    rewards.clear();
    EXPECT_FALSE(AdsManager::IsForcedAdEnabled());
    EXPECT_FALSE(AddOffer("Offer")->activeSelf());
    // With forced ads off, the request stops in the manager and never reaches the new fake.
    AdsManager::ShowBanner();
    EXPECT_EQ(provider->bannerShows, 0);
}

TEST_F(NoAdsOfferTest, HiddenWhileTheManagerHasNotLoadedItsState) {
    // Rebuilds the World without StartModule, so the manager has no loaded state when the offer is
    // enabled. The fixture's provider pointer is stale from here on and must not be used.
    world.reset();
    Quillmoor::Testing::ResetModule();
    CreateWorld();
    EXPECT_FALSE(AddOffer("Offer")->activeSelf());
}

// The scene binds the offer's button to ApplyReward by name.
TEST_F(NoAdsOfferTest, SceneButtonAppliesTheOffer) {
    // Both registrations come before the scene is read, so that the type names Button and
    // NoAdsReward in its JSON can be resolved.
    Engine::RegisterUiComponents();
    Quillmoor::RegisterMonetizationComponents();
    Engine::SceneLoader loader(*world, "offer scene");
    const auto scene = loader.Parse(R"({"objects": [
        {"name": "Shop", "components": [{"type": "NoAdsReward", "noAdsOfferObject": "Shop/RemoveAds"}],
         "children": [{"name": "RemoveAds", "components": [
             {"type": "Button", "onClick": [{"target": "Shop", "method": "ApplyReward"}]}]}]}]})");
    ASSERT_TRUE(scene);
    ASSERT_TRUE(loader.Instantiate(*scene));
    Step();
    Engine::GameObject* offer = world->Find("RemoveAds");
    ASSERT_NE(offer, nullptr);
    // The press runs ApplyReward on Shop, the parent, which hides RemoveAds, the very object that
    // holds the pressed button.
    offer->GetComponent<Engine::Button>()->Press();
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_FALSE(AdsManager::IsForcedAdEnabled());
}

}  // namespace
}  // namespace OffersTesting
