/*
 * Runs the consent step as a chain of asynchronous calls: check whether it is needed, update the
 * consent information, then load and show the form if required. Each branch ends in a single
 * CompleteTask: Skipped when the step is switched off or has no settings, Failed on an error or
 * without a service, Completed otherwise. Completed means the question was dealt with, not that
 * the user agreed.
 */
#include "quillmoor/Monetization/Advertisement/UMPLoadingTask.h"

#include <optional>

#include "quillmoor/Monetization/Monetization.h"
#include "quillmoor/Monetization/MonetizationLog.h"
#include "quillmoor/Sdk/ConsentService.h"

namespace Quillmoor {
namespace {

using Sdk::ConsentDebugGeography;

ConsentDebugGeography SdkGeography(DebugGeography geography) {
    switch (geography) {
        case DebugGeography::EEA:
            return ConsentDebugGeography::EEA;
        case DebugGeography::NotEEA:
            return ConsentDebugGeography::NotEEA;
        // Covers Disabled and also a number outside the enumeration, so neither simulates a
        // region.
        default:
            return ConsentDebugGeography::Disabled;
    }
}

Sdk::ConsentRequestParameters RequestParameters(const MonetizationSettings& module,
                                                const AdsSettings& ads) {
    Sdk::ConsentRequestParameters parameters;
    // Outside debug mode debugSettings stays unset, so neither the simulated region nor the test
    // devices reach the service.
    if (ads.UMPDebugMode()) {
        Sdk::ConsentDebugSettings debug;
        debug.geography = SdkGeography(ads.UMPDebugGeography());
        if (!module.TestDevices().empty()) debug.testDeviceHashedIds = module.TestDevices();
        parameters.debugSettings = std::move(debug);
    }
    // Applies in and out of debug mode, unlike the settings above.
    parameters.tagForUnderAgeOfConsent = ads.UMPTagForUnderAgeOfConsent();
    return parameters;
}

}  // namespace

UMPLoadingTask::UMPLoadingTask() : LoadingTask("UMP Consent") {}

void UMPLoadingTask::OnTaskActivated() {
    const auto module = Monetization::Settings();
    // These shared pointers keep both settings objects alive while the request is being built.
    const auto ads = module ? module->AdsSettings() : nullptr;
    if (!ads || !ads->IsUMPEnabled()) {
        CompleteTask(CompleteStatus::Skipped);
        return;
    }
    const auto consent = Sdk::ConsentSdk::Get();
    // The null test comes first because a missing service is handled separately below. When
    // advertisements are already allowed, neither the update nor the form is started.
    if (consent && consent->CanRequestAds()) {
        MonetizationLog::Info("[UMP]: Consent already granted, skipping form.");
        CompleteTask(CompleteStatus::Completed);
        return;
    }
    // Without a consent service nothing can be asked: reported as a failed update, so start-up
    // goes on with the providers as after any other consent failure.
    if (!consent) {
        MonetizationLog::Error(
            "[UMP]: Consent information update failed: no consent service is installed");
        CompleteTask(CompleteStatus::Failed);
        return;
    }
    // The service outlives the callbacks through the copies they hold.
    consent->RequestConsentInfoUpdate(
        RequestParameters(*module, *ads),
        [this, consent](const std::optional<Sdk::ConsentError>& updateError) {
            if (updateError) {
                MonetizationLog::Error("[UMP]: Consent information update failed: " +
                                       updateError->Message);
                CompleteTask(CompleteStatus::Failed);
                return;
            }
            // Started only after a successful update. Both callbacks hold a plain `this`, so the
            // task must stay alive until the service has answered.
            consent->LoadAndShowConsentFormIfRequired(
                [this, consent](const std::optional<Sdk::ConsentError>& formError) {
                    if (formError) {
                        MonetizationLog::Error("[UMP]: Consent form error: " + formError->Message);
                        CompleteTask(CompleteStatus::Failed);
                        return;
                    }
                    // Asked again because a form closed without an error does not imply consent. A
                    // refusal is only logged as a warning, and the task still completes.
                    if (consent->CanRequestAds()) {
                        MonetizationLog::Info("[UMP]: Consent granted.");
                    } else {
                        MonetizationLog::Warning("[UMP]: Consent not granted.");
                    }
                    CompleteTask(CompleteStatus::Completed);
                });
        });
}

}  // namespace Quillmoor
