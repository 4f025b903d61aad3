#include "apps/tanglehop/MonetizationTrace.h"

#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/Platform.h"
#include "quillmoor/Sdk/AdNetworkStandIn.h"
#include "quillmoor/Sdk/ConsentStandIn.h"

namespace TangleHop {
namespace {

using Engine::JsonWriter;
using Quillmoor::AdProvider;
using Quillmoor::AdsManager;
using Quillmoor::AdType;
using Quillmoor::EnumName;

// Writes into the object the caller has open, one member per provider; with no providers that
// object stays empty.
void DescribeProviders(JsonWriter& out) {
    for (const auto& provider : AdsManager::Providers()) {
        out.Object(EnumName(provider->ProviderType()), [&] {
            out.Member("initialized", provider->IsInitialized());
            out.Member("interstitialLoaded", provider->IsInterstitialLoaded());
            out.Member("rewardedLoaded", provider->IsRewardedVideoLoaded());
        });
    }
}

// Writes bare values without keys, so the caller must have an array open.
void ActiveProviderNames(JsonWriter& out) {
    for (const auto& [type, provider] : AdsManager::ActiveProviders())
        out.Value(EnumName(type));
}

void DescribeConsent(JsonWriter& out) {
    const auto standIn = std::dynamic_pointer_cast<Quillmoor::Sdk::ConsentStandIn>(
        Quillmoor::Sdk::ConsentSdk::Get());
    if (!standIn) {
        out.Member("consent", nullptr);
        return;
    }
    // One snapshot serves all three members, so they come from a single reading.
    const Quillmoor::Sdk::ConsentStandInSnapshot snapshot = standIn->Snapshot();
    out.Object("consent", [&] {
        out.Member("status", snapshot.status);
        out.Member("canRequestAds", snapshot.canRequestAds);
        out.Member("formShown", snapshot.formShown);
    });
}

// The retry counters of the ad-network provider, by format; null before the module made one.
void NetworkRetryAttempts(JsonWriter& out) {
    for (const auto& provider : AdsManager::Providers()) {
        if (provider->ProviderType() != AdProvider::AdMob) continue;
        out.Object("retryAttempt", [&] {
            out.Member("interstitial", provider->InterstitialRetryAttempt());
            out.Member("rewarded", provider->RewardedRetryAttempt());
        });
        // Returning at the first match writes the key once; the null below is reached only when
        // the loop finds no such provider.
        return;
    }
    out.Member("retryAttempt", nullptr);
}

void DescribeSdk(JsonWriter& out) {
    using Quillmoor::Sdk::AdFormat;
    const auto standIn = std::dynamic_pointer_cast<Quillmoor::Sdk::AdNetworkStandIn>(
        Quillmoor::Sdk::MobileAds::Get());
    if (!standIn) {
        out.Member("sdk", nullptr);
        return;
    }
    const Quillmoor::Sdk::AdNetworkSnapshot snapshot = standIn->Snapshot();
    out.Object("sdk", [&] {
        out.Member("initialized", snapshot.initialized);
        out.Member("shown",
                   snapshot.shown ? std::optional(AdFormatName(*snapshot.shown)) : std::nullopt);
        out.Member("closeAvailable", snapshot.closeAvailable);
        out.Member("rewardEarned", snapshot.rewardEarned);
        out.Member("bannerShown", snapshot.bannerShown);
        out.Object("loaded", [&] {
            // Each number from 0 to AD_FORMAT_COUNT - 1 serves both as the format and as the index
            // into `loaded`, so the formats must be numbered from 0 without gaps.
            for (int i = 0; i < Quillmoor::Sdk::AD_FORMAT_COUNT; ++i) {
                out.Member(AdFormatName(static_cast<AdFormat>(i)),
                           snapshot.loaded[static_cast<size_t>(i)]);
            }
        });
        // These counters come from the module's provider, not the snapshot, but sit inside `sdk`;
        // when `sdk` is null they are left out with it.
        NetworkRetryAttempts(out);
    });
}

void Texts(std::string_view name, const std::vector<std::string>& texts, JsonWriter& out) {
    out.Array(name, [&] {
        for (const std::string& text : texts)
            out.Value(text);
    });
}

}  // namespace

template <class Event, class Listener>
void MonetizationTrace::Subscribe(Event& event, Listener listener) {
    // The removal closure keeps a reference to the event and the id that Add returned, so the
    // event must outlive this object. Those subscribed to here are static members of AdsManager.
    const int id = event.Add(std::move(listener));
    unsubscribe_.push_back([&event, id] { event.Remove(id); });
}

MonetizationTrace::MonetizationTrace() {
    // The listeners are removed with this object, so they may hold the records directly.
    Records* records = records_.get();
    auto record = [records](std::string text) { records->events.push_back(std::move(text)); };
    // Makes a listener that records the event's name, the provider and the ad type, separated by
    // spaces. `record` is captured by copy because the local one ends with the constructor, and
    // `name` is kept as a bare pointer, so pass a string literal.
    auto adEvent = [record](const char* name) {
        return [record, name](AdProvider provider, AdType adType) {
            record(std::string(name) + " " + EnumName(provider) + " " + EnumName(adType));
        };
    };
    Subscribe(AdsManager::AdProviderInitialized, [record](AdProvider provider) {
        record("AdProviderInitialized " + EnumName(provider));
    });
    Subscribe(AdsManager::AdLoaded, adEvent("AdLoaded"));
    Subscribe(AdsManager::AdDisplayed, adEvent("AdDisplayed"));
    Subscribe(AdsManager::AdClosed, adEvent("AdClosed"));
    Subscribe(AdsManager::ForcedAdDisabled, [record] { record("ForcedAdDisabled"); });
}

// Members are destroyed after this body has run, so the listeners are gone before the records they
// point to.
MonetizationTrace::~MonetizationTrace() {
    for (const auto& unsubscribe : unsubscribe_)
        unsubscribe();
}

void MonetizationTrace::Apply(const ScriptEvent& event) {
    // An answer may arrive after this object is gone, and unlike the event listeners these
    // callbacks are not removed by the destructor. With the weak pointer a late answer finds no
    // records and does nothing. A refused interstitial is recorded as "interstitial false".
    std::weak_ptr<Records> weak = records_;
    auto answerTo = [weak](const char* format) {
        return AdsManager::AdvertisementCallback([weak, format](bool result) {
            if (auto records = weak.lock())
                records->answers.push_back(std::string(format) + (result ? " true" : " false"));
        });
    };
    // Only the two show operations take a callback, so the others add nothing to the answers.
    switch (event.ads) {
        case AdsOperation::RequestInterstitial:
            return AdsManager::RequestInterstitial();
        case AdsOperation::ShowInterstitial:
            return AdsManager::ShowInterstitial(answerTo("interstitial"), event.ignoreConditions);
        case AdsOperation::RequestRewardedVideo:
            return AdsManager::RequestRewardBasedVideo();
        case AdsOperation::ShowRewardedVideo:
            return AdsManager::ShowRewardBasedVideo(answerTo("rewarded"), event.showErrorMessage);
        case AdsOperation::ShowBanner:
            return AdsManager::ShowBanner();
        case AdsOperation::HideBanner:
            return AdsManager::HideBanner();
        case AdsOperation::DestroyBanner:
            return AdsManager::DestroyBanner();
        case AdsOperation::DisableForcedAd:
            return AdsManager::DisableForcedAd();
        case AdsOperation::ResetConsentState:
            return AdsManager::ResetConsentState();
    }
}

void MonetizationTrace::Describe(JsonWriter& out) {
    out.Object("ads", [&] {
        out.Member("initialized", AdsManager::IsInitialized());
        out.Member("active", Quillmoor::Monetization::IsActive());
        out.Array("activeProviders", [&] { ActiveProviderNames(out); });
        out.Object("providers", [&] { DescribeProviders(out); });
        // A difference that is not held at zero: a stored time of 130 gives 30 when the clock
        // reads 100, and -10 when it reads 140.
        out.Member("lockLeft",
                   AdsManager::LastInterstitialTime() - Quillmoor::Platform::Clock().Now());
        out.Member("forcedAdEnabled", AdsManager::IsForcedAdEnabled());
        out.Member("firstAdsLoaded", AdsManager::IsFirstAdLoaded());
        out.Member("taskIndex", AdsManager::CurrentLoadingTaskIndex());
        out.Member("queued", AdsManager::QueuedEventCount());
        Texts("events", records_->events, out);
        Texts("answers", records_->answers, out);
    });
    // Emptied only after they are written, so each record appears in one line. A second call in
    // the same frame would therefore write empty arrays.
    records_->events.clear();
    records_->answers.clear();
    // Written after the `ads` object has closed, so `consent` and `sdk` stand beside it in the
    // line.
    DescribeConsent(out);
    DescribeSdk(out);
}

}  // namespace TangleHop
