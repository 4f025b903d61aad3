/*
 * Writes two small settings files, builds a World on that directory and starts the monetization
 * module from them, with a fake provider serving the ads. First start and restart both run
 * CreateWorld before StartModule, which reads the settings through the World's assets. The World
 * is destroyed before the module's static state is reset, at teardown and at restart alike.
 */
#include "ModuleFixture.h"

#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/SettingsAssets.h"

namespace OffersTesting {

void ModuleFixture::SetUp() {
    dir.Write("Settings/MonetizationSettings.json",
              R"({"adsSettings": "AdsSettings", "verboseLogging": true})");
    dir.Write("Settings/AdsSettings.json",
              R"({"bannerType": "Dummy", "interstitialType": "Dummy", "rewardedVideoType": "Dummy",
                  "isUMPEnabled": false, "loadAdsOnStart": false})");
    Quillmoor::Testing::ResetModule();
    CreateWorld();
    StartModule();
}

void ModuleFixture::TearDown() {
    world.reset();
    Quillmoor::Testing::ResetModule();
}

void ModuleFixture::CreateWorld() {
    world = std::make_unique<Engine::World>();
    world->assets.SetRoot(dir.path());
    world->prefs.Open(dir / "prefs.json");
}

void ModuleFixture::StartModule() {
    UseFakeProvider(provider);
    const auto settings =
        Quillmoor::SettingsAssets::LoadMonetizationSettings(world->assets, "MonetizationSettings");
    // A failed assertion leaves this function, so neither Init call runs on null settings.
    ASSERT_TRUE(settings && settings->AdsSettings());
    Quillmoor::Monetization::Init(settings);
    Quillmoor::AdsManager::Init(settings);
    Step();
    ASSERT_TRUE(provider && provider->IsInitialized());
}

void ModuleFixture::Restart() {
    world.reset();
    Quillmoor::Testing::ResetModule();
    // Cleared so that the check ending StartModule cannot pass on the previous run's fake.
    provider = nullptr;
    CreateWorld();
    StartModule();
}

void ModuleFixture::Step() {
    world->Step(1.0f / 60.0f);
}

void ModuleFixture::FinishVideo(bool rewarded) {
    Quillmoor::AdsManager::ExecuteRewardVideoCallback(rewarded);
}

}  // namespace OffersTesting
