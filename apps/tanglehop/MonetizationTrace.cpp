#include "apps/tanglehop/MonetizationTrace.h"

#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/Platform.h"
#include "quillmoor/Sdk/AdNetworkStandIn.h"
#include "quillmoor/Sdk/ConsentStandIn.h"

namespace TangleHop {
namespace {

using nlohmann::json;
using Quillmoor::AdProvider;
using Quillmoor::AdsManager;
using Quillmoor::AdType;
using Quillmoor::EnumName;

json DescribeProviders() {
    json providers = json::object();
    for (const auto& provider : AdsManager::Providers()) {
        providers[EnumName(provider->ProviderType())] = {
            {"initialized", provider->IsInitialized()},
            {"interstitialLoaded", provider->IsInterstitialLoaded()},
            {"rewardedLoaded", provider->IsRewardedVideoLoaded()}};
    }
    return providers;
}

json ActiveProviderNames() {
    json names = json::array();
    for (const auto& [type, provider] : AdsManager::ActiveProviders())
        names.push_back(EnumName(type));
    return names;
}

json DescribeConsent() {
    const auto standIn = std::dynamic_pointer_cast<Quillmoor::Sdk::ConsentStandIn>(
        Quillmoor::Sdk::ConsentSdk::Get());
    if (!standIn) return nullptr;
    const Quillmoor::Sdk::ConsentStandInSnapshot snapshot = standIn->Snapshot();
    return {{"status", std::string(snapshot.status)},
            {"canRequestAds", snapshot.canRequestAds},
            {"formShown", snapshot.formShown}};
}

// The retry counters of the ad-network provider, by format; null before the module made one.
json NetworkRetryAttempts() {
    for (const auto& provider : AdsManager::Providers()) {
        if (provider->ProviderType() != AdProvider::AdMob) continue;
        return {{"interstitial", provider->InterstitialRetryAttempt()},
                {"rewarded", provider->RewardedRetryAttempt()}};
    }
    return nullptr;
}

json DescribeSdk() {
    using Quillmoor::Sdk::AdFormat;
    const auto standIn = std::dynamic_pointer_cast<Quillmoor::Sdk::AdNetworkStandIn>(
        Quillmoor::Sdk::MobileAds::Get());
    if (!standIn) return nullptr;
    const Quillmoor::Sdk::AdNetworkSnapshot snapshot = standIn->Snapshot();
    json loaded = json::object();
    for (int i = 0; i < Quillmoor::Sdk::AD_FORMAT_COUNT; ++i) {
        const auto format = static_cast<AdFormat>(i);
        loaded[std::string(AdFormatName(format))] = snapshot.loaded[static_cast<size_t>(i)];
    }
    return {{"initialized", snapshot.initialized},
            {"shown", snapshot.shown ? json(std::string(AdFormatName(*snapshot.shown))) : json()},
            {"closeAvailable", snapshot.closeAvailable},
            {"rewardEarned", snapshot.rewardEarned},
            {"bannerShown", snapshot.bannerShown},
            {"loaded", loaded},
            {"retryAttempt", NetworkRetryAttempts()}};
}

}  // namespace

template <class Event, class Listener>
void MonetizationTrace::Subscribe(Event& event, Listener listener) {
    const int id = event.Add(std::move(listener));
    unsubscribe_.push_back([&event, id] { event.Remove(id); });
}

MonetizationTrace::MonetizationTrace() {
    // The listeners are removed with this object, so they may hold the records directly.
    Records* records = records_.get();
    auto record = [records](std::string text) { records->events.push_back(std::move(text)); };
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

MonetizationTrace::~MonetizationTrace() {
    for (const auto& unsubscribe : unsubscribe_)
        unsubscribe();
}

void MonetizationTrace::Apply(const ScriptEvent& event) {
    std::weak_ptr<Records> weak = records_;
    auto answerTo = [weak](const char* format) {
        return AdsManager::AdvertisementCallback([weak, format](bool result) {
            if (auto records = weak.lock())
                records->answers.push_back(std::string(format) + (result ? " true" : " false"));
        });
    };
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

void MonetizationTrace::Describe(json& line) {
    line["ads"] = {
        {"initialized", AdsManager::IsInitialized()},
        {"active", Quillmoor::Monetization::IsActive()},
        {"activeProviders", ActiveProviderNames()},
        {"providers", DescribeProviders()},
        {"lockLeft", AdsManager::LastInterstitialTime() - Quillmoor::Platform::Clock().Now()},
        {"forcedAdEnabled", AdsManager::IsForcedAdEnabled()},
        {"firstAdsLoaded", AdsManager::IsFirstAdLoaded()},
        {"taskIndex", AdsManager::CurrentLoadingTaskIndex()},
        {"queued", AdsManager::QueuedEventCount()},
        {"events", records_->events},
        {"answers", records_->answers},
    };
    records_->events.clear();
    records_->answers.clear();
    line["consent"] = DescribeConsent();
    line["sdk"] = DescribeSdk();
}

}  // namespace TangleHop
