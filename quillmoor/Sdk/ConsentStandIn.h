// The consent SDK's stand-in on machines without the platform's user-messaging SDK. It behaves
// like the real one as the module sees it: callbacks arrive on a worker thread after a delay,
// consent is required or not by the request's debug geography or the stand-in's settings, a
// required form is shown on screen (or answered by the settings when there is no window), and
// the answer is kept in its own file between launches.
//
// Status: Unknown until the requirement is known; then NotRequired, or Required until the user
// answers: Obtained (accepted) or Declined. Advertisements may be requested when consent is not
// required or was obtained. A decline where consent is required allows none: the stand-in does
// not model the limited advertising some regions allow after a decline.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "quillmoor/Sdk/ConsentService.h"
#include "quillmoor/Sdk/ConsentStandInSettings.h"

namespace Engine {
class GameObject;
class IOneShotTimer;
class World;
}  // namespace Engine

namespace Quillmoor::Sdk {

struct ConsentStandInState;

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained, Declined };

// "Unknown", "Required", "NotRequired", "Obtained" or "Declined".
std::string_view ConsentStatusName(ConsentStatus status);

// What the trace shows of the stand-in.
struct ConsentStandInSnapshot {
    std::string_view status;  // ConsentStatusName, a static string
    bool canRequestAds = false;
    bool formShown = false;  // the form is on screen now
};

class ConsentStandIn final : public IConsentService {
public:
    static constexpr const char* OBJECT_NAME = "[Consent Stand-in]";

    // `stateFile` keeps the consent state between launches (empty: memory only); it is read
    // here. `timer` delivers every callback and must outlive the stand-in. `headless`: there is
    // no window, so a required form is answered by `settings.headlessAnswer`.
    ConsentStandIn(ConsentStandInSettings settings, std::filesystem::path stateFile,
                   Engine::IOneShotTimer& timer, bool headless);
    ~ConsentStandIn() override;
    ConsentStandIn(const ConsentStandIn&) = delete;
    ConsentStandIn& operator=(const ConsentStandIn&) = delete;

    // Any thread.
    bool CanRequestAds() const override;
    // Decides the requirement from the debug geography (EEA: required, NotEEA: not required)
    // or else the settings' region; `done` gets it after the delay, or the settings' update
    // failure. Test device ids and the under-age tag are accepted and not used.
    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  ConsentCallback done) override;
    // With status Required, shows the form (or answers it by the settings when headless) and
    // calls `dismissed` the delay after the answer; otherwise `dismissed` follows the delay with
    // no error. Errors: no update yet in this run, the settings' form failure, or a form
    // already on its way.
    void LoadAndShowConsentFormIfRequired(ConsentCallback dismissed) override;
    // Unknown before an update in this run; Required when the last update found consent
    // required, NotRequired otherwise.
    PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const override;
    // Forgets the requirement and the answer and removes the state file. A form already on its
    // way is still answered, and its answer counts.
    void Reset() override;

    ConsentStatus status() const;
    ConsentStandInSnapshot Snapshot() const;
    const ConsentStandInSettings& settings() const;

    // Main thread. Creates the persistent object OBJECT_NAME in `world`, whose per-frame step
    // runs the stand-in's main-thread work (creating the form). Without it no form appears.
    // When that world ends, a form shown in it (or about to be) goes with it unanswered.
    Engine::GameObject* AttachToWorld(Engine::World& world);

private:
    // Shared with the timer's pending callbacks, the per-frame object and the form.
    std::shared_ptr<ConsentStandInState> state_;
};

// The state file next to a preferences file: "prefs.json" gives "prefs.consent.json" in the
// same folder, so games with separate preferences never share a consent answer. Empty for an
// empty path.
std::filesystem::path ConsentStateFileFor(const std::filesystem::path& prefsFile);

// Start-up of the game: settings from the world's assets folder, state next to the world's
// preferences file, attached to `world` and installed as the process's consent service.
std::shared_ptr<ConsentStandIn> InstallConsentStandIn(Engine::World& world, bool headless,
                                                      Engine::IOneShotTimer& timer);

}  // namespace Quillmoor::Sdk
