/*
 * Sets up and takes down the fake surroundings of a test: SetUp clears the module state, installs
 * the fake clock and timer and opens a World on the scratch folder, and TearDown undoes it. Tests
 * edit the `module` and `ads` JSON before Start, which writes and loads them and passes the result
 * to the front and then the manager. The provider factory hands ownership of the fakes away and
 * keeps raw pointers for the tests. Step moves clock and World together.
 */
#include "tests/quillmoor/ModuleFixture.h"

#include <stdexcept>

#include "quillmoor/Monetization/ModuleTesting.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/Platform.h"
#include "quillmoor/Monetization/SettingsAssets.h"

namespace QuillmoorTest {

using namespace Quillmoor;

Awaitable<bool> FakeProvider::InitProviderAsync() {
    calls.push_back("InitProviderAsync");
    switch (init_) {
        case Init::Succeed:
            return Awaitable<bool>::FromResult(true);
        case Init::Fail:
            return Awaitable<bool>::FromResult(false);
        case Init::Throw:
            // This is a plain function, not a coroutine, so the exception leaves the call itself
            // instead of arriving through the awaitable.
            throw std::runtime_error("no network stack");
        case Init::Later:
            break;
    }
    return pending_.GetAwaitable();
}

void FakeConsent::Answer(Sdk::ConsentCallback callback, const std::optional<std::string>& error) {
    std::optional<Sdk::ConsentError> result;
    if (error) result = Sdk::ConsentError{*error};
    if (!otherThreads) {
        callback(result);
        return;
    }
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back([callback = std::move(callback), result] { callback(result); });
}

void FakeConsent::JoinAll() {
    // A callback may start the next one, so keep going until no thread is left.
    for (;;) {
        std::vector<std::thread> running;
        {
            // Takes the threads out under the lock but joins them without it: a running callback
            // may call Answer, which needs the same mutex, and would otherwise never finish.
            std::lock_guard lock(threadsMutex_);
            running.swap(threads_);
        }
        if (running.empty()) return;
        for (std::thread& thread : running)
            thread.join();
    }
}

void ModuleFixture::SetUp() {
    Testing::ResetModule();
    Platform::SetClock(&clock);
    Platform::SetTimer(&timer);
    Sdk::ConsentSdk::Install(nullptr);
    world = std::make_unique<Engine::World>();
    world->assets.SetRoot(dir.path());
    world->prefs.Open(dir / "prefs.json");
}

void ModuleFixture::TearDown() {
    // The World goes before the module state, and the clock and timer are unhooked last, while the
    // fixture members they point to still exist.
    world.reset();
    Testing::ResetModule();
    Platform::SetClock(nullptr);
    Platform::SetTimer(nullptr);
    Sdk::ConsentSdk::Install(nullptr);
}

std::shared_ptr<const MonetizationSettings> ModuleFixture::WriteSettings() {
    dir.Write("Settings/MonetizationSettings.json", module.dump());
    dir.Write("Settings/AdsSettings.json", ads.dump());
    return SettingsAssets::LoadMonetizationSettings(world->assets, "MonetizationSettings");
}

void ModuleFixture::Start(std::vector<AdProvider> types, FakeProvider::Init init) {
    providers.clear();
    Testing::SetProviderFactory([this, types, init] {
        std::vector<std::unique_ptr<AdProviderHandler>> made;
        for (AdProvider type : types) {
            auto provider = std::make_unique<FakeProvider>(type, init);
            providers.push_back(provider.get());
            made.push_back(std::move(provider));
        }
        return made;
    });
    const auto settings = WriteSettings();
    ASSERT_TRUE(settings) << testing::PrintToString(log.texts());
    Monetization::Init(settings);
    AdsManager::Init(settings);
}

// Leaves the folder, the clock's time and the JSON members alone, so a later Start sees the same
// files and preferences.
void ModuleFixture::Restart() {
    world.reset();
    Testing::ResetModule();
    providers.clear();
    world = std::make_unique<Engine::World>();
    world->assets.SetRoot(dir.path());
    world->prefs.Open(dir / "prefs.json");
}

void ModuleFixture::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so code run in this frame already reads the new time.
        clock.now += dt;
        world->Step(dt);
    }
}

FakeProvider* ModuleFixture::Provider(AdProvider type) const {
    for (FakeProvider* provider : providers) {
        if (provider->ProviderType() == type) return provider;
    }
    return nullptr;
}

std::vector<std::string> ModuleFixture::ModuleLines() const {
    std::vector<std::string> lines;
    for (const std::string& text : log.texts()) {
        for (const char* tag : {"[AdsManager]: ", "[Monetization]: ", "[UMP]: ", "[IDFA]: "}) {
            // Matches at position 0 only, so a tag later in the text doesn't count.
            if (text.rfind(tag, 0) == 0) lines.push_back(text);
        }
    }
    return lines;
}

}  // namespace QuillmoorTest
