/*
 * Drives a manual test panel whose clicks call the ads manager and write log lines. Nothing writes
 * a result straight to the label: a line goes through the engine's log to HandleLog, waits in the
 * pending queue, and Update appends it to logContent and redraws. The queue and logDirty change
 * under pendingLogMessagesLock because log calls may come from other threads, while logContent
 * stays on the main thread and needs no lock. OnEnable and OnDisable must pair, since the listener
 * ids stored by the first are what the second removes.
 */
#include "quillmoor/Examples/AdsManagerExampleScript.h"

#include "engine/core/SceneLoader.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"
#include "quillmoor/Monetization/Enums.h"

namespace Quillmoor {
namespace {

const char* BoolName(bool value) {
    return value ? "True" : "False";
}

// Rich-text colour tags of the log label.
const char* SeverityTag(Engine::LogLevel type) {
    switch (type) {
        case Engine::LogLevel::Error:
            return "<color=red>[ERR]</color> ";
        case Engine::LogLevel::Warning:
            return "<color=yellow>[WRN]</color> ";
        case Engine::LogLevel::Info:
            return "<color=white>[LOG]</color> ";
    }
    // Reached only by a value outside the three enumerators, such as a cast integer; it is then
    // labelled as plain information.
    return "<color=white>[LOG]</color> ";
}

}  // namespace

// The keys are part of the scene format: renaming one here cuts off scenes that still use the old
// spelling.
void AdsManagerExampleScript::Deserialize(Engine::FieldReader& reader) {
    reader.ReadComponent("showBannerButton", showBannerButton);
    reader.ReadComponent("hideBannerButton", hideBannerButton);
    reader.ReadComponent("destroyBannerButton", destroyBannerButton);
    reader.ReadComponent("checkInterstitialStatusButton", checkInterstitialStatusButton);
    reader.ReadComponent("requestInterstitialButton", requestInterstitialButton);
    reader.ReadComponent("showInterstitialButton", showInterstitialButton);
    reader.ReadComponent("checkRewardedStatusButton", checkRewardedStatusButton);
    reader.ReadComponent("requestRewardedButton", requestRewardedButton);
    reader.ReadComponent("showRewardedButton", showRewardedButton);
    reader.ReadComponent("resetConsentButton", resetConsentButton);
    reader.ReadComponent("checkConsentStatusButton", checkConsentStatusButton);
    reader.ReadComponent("checkConsentRequirementButton", checkConsentRequirementButton);
    reader.ReadComponent("logText", logText);
    reader.ReadComponent("logScrollRect", logScrollRect);
    reader.ReadComponent("clearLogButton", clearLogButton);
}

void AdsManagerExampleScript::OnEnable() {
    // The log passes level then text while HandleLog takes text then level, so the lambda swaps
    // them. It captures `this`, so the listener has to be removed before the component goes away.
    logListener_ = Engine::Log::AddListener(
        [this](Engine::LogLevel level, std::string_view line) { HandleLog(line, level); });
    using Self = AdsManagerExampleScript;
    Listen(showBannerButton, &Self::OnShowBanner);
    Listen(hideBannerButton, &Self::OnHideBanner);
    Listen(destroyBannerButton, &Self::OnDestroyBanner);
    Listen(checkInterstitialStatusButton, &Self::OnCheckInterstitialStatus);
    Listen(requestInterstitialButton, &Self::OnRequestInterstitial);
    Listen(showInterstitialButton, &Self::OnShowInterstitial);
    Listen(checkRewardedStatusButton, &Self::OnCheckRewardedStatus);
    Listen(requestRewardedButton, &Self::OnRequestRewarded);
    Listen(showRewardedButton, &Self::OnShowRewarded);
    Listen(resetConsentButton, &Self::OnResetConsent);
    Listen(checkConsentStatusButton, &Self::OnCheckConsentStatus);
    Listen(checkConsentRequirementButton, &Self::OnCheckConsentRequirement);
    Listen(clearLogButton, &Self::OnClearLog);
}

void AdsManagerExampleScript::Listen(const Engine::Handle<Engine::Button>& button,
                                     void (AdsManagerExampleScript::*handler)()) {
    // Unset buttons are skipped here, which is why OnEnable can list them all without checks.
    if (!button) return;
    // The id is kept beside its button because removal needs both.
    clickListeners_.emplace_back(
        button, button->onClick.AddListener([this, handler] { (this->*handler)(); }));
}

// Never call this with pendingLogMessagesLock held: a HandleLog call in progress needs that lock,
// and waiting for it would deadlock. Lines already queued are kept for a later Update.
void AdsManagerExampleScript::OnDisable() {
    // Removing the listener waits for a line being handled on another thread.
    Engine::Log::RemoveListener(logListener_);
    logListener_ = 0;
    for (const auto& [button, id] : clickListeners_) {
        // The handle was valid when stored, but its button may be gone by now.
        if (button) button->onClick.RemoveListener(id);
    }
    clickListeners_.clear();
}

void AdsManagerExampleScript::HandleLog(std::string_view logString, Engine::LogLevel type) {
    std::lock_guard lock(pendingLogMessagesLock);
    std::string line = SeverityTag(type);
    line += logString;
    pendingLogMessages.push(std::move(line));
    // Set under the same lock as the push, so Update cannot clear the flag between the two and
    // strand this line.
    logDirty = true;
}

void AdsManagerExampleScript::Update() {
    // A line that arrives just after this check leaves the flag set and is picked up by the next
    // Update.
    if (!logDirty) return;
    {
        std::lock_guard lock(pendingLogMessagesLock);
        while (!pendingLogMessages.empty()) {
            logContent += pendingLogMessages.front();
            logContent += '\n';
            pendingLogMessages.pop();
        }
        // Cleared before the lock is released; done later, it could wipe the flag of a line pushed
        // in between, which would then stay hidden until another line arrived.
        logDirty = false;
    }
    // Runs outside the lock, so threads that log are not held up by the label, and a log call made
    // from here could not block on its own mutex.
    UpdateLogDisplay();
}

void AdsManagerExampleScript::UpdateLogDisplay() {
    if (Engine::Text* label = logText.Get()) label->text = logContent;
    // The interface is laid out afresh for every frame it is drawn, so the grown label is
    // measured without forcing anything; only the scroll position changes.
    if (Engine::ScrollRect* scroll = logScrollRect.Get()) scroll->ScrollToBottom();
}

void AdsManagerExampleScript::OnClearLog() {
    logContent.clear();
    {
        // Waiting lines are dropped too, otherwise the next Update would bring them back after the
        // clear.
        std::lock_guard lock(pendingLogMessagesLock);
        pendingLogMessages = {};
        logDirty = false;
    }
    UpdateLogDisplay();
}

// Static, so the advertisement callbacks below can use it without capturing the component, which
// may be gone when they run.
void AdsManagerExampleScript::Log(const std::string& message) {
    Engine::Log::Info(message);
}

void AdsManagerExampleScript::OnShowBanner() {
    // Logged before the call, so lines the manager writes during it appear underneath.
    Log(">> ShowBanner()");
    AdsManager::ShowBanner();
}

void AdsManagerExampleScript::OnHideBanner() {
    Log(">> HideBanner()");
    AdsManager::HideBanner();
}

void AdsManagerExampleScript::OnDestroyBanner() {
    Log(">> DestroyBanner()");
    AdsManager::DestroyBanner();
}

void AdsManagerExampleScript::OnCheckInterstitialStatus() {
    // The query comes first here because its answer is part of the line.
    const bool loaded = AdsManager::IsInterstitialLoaded();
    Log(std::string(">> Interstitial Loaded: ") + BoolName(loaded));
}

void AdsManagerExampleScript::OnRequestInterstitial() {
    Log(">> RequestInterstitial()");
    AdsManager::RequestInterstitial();
}

void AdsManagerExampleScript::OnShowInterstitial() {
    Log(">> ShowInterstitial(ignoreConditions: true)");
    // The outcome comes through the callback, marked "<<" in the log to set it apart from the ">>"
    // of requests.
    AdsManager::ShowInterstitial(
        [](bool shown) {
            Log(std::string("<< Interstitial callback: ") + (shown ? "SUCCESS" : "FAILED"));
        },
        true);
}

void AdsManagerExampleScript::OnCheckRewardedStatus() {
    const bool loaded = AdsManager::IsRewardBasedVideoLoaded();
    Log(std::string(">> Rewarded Video Loaded: ") + BoolName(loaded));
}

void AdsManagerExampleScript::OnRequestRewarded() {
    Log(">> RequestRewardBasedVideo()");
    AdsManager::RequestRewardBasedVideo();
}

void AdsManagerExampleScript::OnShowRewarded() {
    Log(">> ShowRewardBasedVideo()");
    AdsManager::ShowRewardBasedVideo(
        [](bool rewarded) {
            Log(rewarded ? "<< Rewarded Video: REWARD GRANTED" : "<< Rewarded Video: NO REWARD");
        },
        true);
}

void AdsManagerExampleScript::OnResetConsent() {
    Log(">> ResetConsentState()");
    AdsManager::ResetConsentState();
}

void AdsManagerExampleScript::OnCheckConsentStatus() {
    const bool canRequest = AdsManager::CanRequestAds();
    Log(std::string(">> Can Request Ads: ") + BoolName(canRequest));
}

void AdsManagerExampleScript::OnCheckConsentRequirement() {
    // Unlike the yes-or-no check above, this reports a named state, which EnumName turns into
    // text.
    const ConsentRequirementStatus status = AdsManager::GetConsentStatus();
    Log(">> Consent Requirement: " + EnumName(status));
}

}  // namespace Quillmoor
