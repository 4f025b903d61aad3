/*
 * Implements what providers share: linking settings, initialising, reporting to the ads manager
 * and retrying failed loads. A provider's own set-up runs inside InitAsync, and its later events
 * pass through the relays, which add the provider type. Retry state lives in counters that the
 * caller passes by reference, so the delay grows from one failure to the next.
 */
#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"

#include <cmath>

#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/MonetizationLog.h"
#include "quillmoor/Monetization/Platform.h"

namespace Quillmoor {

AdProviderHandler::AdProviderHandler(AdProvider providerType) : providerType(providerType) {}

void AdProviderHandler::LinkSettings(std::shared_ptr<const MonetizationSettings> settings) {
    monetizationSettings = std::move(settings);
    // Reads the member because the parameter has just been moved from; null settings leave both
    // pointers null.
    adsSettings = monetizationSettings ? monetizationSettings->AdsSettings() : nullptr;
}

Awaitable<bool> AdProviderHandler::InitAsync() {
    const bool initialized = co_await InitProviderAsync();
    const std::string name = EnumName(providerType);
    if (initialized) {
        // Set before the manager is told, so IsInitialized already answers true during that call.
        isInitialized_ = true;
        AdsManager::OnProviderInitialized(providerType);
        MonetizationLog::Info("[AdsManager]: " + name + " provider initialized successfully.");
    } else {
        MonetizationLog::Warning("[AdsManager]: " + name + " provider failed to initialize.");
    }
    co_return initialized;
}

void AdProviderHandler::HandleAdLoadFailure(AdType adType, const std::string& errorMessage,
                                            int& retryAttempt, SimpleCallback retryAction) {
    const std::string what = EnumName(providerType) + " " + EnumName(adType);
    const std::string limit = std::to_string(MAX_RETRY_ATTEMPTS);
    // Starting from 1, five failures schedule retries after 2, 4, 8, 16 and 32 seconds; the sixth
    // arrives with the counter at 6 and stops here.
    if (retryAttempt > MAX_RETRY_ATTEMPTS) {
        MonetizationLog::Error("[AdsManager]: " + what + " ad failed to load after " + limit +
                               " attempts: " + errorMessage);
        return;
    }
    const float delay = std::pow(2.0f, static_cast<float>(retryAttempt));
    MonetizationLog::Warning("[AdsManager]: " + what + " ad failed to load: " + errorMessage +
                             ". Retrying in " + MonetizationLog::Seconds(delay) + "s (attempt " +
                             std::to_string(retryAttempt) + "/" + limit + ")");
    // Counted only after the delay and message have used the old value: at 3 the wait is 8 s (8000
    // ms), the log says 3/5, and the counter becomes 4.
    ++retryAttempt;
    // The timer's thread only hands the retry over; it runs in a later per-frame step.
    Platform::Timer().Schedule(
        static_cast<int64_t>(delay * 1000.0f),
        [retryAction = std::move(retryAction)] { AdsManager::CallEventInMainThread(retryAction); });
}

void AdProviderHandler::OnProviderAdLoaded(AdType adType) const {
    AdsManager::OnProviderAdLoaded(providerType, adType);
}

void AdProviderHandler::OnProviderAdDisplayed(AdType adType) const {
    AdsManager::OnProviderAdDisplayed(providerType, adType);
}

void AdProviderHandler::OnProviderAdClosed(AdType adType) const {
    AdsManager::OnProviderAdClosed(providerType, adType);
}

}  // namespace Quillmoor
