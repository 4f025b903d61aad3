// The ads manager's start-up, main-thread queue and provider relays.
#include "quillmoor/Monetization/Advertisement/AdsManager.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "quillmoor/Monetization/Advertisement/Providers/AdMob/AdMobHandler.h"
#include "quillmoor/Monetization/Advertisement/Providers/Dummy/AdDummyHandler.h"
#include "quillmoor/Monetization/Advertisement/UMPLoadingTask.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "quillmoor/Monetization/MonetizationLog.h"

namespace Quillmoor {
namespace {

// When set, GetProviders calls this in place of building the two built-in providers.
// Testing::ResetModule empties it again.
Testing::ProviderFactory providerFactory;

// Needs a current World, so Init, which reads and writes preferences through this, must run inside
// one.
Engine::Prefs& CurrentPrefs() {
    Engine::World* world = Engine::World::Current();
    assert(world && "the ads manager starts inside a World (from the bootstrap component)");
    return world->prefs;
}

bool IsFullScreen(AdType adType) {
    return adType == AdType::Interstitial || adType == AdType::RewardedVideo;
}

std::string Describe(AdProvider provider, AdType adType) {
    return EnumName(provider) + " " + EnumName(adType);
}

// One queued callback; an error it raises is reported and the rest of the batch still runs.
void RunQueued(const SimpleCallback& callback) {
    try {
        callback();
    } catch (const std::exception& e) {
        MonetizationLog::Error(std::string("[AdsManager]: A main-thread callback failed: ") +
                               e.what());
    } catch (...) {
        MonetizationLog::Error("[AdsManager]: A main-thread callback failed.");
    }
}

}  // namespace

void AdsManager::AdEventExecutor::Update() {
    AdsManager::Update();
}

void AdsManager::Init(std::shared_ptr<const MonetizationSettings> settingsAsset) {
    if (isModuleInitialized) {
        Engine::Log::Warning("[AdsManager]: Module is already initialized!");
        return;
    }
    monetizationSettings = std::move(settingsAsset);
    settings = monetizationSettings ? monetizationSettings->AdsSettings() : nullptr;
    // Leaves the manager not started, so a later Init that does bring advertising settings is
    // still accepted.
    if (!settings) return;
    // Loaded before anything asks IsForcedAdEnabled, which answers false while there is no record;
    // LoadFirstAds would then skip the interstitial and the banner.
    save = LoadAdSave();
    AD_PROVIDERS = GetProviders();
    Engine::Prefs& prefs = CurrentPrefs();
    // The presence of the key decides, not its value. The first launch takes the first-start delay
    // and writes the key, so later starts take the ordinary start delay.
    if (prefs.HasKey(FIRST_LAUNCH_KEY)) {
        LockInterstitialsFor(settings->InterstitialStartDelay());
    } else {
        LockInterstitialsFor(settings->InterstitialFirstStartDelay());
        prefs.SetInt(FIRST_LAUNCH_KEY, 1);
        prefs.Save();
    }
    // The executor has to exist before a task or provider runs: it drains the queue that carries
    // task completions and hosts the first-ads routine.
    CreateEventExecutor();
    SelectActiveProviders();
    loadingTasks.clear();
    if (settings->IsUMPEnabled()) loadingTasks.push_back(std::make_unique<UMPLoadingTask>());
    // Counted as started before the first task or provider runs: a provider that initialises
    // at once leads straight to the first requests, which need the manager started.
    isModuleInitialized = true;
    if (!loadingTasks.empty()) {
        // The index is reset and the listeners are added before the first task is activated,
        // because a task may complete inside Activate and its completion must be counted from
        // zero.
        currentLoadingTaskIndex = 0;
        for (const auto& task : loadingTasks)
            task->OnTaskCompleted.Add(&AdsManager::OnLoadingTaskCompleted);
        // Starts the first task alone; ContinueStartUp starts the following ones, and the
        // providers after the last.
        RunLoadingTask(0);
    } else {
        InitializeModules(settings->LoadAdsOnStart());
    }
    MonetizationLog::Info("[AdsManager]: Module initialized.");
}

// The result holds a record on both paths: text that does not parse to a JSON object falls back to
// the default one, with forced ads on. The stored text is not rewritten here; SaveAdData does
// that.
std::optional<AdSave> AdsManager::LoadAdSave() {
    const std::string stored = CurrentPrefs().GetString(ADS_SAVE_KEY, "");
    if (!stored.empty()) {
        if (auto parsed = AdSave::FromJson(stored)) return parsed;
    }
    return AdSave{};
}

std::vector<std::unique_ptr<AdProviderHandler>> AdsManager::GetProviders() {
    if (providerFactory) return providerFactory();
    std::vector<std::unique_ptr<AdProviderHandler>> providers;
    providers.push_back(std::make_unique<AdDummyHandler>(AdProvider::Dummy));
    providers.push_back(std::make_unique<AdMobHandler>(AdProvider::AdMob));
    return providers;
}

void AdsManager::CreateEventExecutor() {
    Engine::World* world = Engine::World::Current();
    Engine::GameObject* object = world->CreateObject("[Ad Event Executor]");
    world->DontDestroyOnLoad(object);
    eventExecutor = object->AddComponent<AdEventExecutor>();
}

// Walks the created providers rather than the formats, so a provider named by several formats is
// linked and listed once. With banners and interstitials on AdMob and rewarded videos on Disable,
// AdMob is selected once and Dummy is skipped.
void AdsManager::SelectActiveProviders() {
    const AdProvider formats[] = {settings->BannerType(), settings->InterstitialType(),
                                  settings->RewardedVideoType()};
    for (const auto& provider : AD_PROVIDERS) {
        const AdProvider type = provider->ProviderType();
        if (type == AdProvider::Disable ||
            std::find(std::begin(formats), std::end(formats), type) == std::end(formats)) {
            continue;
        }
        provider->LinkSettings(monetizationSettings);
        // The list holds plain pointers; AD_PROVIDERS owns the handlers and must outlive these
        // entries.
        advertisingActiveModules.emplace_back(type, provider.get());
    }
}

void AdsManager::RunLoadingTask(size_t index) {
    loadingTasks[index]->Activate();
}

// May run on the completing task's thread, so it touches just the atomic index and the locked
// queue. The next task starts from a per-frame step, not from inside the previous task's
// completion.
void AdsManager::OnLoadingTaskCompleted(LoadingTask&, LoadingTask::CompleteStatus) {
    ++currentLoadingTaskIndex;
    CallEventInMainThread(loadingTaskContinuation);
}

// The index already counts the finished task. With one task it reads 1, which equals the list
// size, so the providers are initialised; with two it would start task 1 first. The settings test
// covers a reset that happened in between.
void AdsManager::ContinueStartUp() {
    const auto index = static_cast<size_t>(currentLoadingTaskIndex.load());
    if (index < loadingTasks.size()) {
        RunLoadingTask(index);
    } else if (settings) {
        InitializeModules(settings->LoadAdsOnStart());
    }
}

FireAndForget AdsManager::InitializeModules(bool loadAds) {
    // A copy, because the coroutine can suspend at each provider and the loop must not depend on
    // the shared vector staying unchanged meanwhile.
    const auto providers = advertisingActiveModules;
    for (const auto& [type, provider] : providers) {
        try {
            co_await provider->InitAsync();
        } catch (const std::exception& e) {
            MonetizationLog::Error("[AdsManager]: " + EnumName(type) +
                                   " provider initialization raised an error: " + e.what());
            co_return;
        } catch (...) {
            MonetizationLog::Error("[AdsManager]: " + EnumName(type) +
                                   " provider initialization raised an error.");
            co_return;
        }
    }
    if (loadAds) TryToLoadFirstAds();
}

void AdsManager::TryToLoadFirstAds() {
    if (AdEventExecutor* executor = eventExecutor.Get()) {
        executor->StartRoutine(LoadFirstAdsCoroutine());
    }
}

// Polls until the selected providers report themselves initialised, then requests the first ads.
// It also goes on once the attempts run out, so one slow provider cannot hold back the others for
// good.
Engine::Routine AdsManager::LoadFirstAdsCoroutine() {
    // Waits 1, 1.5, 2.25 and 3.375 s, then 5 s, ten waits (38.125 s) at most.
    constexpr int MAX_ATTEMPTS = 10;
    constexpr float MAX_WAIT = 5.0f;
    float waitTime = 1.0f;
    int attempts = 0;
    while (!AreAllProvidersInitialized() && attempts < MAX_ATTEMPTS) {
        co_await Engine::WaitSeconds{waitTime};
        ++attempts;
        // The growth is capped: after 3.375 s the next value would be 5.0625 s, which becomes 5 s.
        waitTime = std::min(waitTime * 1.5f, MAX_WAIT);
    }
    LoadFirstAds();
}

// True for an empty selection as well, so the first-ads routine then goes on without waiting; the
// requests find no routed provider and do nothing.
bool AdsManager::AreAllProvidersInitialized() {
    return std::all_of(advertisingActiveModules.begin(), advertisingActiveModules.end(),
                       [](const auto& entry) { return entry.second->IsInitialized(); });
}

void AdsManager::LoadFirstAds() {
    // Set before the requests and cleared by ResetState, so the first ads are requested once per
    // start-up.
    if (isFirstAdLoaded) return;
    isFirstAdLoaded = true;
    // Rewarded videos are requested whatever the forced-ad flag says; the interstitial and banner
    // below depend on it.
    RequestRewardBasedVideo();
    if (IsForcedAdEnabled()) {
        RequestInterstitial();
        ShowBanner();
    }
    MonetizationLog::Info("[AdsManager]: First ads loaded.");
}

void AdsManager::CallEventInMainThread(SimpleCallback callback) {
    if (callback.Empty()) return;
    std::lock_guard lock(mainThreadEventsLock);
    mainThreadEvents.push_back(std::move(callback));
}

void AdsManager::Update() {
    // Swapping keeps both buffers' capacity, so a frame allocates nothing once they have grown.
    {
        std::lock_guard lock(mainThreadEventsLock);
        // The running buffer was emptied at the end of the previous step, so the swap leaves an
        // empty queue for other threads to fill.
        if (!mainThreadEvents.empty()) mainThreadEvents.swap(runningEvents);
    }
    // Runs outside the lock, since callbacks may queue more work and would otherwise lock the same
    // mutex twice. The index is checked against the current size and the callback is moved to a
    // local, so a callback that leads to ResetState, which clears this buffer, neither breaks the
    // loop nor destroys itself while running.
    for (size_t i = 0; i < runningEvents.size(); ++i) {
        const SimpleCallback callback = std::move(runningEvents[i]);
        RunQueued(callback);
    }
    runningEvents.clear();
    // Comes after the queue, so a displayed or closed ad reported in this batch has already
    // renewed the lock that the automatic interstitial tests.
    AutoShowInterstitial();
}

size_t AdsManager::QueuedEventCount() {
    std::lock_guard lock(mainThreadEventsLock);
    return mainThreadEvents.size();
}

void AdsManager::OnProviderInitialized(AdProvider provider) {
    CallEventInMainThread([provider] {
        AdProviderInitialized.Raise(provider);
        MonetizationLog::Info("[AdsManager]: Provider initialized: " + EnumName(provider));
    });
}

void AdsManager::OnProviderAdLoaded(AdProvider provider, AdType adType) {
    CallEventInMainThread([provider, adType] {
        AdLoaded.Raise(provider, adType);
        MonetizationLog::Info("[AdsManager]: Ad loaded: " + Describe(provider, adType));
    });
}

void AdsManager::OnProviderAdDisplayed(AdProvider provider, AdType adType) {
    CallEventInMainThread([provider, adType] {
        // Listeners run before the lock is renewed, so for full-screen formats a delay set by a
        // listener is replaced by the showing delay.
        AdDisplayed.Raise(provider, adType);
        if (IsFullScreen(adType)) ResetInterstitialDelayTime();
        MonetizationLog::Info("[AdsManager]: Ad displayed: " + Describe(provider, adType));
    });
}

void AdsManager::OnProviderAdClosed(AdProvider provider, AdType adType) {
    CallEventInMainThread([provider, adType] {
        AdClosed.Raise(provider, adType);
        // Renewing again on closing makes the delay count from the end of the ad. With a delay of
        // 30 s, an ad displayed at 100 locks until 130; closed at 125, it locks until 155.
        if (IsFullScreen(adType)) ResetInterstitialDelayTime();
        MonetizationLog::Info("[AdsManager]: Ad closed: " + Describe(provider, adType));
    });
}

AdProviderHandler* AdsManager::ActiveProvider(AdProvider provider) {
    for (const auto& [type, handler] : advertisingActiveModules) {
        if (type == provider) return handler;
    }
    return nullptr;
}

const LoadingTask* AdsManager::LoadingTaskAt(size_t index) {
    return index < loadingTasks.size() ? loadingTasks[index].get() : nullptr;
}

// Puts the static state back to its initial values so that Init can run again. Listeners added
// from outside are dropped too and must be added anew.
void AdsManager::ResetState() {
    {
        std::lock_guard lock(mainThreadEventsLock);
        mainThreadEvents.clear();
        runningEvents.clear();
    }
    ForcedAdDisabled.Clear();
    AdProviderInitialized.Clear();
    AdLoaded.Clear();
    AdDisplayed.Clear();
    AdClosed.Clear();
    InterstitialConditions.Clear();
    // Cleared before AD_PROVIDERS, because these entries point at handlers that list owns.
    advertisingActiveModules.clear();
    loadingTasks.clear();
    AD_PROVIDERS.clear();
    isModuleInitialized = false;
    settings.reset();
    monetizationSettings.reset();
    lastInterstitialTime = 0.0;
    rewardedVideoCallback.Clear();
    interstitalCallback.Clear();
    isFirstAdLoaded = false;
    waitingForRewardVideoCallback = false;
    // The initial state is true: banners are allowed until DisableBanner is called.
    isBannerActive = true;
    save.reset();
    currentLoadingTaskIndex = 0;
    // Drops the handle; the executor object itself is not destroyed here.
    eventExecutor = nullptr;
}

void Testing::ResetModule() {
    ResetFront();
    AdsManager::ResetState();
    providerFactory = nullptr;
}

void Testing::SetProviderFactory(ProviderFactory factory) {
    providerFactory = std::move(factory);
}

}  // namespace Quillmoor
