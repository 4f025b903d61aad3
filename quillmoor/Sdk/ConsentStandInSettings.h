// Settings of the consent stand-in, read from its own file in the assets folder. They decide
// what the stand-in answers: whether consent is required, how long its callbacks take, how a
// form is answered without a window, and which failures it reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {
class Assets;
}

namespace Quillmoor::Sdk {

// Where the stand-in pretends the device is when the request carries no debug geography.
enum class ConsentRegion { EEA, NotEEA };

// How a required form is answered in a run without a window. None shows the form anyway and
// leaves it to a click (a headless script clicks its buttons by name).
enum class ConsentHeadlessAnswer { Accept, Decline, None };

struct ConsentStandInSettings {
    static constexpr int64_t DEFAULT_CALLBACK_DELAY_MS = 300;

    int64_t callbackDelayMs = DEFAULT_CALLBACK_DELAY_MS;  // before every callback
    ConsentRegion region = ConsentRegion::EEA;
    ConsentHeadlessAnswer headlessAnswer = ConsentHeadlessAnswer::Accept;
    std::string failUpdate;  // not empty: every consent-information update fails with it
    std::string failForm;    // not empty: every required form fails to load with it
};

// The settings file below the assets folder.
inline constexpr const char* CONSENT_STAND_IN_SETTINGS_FILE = "Settings/ConsentStandIn.json";

// Reads settings from `text`, the content of `fileName`. Each problem is one error line naming
// the file and the member, and that member keeps its default; text that is not a JSON object
// is one error line and gives the defaults.
ConsentStandInSettings ParseConsentStandInSettings(std::string_view text,
                                                   const std::string& fileName);

// The settings file of the assets folder; the defaults, silently, when there is none (a data
// folder without the stand-in's settings is an ordinary set-up).
ConsentStandInSettings LoadConsentStandInSettings(const Engine::Assets& assets);

}  // namespace Quillmoor::Sdk
