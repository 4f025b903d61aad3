// The static hub of the advertising module.
//
// Start-up (Init): load the saved state, create the providers, lock interstitials for the
// start delay, create the persistent executor "[Ad Event Executor]", select the providers the
// settings name, run the start-up tasks one per main-thread continuation, initialise the
// selected providers one after the other, then request the first advertisements.
//
// Threads: SDK callbacks, consent callbacks and retry timers arrive on other threads. They only
// queue work with CallEventInMainThread (or the relays, which do the same); the executor runs
// the queue once per frame on the main thread. Everything else is main thread only.
//
// Operations route each format to the provider its settings name among the selected ones. An
// operation whose requirements fail does nothing; a show request that cannot proceed is
// answered false. Answers always come through the queue, in a later per-frame step.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "quillmoor/Core/Multicast.h"
#include "quillmoor/Core/SimpleCallback.h"
#include "quillmoor/Defines/DefineAttribute.h"
#include "quillmoor/Monetization/AdsSettings.h"
#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"
#include "quillmoor/Monetization/Advertisement/AdSave.h"
#include "quillmoor/Monetization/Advertisement/Awaitable.h"
#include "quillmoor/Monetization/Advertisement/LoadingTask.h"
#include "quillmoor/Monetization/Enums.h"
#include "quillmoor/Monetization/MonetizationSettings.h"

namespace Quillmoor {

namespace Testing {
void ResetModule();
}

class AdsManager {
public:
    AdsManager() = delete;

    using AdvertisementCallback = AdProviderHandler::AdvertisementCallback;
    using AdsModuleCallback = Multicast<void(AdProvider provider)>;
    using AdsEventsCallback = Multicast<void(AdProvider provider, AdType adType)>;
    using AdsBoolCallback = Multicast<bool()>;

    // Runs the manager's per-frame step; hosts its delayed routines. Kept across scene loads.
    class AdEventExecutor : public Engine::Component {
    public:
        void Update() override;
    };

    // The ad-network provider's code is built with MODULE_ADMOB (CMake option
    // QUILLMOOR_MODULE_ADMOB), which needs the advertising SDK's entry class in the build.
    static constexpr DefineAttribute DEFINE{"MODULE_ADMOB", "Quillmoor::Sdk::MobileAds"};

    // Preferences key marking that the game has been launched before.
    static constexpr const char* FIRST_LAUNCH_KEY = "FIRST_LAUNCH";
    // Preferences key of the saved advertising state (AdSave).
    static constexpr const char* ADS_SAVE_KEY = "ADS_SAVE";

    // Raised when forced advertisements are switched off.
    static inline Event<SimpleCallback, AdsManager> ForcedAdDisabled;
    static inline Event<AdsModuleCallback, AdsManager> AdProviderInitialized;
    static inline Event<AdsEventsCallback, AdsManager> AdLoaded;
    static inline Event<AdsEventsCallback, AdsManager> AdDisplayed;
    static inline Event<AdsEventsCallback, AdsManager> AdClosed;
    // Extra conditions for interstitials, asked in the order added; the first false refuses.
    static inline AdsBoolCallback InterstitialConditions;

    // Start-up, called by the bootstrap with the module settings; a second call is refused.
    static void Init(std::shared_ptr<const MonetizationSettings> monetizationSettings);

    // Queues `callback` for the next per-frame step; any thread. An empty one is ignored.
    static void CallEventInMainThread(SimpleCallback callback);
    // The per-frame step: runs the queued callbacks in queue order outside the lock (work they
    // queue waits for the next step), then the automatic interstitial. Main thread.
    static void Update();

    // Provider relays; any thread. Each queues its event (and log line) for the main thread;
    // a displayed or closed interstitial or rewarded video also resets the interstitial lock.
    static void OnProviderInitialized(AdProvider provider);
    static void OnProviderAdLoaded(AdProvider provider, AdType adType);
    static void OnProviderAdDisplayed(AdProvider provider, AdType adType);
    static void OnProviderAdClosed(AdProvider provider, AdType adType);

    // Interstitials.
    static void RequestInterstitial();
    static bool IsInterstitialLoaded();
    // Shows an interstitial unless refused (not started, forced ads off, module inactive,
    // format off, locked, an extra condition false, no initialised provider with one loaded);
    // `ignoreConditions` skips the lock and the extra conditions. The latest caller is answered.
    static void ShowInterstitial(AdvertisementCallback callback, bool ignoreConditions = false);
    // Queues the answer to the latest interstitial show request.
    static void ExecuteInterstitialCallback(bool result);
    // True when the interstitial lock has run out.
    static bool CheckInterstitialTime();
    // True when every extra condition holds (asked in order, stopping at the first false).
    static bool CheckExtraInterstitialCondition();
    // Locks interstitials for the showing delay from now.
    static void ResetInterstitialDelayTime();
    static void SetInterstitialDelayTime(float delay);

    // Rewarded videos; the forced-ad flag does not apply to them.
    static void RequestRewardBasedVideo();
    static bool IsRewardBasedVideoLoaded();
    // Shows a rewarded video when one is loaded; otherwise answers false (and warns, with
    // `showErrorMessage`). Only the first answer of a showing reaches the caller.
    static void ShowRewardBasedVideo(AdvertisementCallback callback, bool showErrorMessage = false);
    static void ExecuteRewardVideoCallback(bool result);

    // Banners. ShowBanner needs forced ads on and banners enabled.
    static void ShowBanner();
    static void HideBanner();
    static void DestroyBanner();
    static void EnableBanner();
    static void DisableBanner();

    // The forced-ad flag: false before Init has loaded the saved state. DisableForcedAd saves
    // the flag off for good, raises ForcedAdDisabled and removes the banner.
    static bool IsForcedAdEnabled();
    static void DisableForcedAd();

    // Consent pass-throughs; without an installed consent service: false, Unknown, nothing.
    static bool CanRequestAds();
    static ConsentRequirementStatus GetConsentStatus();
    static void ResetConsentState();

    // State, for tools and the trace. Main thread.
    static bool IsInitialized() { return isModuleInitialized; }
    static double LastInterstitialTime() { return lastInterstitialTime; }
    static bool IsFirstAdLoaded() { return isFirstAdLoaded; }
    static bool IsBannerActive() { return isBannerActive; }
    static int CurrentLoadingTaskIndex() { return currentLoadingTaskIndex.load(); }
    // Callbacks waiting for the next per-frame step.
    static size_t QueuedEventCount();
    // Every provider created at start, and the selected ones in the order they were selected.
    static const std::vector<std::unique_ptr<AdProviderHandler>>& Providers() {
        return AD_PROVIDERS;
    }
    static const std::vector<std::pair<AdProvider, AdProviderHandler*>>& ActiveProviders() {
        return advertisingActiveModules;
    }
    // The selected provider of that type, or null.
    static AdProviderHandler* ActiveProvider(AdProvider provider);
    static const LoadingTask* LoadingTaskAt(size_t index);
    static AdEventExecutor* EventExecutor() { return eventExecutor.Get(); }

private:
    friend void Testing::ResetModule();
    static void ResetState();

    static std::optional<AdSave> LoadAdSave();
    static std::vector<std::unique_ptr<AdProviderHandler>> GetProviders();
    static void OnLoadingTaskCompleted(LoadingTask& task, LoadingTask::CompleteStatus status);
    static void ContinueStartUp();
    static FireAndForget InitializeModules(bool loadAds);
    static void TryToLoadFirstAds();
    static Engine::Routine LoadFirstAdsCoroutine();
    static bool AreAllProvidersInitialized();
    static void LoadFirstAds();
    static void CreateEventExecutor();
    static void SelectActiveProviders();
    static void RunLoadingTask(size_t index);

    // The provider serving a format whose setting is `type`, or null when not routed.
    static AdProviderHandler* Routed(AdProvider type);
    // Started and with advertising settings.
    static bool IsReady();
    static void AutoShowInterstitial();
    static void LockInterstitialsFor(float delay);
    static void SaveAdData();
    static void StartLoadingPause(Engine::Routine routine);
    static Engine::Routine ShowInterstitialWithLoadingCoroutine(AdProviderHandler* provider,
                                                                AdvertisementCallback callback);
    static Engine::Routine ShowRewardedVideoWithLoadingCoroutine(AdProviderHandler* provider,
                                                                 AdvertisementCallback callback);

    static inline std::vector<std::unique_ptr<AdProviderHandler>> AD_PROVIDERS;
    static inline bool isModuleInitialized = false;
    static inline std::shared_ptr<const AdsSettings> settings;
    static inline std::shared_ptr<const MonetizationSettings> monetizationSettings;
    // Seconds of the unscaled clock before which no interstitial may be shown.
    static inline double lastInterstitialTime = 0.0;
    static inline AdvertisementCallback rewardedVideoCallback;
    static inline AdvertisementCallback interstitalCallback;
    // The queue shared with other threads, and the buffer the per-frame step swaps it with.
    static inline std::vector<SimpleCallback> mainThreadEvents;
    static inline std::vector<SimpleCallback> runningEvents;
    static inline std::mutex mainThreadEventsLock;
    static inline bool isFirstAdLoaded = false;
    static inline bool waitingForRewardVideoCallback = false;
    static inline bool isBannerActive = true;
    static inline std::vector<std::pair<AdProvider, AdProviderHandler*>> advertisingActiveModules;
    static inline std::optional<AdSave> save;
    static inline std::vector<std::unique_ptr<LoadingTask>> loadingTasks;
    // Incremented on the completing task's thread before its continuation is queued.
    static inline std::atomic<int> currentLoadingTaskIndex{0};
    static inline Engine::Handle<AdEventExecutor> eventExecutor;
    // The one continuation queued after every start-up task.
    static inline const SimpleCallback loadingTaskContinuation{&AdsManager::ContinueStartUp};
};

}  // namespace Quillmoor
