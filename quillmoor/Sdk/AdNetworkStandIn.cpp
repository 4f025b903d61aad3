#include "quillmoor/Sdk/AdNetworkStandIn.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/AppState.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "quillmoor/Sdk/AdNetworkOverlay.h"

namespace Quillmoor::Sdk {
namespace {

constexpr std::string_view PUBLISHER_PREFIX = "ca-app-pub-";
constexpr size_t PUBLISHER_DIGITS = 16;
constexpr size_t NUMBER_DIGITS = 10;
// What one banner impression earns, in millionths of the currency unit.
constexpr int64_t BANNER_IMPRESSION_VALUE = 1200;
// Handed to the reward callback of each rewarded video that plays to its end.
const Reward VIDEO_REWARD{"coins", 10.0};

// Empty text does not count as digits.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; });
}

// "ca-app-pub-" + 16 digits + `separator` + 10 digits.
bool IsWellFormedId(std::string_view id, char separator) {
    // The prefix has 11 characters, so the separator is at index 27 and a well-formed id is 38
    // long. The length is tested first, which keeps the indexing and the cuts after it within the
    // text.
    const size_t publisherEnd = PUBLISHER_PREFIX.size() + PUBLISHER_DIGITS;
    return id.size() == publisherEnd + 1 + NUMBER_DIGITS && id.starts_with(PUBLISHER_PREFIX) &&
           AllDigits(id.substr(PUBLISHER_PREFIX.size(), PUBLISHER_DIGITS)) &&
           id[publisherEnd] == separator && AllDigits(id.substr(publisherEnd + 1));
}

AdError InvalidRequest(std::string message) {
    return {AdErrorCode::InvalidRequest, std::move(message)};
}

// Used to index the per-format tables for injected failures and loaded flags, so the enumerators'
// values must stay valid positions in them.
size_t Index(AdFormat format) {
    return static_cast<size_t>(format);
}

}  // namespace

class ShowableAd;
class StandInBanner;

// Everything the stand-in knows, behind its one lock. The lock is never held while an event or
// callback of the caller runs.
struct AdNetworkState : std::enable_shared_from_this<AdNetworkState> {
    // The counters and the generator read the member `settings`, because the parameter has been
    // moved from by then. This relies on `settings` being declared before them.
    AdNetworkState(AdNetworkStandInSettings settings, Engine::IOneShotTimer& timer)
        : settings(std::move(settings)),
          timer(timer),
          failLoadsLeft(this->settings.failLoads),
          random(this->settings.seed) {}

    // The full-screen advertisement on screen.
    struct Showing {
        // Keeps the advertisement alive while it is on screen, even if the caller lets go of it.
        // As the advertisement also holds the state, the two keep each other alive until `showing`
        // is cleared.
        std::shared_ptr<ShowableAd> ad;
        std::function<void(const Reward&)> onReward;
        // Timer work remembers this number and compares it later, to tell whether its own
        // advertisement is still the one on screen.
        uint64_t id = 0;
        bool closeAvailable = false;
        bool rewardEarned = false;
    };

    // Never changes after construction, so it is read without the lock.
    const AdNetworkStandInSettings settings;
    Engine::IOneShotTimer& timer;
    SdkEvent<AppState> appStateChanged;

    mutable std::mutex mutex;
    bool initialized = false;
    // Loads still to fail, per format: 2 fails the next two, a negative number fails each one, 0
    // fails none.
    AdNetworkStandInSettings::FailLoads failLoadsLeft;
    // Drawn from under the lock. The same seed gives the same sequence of draws.
    std::mt19937_64 random;
    // Empty when nothing is on screen; one slot, so two full-screen advertisements can never show
    // together.
    std::optional<Showing> showing;
    // Raised before use, so the first showing is number 1.
    uint64_t lastShowingId = 0;
    // Weak, because the callers own their advertisements; one that nobody holds drops out of the
    // snapshot.
    std::vector<std::weak_ptr<ShowableAd>> fullScreenAds;
    std::vector<std::weak_ptr<StandInBanner>> banners;

    // Runs `work` on the timer's worker after `milliseconds`.
    void Later(int64_t milliseconds, std::function<void()> work) {
        // The work may run on another thread, so it takes the lock itself and captures shared
        // pointers to what it touches.
        timer.Schedule(milliseconds, std::move(work));
    }

    // Why a load of `format` on `unitId` fails, or none. Counts injected failures and draws
    // against the fill rate, as the network decides each request.
    std::optional<AdError> LoadProblem(AdFormat format, const std::string& unitId) {
        // The id checks need no lock and come first, so a malformed request uses up neither an
        // injected failure nor a random draw.
        if (!IsWellFormedId(settings.applicationId, '~')) {
            return InvalidRequest("Invalid application ID '" + settings.applicationId +
                                  "': expected ca-app-pub-<16 digits>~<10 digits>.");
        }
        if (!IsWellFormedId(unitId, '/')) {
            return InvalidRequest("Invalid ad unit ID '" + unitId +
                                  "': expected ca-app-pub-<16 digits>/<10 digits>.");
        }
        std::lock_guard lock(mutex);
        int& failing = failLoadsLeft[Index(format)];
        if (failing != 0) {
            // A negative count is not lowered and therefore never runs out.
            if (failing > 0) --failing;
            return AdError{AdErrorCode::InternalError, "Internal error (injected load failure)."};
        }
        // The draw is at least 0 and below 1, so a fill rate of 1 always fills and a rate of 0
        // never does.
        if (std::uniform_real_distribution<double>(0.0, 1.0)(random) >= settings.fillRate) {
            return AdError{AdErrorCode::NoFill, "No fill."};
        }
        return std::nullopt;
    }

    // Under the lock: forgets advertisements and banner views that no one holds any more.
    void PruneLocked() {
        std::erase_if(fullScreenAds, [](const auto& ad) { return ad.expired(); });
        std::erase_if(banners, [](const auto& banner) { return banner.expired(); });
    }

    // Defined further down, where ShowableAd and StandInBanner are complete types.
    void Show(const std::shared_ptr<ShowableAd>& ad, std::function<void(const Reward&)> onReward);
    bool Close();
    bool ClickBanner();
    // Clears the screen without a closed event. Timer work still pending for the advertisement
    // then finds no matching showing, so a reward not yet earned is not given.
    void DropShowing() {
        std::lock_guard lock(mutex);
        showing.reset();
    }
    AdNetworkSnapshot Snapshot() const;
};

// What the three full-screen formats share: a state behind the stand-in's lock and the way
// they are shown.
class ShowableAd : public std::enable_shared_from_this<ShowableAd> {
public:
    ShowableAd(std::shared_ptr<AdNetworkState> state, AdFormat format)
        : state_(std::move(state)), format_(format) {}
    virtual ~ShowableAd() = default;

    AdFormat format() const { return format_; }
    // Under the state's lock.
    bool CanShowLocked() const { return !shown_ && !destroyed_; }

    // The state calls these from timer work with the lock released; each format passes them on to
    // the events of its own interface.
    virtual void RaiseOpened() = 0;
    virtual void RaiseClosed() = 0;
    virtual void RaiseFailed(const AdError& error) = 0;

protected:
    // Takes the lock, which is not recursive, so code that already holds it must use CanShowLocked
    // instead.
    bool CanShow() const {
        std::lock_guard lock(state_->mutex);
        return CanShowLocked();
    }
    // Needs the object to be owned by a shared pointer, as LoadFullScreen makes it. Whether it can
    // be shown is decided in the state, under the lock.
    void ShowNow(std::function<void(const Reward&)> onReward = {}) {
        state_->Show(shared_from_this(), std::move(onReward));
    }
    // Only marks the advertisement. One already on screen stays there until it is closed and still
    // raises its closed event.
    void DestroyNow() {
        std::lock_guard lock(state_->mutex);
        destroyed_ = true;
    }

private:
    // Lets the state test and set the two flags below while it holds the lock.
    friend struct AdNetworkState;
    std::shared_ptr<AdNetworkState> state_;
    const AdFormat format_;
    // Set when a show succeeds and never cleared, so an advertisement shows once. A refused show
    // leaves it false and can be tried again.
    bool shown_ = false;
    bool destroyed_ = false;
};

namespace {

// Joins the public interface, which holds the events, with the shared showing logic. The other two
// formats below are built the same way.
class StandInInterstitial final : public InterstitialAd, public ShowableAd {
public:
    explicit StandInInterstitial(std::shared_ptr<AdNetworkState> state)
        : ShowableAd(std::move(state), AdFormat::Interstitial) {}
    bool CanShowAd() const override { return CanShow(); }
    void Show() override { ShowNow(); }
    void Destroy() override { DestroyNow(); }
    void RaiseOpened() override { OnAdFullScreenContentOpened.Raise(); }
    void RaiseClosed() override { OnAdFullScreenContentClosed.Raise(); }
    void RaiseFailed(const AdError& error) override { OnAdFullScreenContentFailed.Raise(error); }
};

class StandInRewarded final : public RewardedAd, public ShowableAd {
public:
    explicit StandInRewarded(std::shared_ptr<AdNetworkState> state)
        : ShowableAd(std::move(state), AdFormat::Rewarded) {}
    bool CanShowAd() const override { return CanShow(); }
    void Show(std::function<void(const Reward&)> onUserEarnedReward) override {
        ShowNow(std::move(onUserEarnedReward));
    }
    void Destroy() override { DestroyNow(); }
    void RaiseOpened() override { OnAdFullScreenContentOpened.Raise(); }
    void RaiseClosed() override { OnAdFullScreenContentClosed.Raise(); }
    void RaiseFailed(const AdError& error) override { OnAdFullScreenContentFailed.Raise(error); }
};

class StandInAppOpen final : public AppOpenAd, public ShowableAd {
public:
    explicit StandInAppOpen(std::shared_ptr<AdNetworkState> state)
        : ShowableAd(std::move(state), AdFormat::AppOpen) {}
    bool CanShowAd() const override { return CanShow(); }
    void Show() override { ShowNow(); }
    void Destroy() override { DestroyNow(); }
    // This format raises no opened event, though Show schedules the call as for the others.
    void RaiseOpened() override {}
    void RaiseClosed() override { OnAdFullScreenContentClosed.Raise(); }
    void RaiseFailed(const AdError& error) override { OnAdFullScreenContentFailed.Raise(error); }
};

}  // namespace

// A banner view that draws nothing itself: its three flags, guarded by the state's lock, decide
// whether the snapshot lists it as loaded and as on screen.
class StandInBanner final : public BannerView, public std::enable_shared_from_this<StandInBanner> {
public:
    StandInBanner(std::shared_ptr<AdNetworkState> state, std::string unitId, AdSize size,
                  AdPosition position)
        : state_(std::move(state)), unitId_(std::move(unitId)), size_(size), position_(position) {}

    void LoadAd(const AdRequest&) override {
        // The outcome is settled now and reported after the latency. A banner too wide for the
        // screen fails before LoadProblem is asked, so it uses up no injected failure.
        std::optional<AdError> problem = Fits() ? state_->LoadProblem(AdFormat::Banner, unitId_)
                                                : InvalidRequest(NoSpaceMessage());
        const int64_t latency = state_->settings.loadLatencyMs;
        // Holding `self` keeps the view alive until the load has been answered.
        state_->Later(latency, [self = shared_from_this(), problem = std::move(problem)] {
            self->FinishLoad(problem);
        });
    }
    void Show() override { SetVisible(true); }
    void Hide() override { SetVisible(false); }
    // Cannot be undone. Events still waiting in the timer check the flag and are dropped.
    void Destroy() override {
        std::lock_guard lock(state_->mutex);
        destroyed_ = true;
    }

    // Under the state's lock.
    bool LoadedLocked() const { return loaded_ && !destroyed_; }
    bool OnScreenLocked() const { return LoadedLocked() && visible_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

    // True means that a click was accepted and its event is on the way, not that the event has
    // been raised.
    bool Click() {
        {
            std::lock_guard lock(state_->mutex);
            if (!OnScreenLocked()) return false;
        }
        state_->Later(state_->settings.eventDelayMs, [self = shared_from_this()] {
            // Asked again, since the view may have been destroyed during the delay.
            if (!self->Destroyed()) self->OnAdClicked.Raise();
        });
        return true;
    }

private:
    // Only the width is limited; the height is merely named in the message.
    bool Fits() const { return size_.width <= STAND_IN_SCREEN_WIDTH_DP; }
    std::string NoSpaceMessage() const {
        return "Not enough space to show ad. Needs " + std::to_string(size_.width) + "x" +
               std::to_string(size_.height) + " dp, but only has " +
               std::to_string(STAND_IN_SCREEN_WIDTH_DP) + " dp across.";
    }
    bool Destroyed() const {
        std::lock_guard lock(state_->mutex);
        return destroyed_;
    }
    // Works before loading too: a view hidden early stays hidden when its load finishes.
    void SetVisible(bool visible) {
        std::lock_guard lock(state_->mutex);
        visible_ = visible;
    }

    void FinishLoad(const std::optional<AdError>& problem) {
        if (Destroyed()) return;
        // A failed load leaves `loaded_` as it was, so a view that loaded earlier stays on screen.
        if (problem) {
            OnBannerAdLoadFailed.Raise(*problem);
            return;
        }
        {
            // Set before the event is raised, so a listener that takes a snapshot already sees the
            // banner as loaded.
            std::lock_guard lock(state_->mutex);
            loaded_ = true;
        }
        OnBannerAdLoaded.Raise();
        state_->Later(state_->settings.eventDelayMs, [self = shared_from_this()] {
            // The value is in millionths, so 1200 is 0.0012 USD. It is reported once for each
            // successful load, whether or not the view is hidden.
            if (!self->Destroyed()) self->OnAdPaid.Raise(AdValue{BANNER_IMPRESSION_VALUE, "USD"});
        });
    }

    std::shared_ptr<AdNetworkState> state_;
    const std::string unitId_;
    const AdSize size_;
    const AdPosition position_;
    bool loaded_ = false;
    bool visible_ = true;  // a loaded view shows until it is hidden
    bool destroyed_ = false;
};

// Decides under the lock whether the advertisement may take the screen, then schedules what
// follows: either one failure event, or the opened event, the release of the close button and, for
// rewarded videos, the reward.
void AdNetworkState::Show(const std::shared_ptr<ShowableAd>& ad,
                          std::function<void(const Reward&)> onReward) {
    const int64_t eventDelay = settings.eventDelayMs;
    std::optional<AdError> problem;
    uint64_t id = 0;
    {
        std::lock_guard lock(mutex);
        // A destroyed advertisement is ignored without a failure event.
        if (ad->destroyed_) return;
        if (ad->shown_) {
            problem = AdError{AdErrorCode::InternalError, "The ad has already been shown."};
        } else if (showing) {
            problem = AdError{AdErrorCode::InternalError, "Another full-screen ad is showing."};
        } else if (settings.failShow[Index(ad->format())]) {
            problem = AdError{AdErrorCode::InternalError, "The ad failed to show (injected)."};
        } else {
            // The mark and the screen slot are taken in the same locked section as the checks, so
            // of two threads showing at once only one can win.
            ad->shown_ = true;
            id = ++lastShowingId;
            showing = Showing{ad, std::move(onReward), id};
        }
    }
    if (problem) {
        Later(eventDelay, [ad, error = *problem] { ad->RaiseFailed(error); });
        return;
    }
    Later(eventDelay, [ad] { ad->RaiseOpened(); });
    auto self = shared_from_this();
    // Seconds become whole milliseconds with the rest cut off: 2.5 gives 2500.
    const auto closeDelayMs = static_cast<int64_t>(settings.closeButtonDelaySeconds * 1000.0);
    Later(closeDelayMs, [self, id] {
        std::lock_guard lock(self->mutex);
        // Without the comparison, a timer left over from an earlier advertisement could release
        // the close button of the current one too soon.
        if (self->showing && self->showing->id == id) self->showing->closeAvailable = true;
    });
    if (ad->format() != AdFormat::Rewarded) return;
    const auto lengthMs = static_cast<int64_t>(settings.rewardedLengthSeconds * 1000.0);
    Later(lengthMs, [self, id] {
        std::function<void(const Reward&)> onReward;
        {
            std::lock_guard lock(self->mutex);
            // An advertisement closed before its full length earns nothing.
            if (!self->showing || self->showing->id != id) return;
            self->showing->rewardEarned = true;
            // Copied out so that it can be called after the lock is released; the callback may
            // then show or load another advertisement without a deadlock.
            onReward = self->showing->onReward;
        }
        if (onReward) onReward(VIDEO_REWARD);
    });
}

// Returns false when nothing is showing or the close delay has not passed yet. The screen is free
// at once, while the closed event follows after the event delay, so another advertisement can be
// shown in between.
bool AdNetworkState::Close() {
    std::shared_ptr<ShowableAd> closed;
    {
        std::lock_guard lock(mutex);
        if (!showing || !showing->closeAvailable) return false;
        // Moved out before the slot is cleared, so the advertisement survives until its closed
        // event has been raised.
        closed = std::move(showing->ad);
        showing.reset();
    }
    Later(settings.eventDelayMs, [closed] { closed->RaiseClosed(); });
    return true;
}

bool AdNetworkState::ClickBanner() {
    std::shared_ptr<StandInBanner> onScreen;
    {
        std::lock_guard lock(mutex);
        for (const auto& weak : banners) {
            // Takes the first visible view in order of creation, the same one that Snapshot
            // reports as shown.
            if (auto banner = weak.lock(); banner && banner->OnScreenLocked()) {
                onScreen = std::move(banner);
                break;
            }
        }
    }
    // Called outside the locked block because Click takes the same lock. Click tests again whether
    // the view is on screen, as that may have changed in between.
    return onScreen && onScreen->Click();
}

// Copies everything under a single lock, so the fields of one snapshot belong to the same moment.
AdNetworkSnapshot AdNetworkState::Snapshot() const {
    std::lock_guard lock(mutex);
    AdNetworkSnapshot snapshot;
    snapshot.initialized = initialized;
    if (showing) {
        snapshot.shown = showing->ad->format();
        snapshot.closeAvailable = showing->closeAvailable;
        snapshot.rewardEarned = showing->rewardEarned;
    }
    for (const auto& weak : fullScreenAds) {
        // An advertisement counts as loaded while someone holds it and it has been neither shown
        // nor destroyed; the one on screen therefore does not count.
        if (const auto ad = weak.lock(); ad && ad->CanShowLocked()) {
            snapshot.loaded[Index(ad->format())] = true;
        }
    }
    for (const auto& weak : banners) {
        const auto banner = weak.lock();
        if (!banner || !banner->LoadedLocked()) continue;
        snapshot.loaded[Index(AdFormat::Banner)] = true;
        // The first visible view wins; further ones are loaded but not drawn.
        if (banner->OnScreenLocked() && !snapshot.bannerShown) {
            snapshot.bannerShown = true;
            snapshot.bannerSize = banner->size();
            snapshot.bannerPosition = banner->position();
        }
    }
    return snapshot;
}

namespace {

// The stand-in's hop to the main thread: it draws the overlay from the state once per frame and
// passes the app's life-cycle changes on to the SDK's notifier.
class AdNetworkHop final : public Engine::Component {
public:
    explicit AdNetworkHop(std::shared_ptr<AdNetworkState> state) : state_(std::move(state)) {
        // The listener and the controls hold the state weakly, so they do not prolong its life and
        // do nothing once it is gone.
        std::weak_ptr<AdNetworkState> weak = state_;
        appStateListener_ = Engine::AppState::Changed().Add([weak](Engine::AppLifecycle change) {
            const auto state = weak.lock();
            if (!state) return;
            // Any change other than to the background is reported as the foreground.
            const AppState reported = change == Engine::AppLifecycle::Background
                                          ? AppState::Background
                                          : AppState::Foreground;
            state->Later(state->settings.eventDelayMs,
                         [state, reported] { state->appStateChanged.Raise(reported); });
        });
        controls_ = {[weak] {
                         if (auto state = weak.lock()) state->Close();
                     },
                     [weak] {
                         if (auto state = weak.lock()) state->ClickBanner();
                     }};
    }
    ~AdNetworkHop() override {
        Engine::AppState::Changed().Remove(appStateListener_);
        // Nobody can close an advertisement whose overlay is gone.
        state_->DropShowing();
    }

    void Update() override {
        const AdNetworkSnapshot snapshot = state_->Snapshot();
        // Built when there is first something to draw.
        if (!overlay_ && (snapshot.shown || snapshot.bannerShown)) {
            overlay_ = AdNetworkOverlay::Create(world(), controls_);
        }
        const double now = world().time.unscaledTime;
        // The start time follows the clock while nothing shows and is set again when the format
        // changes, so the frame that first sees an advertisement passes 0. If that was at 12.0,
        // the frame at 14.5 passes 2.5. The comparison has to come before `drawnFormat_` is
        // updated.
        if (snapshot.shown != drawnFormat_ || !snapshot.shown) shownSince_ = now;
        drawnFormat_ = snapshot.shown;
        if (AdNetworkOverlay* overlay = overlay_.Get()) {
            overlay->Sync(snapshot, state_->settings, now - shownSince_);
        }
    }

private:
    std::shared_ptr<AdNetworkState> state_;
    AdNetworkOverlay::Controls controls_;
    Engine::Handle<AdNetworkOverlay> overlay_;
    std::optional<AdFormat> drawnFormat_;
    double shownSince_ = 0.0;
    int appStateListener_ = 0;
};

}  // namespace

AdNetworkStandIn::AdNetworkStandIn(AdNetworkStandInSettings settings, Engine::IOneShotTimer& timer)
    : state_(std::make_shared<AdNetworkState>(std::move(settings), timer)) {}

AdNetworkStandIn::~AdNetworkStandIn() {
    // Breaks the cycle between the state and an advertisement still on screen.
    state_->DropShowing();
}

// Only iOS reads the switch.
void AdNetworkStandIn::SetiOSAppPauseOnBackground(bool) {}

// The stand-in's network serves every device and every audience alike.
void AdNetworkStandIn::SetRequestConfiguration(const RequestConfiguration&) {}

// With `initNeverCompletes` set, `done` is never called and the snapshot stays uninitialized.
// Otherwise the flag is set before `done` runs, outside the lock.
void AdNetworkStandIn::Initialize(std::function<void(const InitializationStatus&)> done) {
    if (state_->settings.initNeverCompletes) return;
    state_->Later(state_->settings.initDelayMs, [state = state_, done = std::move(done)] {
        {
            std::lock_guard lock(state->mutex);
            state->initialized = true;
        }
        if (done) done(InitializationStatus{"Ready"});
    });
}

std::shared_ptr<BannerView> AdNetworkStandIn::CreateBannerView(const std::string& unitId,
                                                               AdSize size, AdPosition position) {
    auto banner = std::make_shared<StandInBanner>(state_, unitId, size, position);
    // The list keeps a weak reference and the caller gets the only lasting one. Pruning on each
    // addition stops the list from growing with views long gone.
    std::lock_guard lock(state_->mutex);
    state_->PruneLocked();
    state_->banners.push_back(banner);
    return banner;
}

namespace {

// Answers a load after the latency: a new advertisement of type Ad, or the problem.
template <class Ad, class Interface>
void LoadFullScreen(const std::shared_ptr<AdNetworkState>& state, AdFormat format,
                    const std::string& unitId, AdLoadCallback<Interface> done) {
    // Decided when the load is requested, not when it is answered, so injected failures are used
    // up in the order of the requests.
    std::optional<AdError> problem = state->LoadProblem(format, unitId);
    state->Later(state->settings.loadLatencyMs,
                 [state, problem = std::move(problem), done = std::move(done)] {
                     if (problem) {
                         if (done) done(nullptr, problem);
                         return;
                     }
                     // Made only when the answer is due. If `done` is empty or does not keep the
                     // advertisement, it expires right away and a later load prunes it.
                     auto ad = std::make_shared<Ad>(state);
                     {
                         std::lock_guard lock(state->mutex);
                         state->PruneLocked();
                         state->fullScreenAds.push_back(ad);
                     }
                     if (done) done(ad, std::nullopt);
                 });
}

}  // namespace

void AdNetworkStandIn::LoadInterstitialAd(const std::string& unitId, const AdRequest&,
                                          AdLoadCallback<InterstitialAd> done) {
    LoadFullScreen<StandInInterstitial>(state_, AdFormat::Interstitial, unitId, std::move(done));
}

void AdNetworkStandIn::LoadRewardedAd(const std::string& unitId, const AdRequest&,
                                      AdLoadCallback<RewardedAd> done) {
    LoadFullScreen<StandInRewarded>(state_, AdFormat::Rewarded, unitId, std::move(done));
}

void AdNetworkStandIn::LoadAppOpenAd(const std::string& unitId, const AdRequest&,
                                     AdLoadCallback<AppOpenAd> done) {
    LoadFullScreen<StandInAppOpen>(state_, AdFormat::AppOpen, unitId, std::move(done));
}

// The reference points into the shared state and is valid as long as that state lives.
SdkEvent<AppState>& AdNetworkStandIn::AppStateChanged() {
    return state_->appStateChanged;
}

// Takes the same path as a press on the overlay's button, so it works without a world and obeys
// the same delay.
bool AdNetworkStandIn::PressClose() {
    return state_->Close();
}

bool AdNetworkStandIn::PressBanner() {
    return state_->ClickBanner();
}

AdNetworkSnapshot AdNetworkStandIn::Snapshot() const {
    return state_->Snapshot();
}

const AdNetworkStandInSettings& AdNetworkStandIn::settings() const {
    return state_->settings;
}

// Without this object the state still answers loads and raises events, but nothing is drawn and
// the app's life-cycle changes are not passed on. The component shares the state, so the state
// lives at least as long as the object does.
Engine::GameObject* AdNetworkStandIn::AttachToWorld(Engine::World& world) {
    Engine::GameObject* object = world.CreateObject(OBJECT_NAME);
    world.DontDestroyOnLoad(object);
    object->AddComponent<AdNetworkHop>(state_);
    return object;
}

std::shared_ptr<AdNetworkStandIn> InstallAdNetworkStandIn(Engine::World& world,
                                                          Engine::IOneShotTimer& timer) {
    auto standIn =
        std::make_shared<AdNetworkStandIn>(LoadAdNetworkStandInSettings(world.assets), timer);
    standIn->AttachToWorld(world);
    MobileAds::Install(standIn);
    return standIn;
}

}  // namespace Quillmoor::Sdk
