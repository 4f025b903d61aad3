// The consent SDK as the monetization module sees it: the few operations the start-up consent
// step and the ads manager use. A phone build binds this to the platform's user-messaging SDK;
// this machine uses the stand-in (ConsentStandIn.h). Nothing else of the module knows which.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Sdk {

enum class ConsentDebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
    ConsentDebugGeography geography = ConsentDebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::optional<ConsentDebugSettings> debugSettings;
};

struct ConsentError {
    std::string Message;
};

enum class PrivacyOptionsRequirementStatus { Unknown = 0, NotRequired = 1, Required = 2 };

// Called exactly once per request, on any thread; empty optional = success.
using ConsentCallback = std::function<void(const std::optional<ConsentError>&)>;

class IConsentService {
public:
    virtual ~IConsentService() = default;

    // Whether the stored consent state allows requesting advertisements.
    virtual bool CanRequestAds() const = 0;
    // Refreshes the consent information; `done` runs once, possibly on another thread.
    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          ConsentCallback done) = 0;
    // Shows the consent form when the last update said one is required; `dismissed` runs once,
    // after the form was answered or at once when none was needed, possibly on another thread.
    virtual void LoadAndShowConsentFormIfRequired(ConsentCallback dismissed) = 0;
    virtual PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const = 0;
    // Forgets the stored consent state.
    virtual void Reset() = 0;
};

// The process's consent service. Empty until the host installs one; callers treat an empty
// service as "cannot request ads" and skip the operations.
class ConsentSdk {
public:
    static void Install(std::shared_ptr<IConsentService> service);
    static std::shared_ptr<IConsentService> Get();
};

}  // namespace Quillmoor::Sdk
