#include "quillmoor/Sdk/ConsentStandIn.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "quillmoor/Sdk/ConsentForm.h"

namespace Quillmoor::Sdk {
namespace {

enum class Answer { Accepted, Declined };

// What the state file keeps between launches.
struct StoredConsent {
    std::optional<bool> required;
    std::optional<Answer> answer;
};

// The stored state from the file's text; the problem when the text is not what Write made.
std::optional<std::string> ParseStoredConsent(const std::string& text, StoredConsent& out) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return "is not a JSON object";
    if (doc.contains("required")) {
        if (!doc["required"].is_boolean()) return "has a 'required' that is not true or false";
        out.required = doc["required"].get<bool>();
    }
    if (doc.contains("answer")) {
        const nlohmann::json& answer = doc["answer"];
        if (answer == "accepted") {
            out.answer = Answer::Accepted;
        } else if (answer == "declined") {
            out.answer = Answer::Declined;
        } else {
            return "has an 'answer' that is neither \"accepted\" nor \"declined\"";
        }
    }
    return std::nullopt;
}

// A corrupt file is logged, moved aside and read as no consent at all.
StoredConsent ReadStoredConsent(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    StoredConsent stored;
    const auto problem = in ? ParseStoredConsent(text.str(), stored) : "cannot be read";
    if (!problem) return stored;
    const std::filesystem::path aside = Engine::CorruptFileAsideName(file);
    std::filesystem::rename(file, aside, ec);
    Engine::Log::Error("Consent state file " + file.string() + " " + *problem +
                       "; starting without consent" +
                       (ec ? std::string() : " (the old file is kept as " + aside.string() + ")"));
    return {};
}

// Writes a temporary file and renames it over the old one, so the file is never torn.
void WriteStoredConsent(const std::filesystem::path& file, const StoredConsent& stored) {
    if (file.empty()) return;
    nlohmann::json doc = nlohmann::json::object();
    if (stored.required) doc["required"] = *stored.required;
    if (stored.answer) doc["answer"] = *stored.answer == Answer::Accepted ? "accepted" : "declined";
    const std::string text = doc.dump(2) + "\n";
    if (!Engine::WriteFileAtomically(file, text)) {
        Engine::Log::Error("Consent state could not be saved to " + file.string());
    }
}

bool RequiredFor(const ConsentRequestParameters& parameters, ConsentRegion region) {
    const auto geography = parameters.debugSettings ? parameters.debugSettings->geography
                                                    : ConsentDebugGeography::Disabled;
    switch (geography) {
        case ConsentDebugGeography::EEA:
            return true;
        case ConsentDebugGeography::NotEEA:
            return false;
        case ConsentDebugGeography::Disabled:
            break;
    }
    return region == ConsentRegion::EEA;
}

}  // namespace

// Everything the stand-in knows, behind its one lock. The lock is never held while a callback
// of the caller runs, nor while the form is built. A caller's callback waiting for a form's
// answer is held by what will deliver that answer (the timer's callback, the queued form, the
// form), never by the state: the callback may hold the stand-in, and through the state it would
// keep itself alive when the answer never comes (a session that ends first drops its timer's
// callbacks and its world's form).
struct ConsentStandInState : std::enable_shared_from_this<ConsentStandInState> {
    using MainThreadWork = std::function<void(Engine::World&)>;

    ConsentStandInState(ConsentStandInSettings settings, std::filesystem::path stateFile,
                        Engine::IOneShotTimer& timer, bool headless)
        : settings(std::move(settings)),
          stateFile(std::move(stateFile)),
          timer(timer),
          headless(headless),
          stored(ReadStoredConsent(this->stateFile)) {}

    const ConsentStandInSettings settings;
    const std::filesystem::path stateFile;
    Engine::IOneShotTimer& timer;
    const bool headless;

    mutable std::mutex mutex;
    StoredConsent stored;
    bool updatedThisRun = false;
    bool formPending = false;  // asked for and not answered yet
    bool formShown = false;
    std::vector<MainThreadWork> mainThreadWork;

    ConsentStatus StatusLocked() const {
        if (!stored.required) return ConsentStatus::Unknown;
        if (!*stored.required) return ConsentStatus::NotRequired;
        if (!stored.answer) return ConsentStatus::Required;
        return *stored.answer == Answer::Accepted ? ConsentStatus::Obtained
                                                  : ConsentStatus::Declined;
    }
    static bool AllowsAds(ConsentStatus status) {
        return status == ConsentStatus::NotRequired || status == ConsentStatus::Obtained;
    }

    // Calls `callback` with `error` the settings' delay from now, on the timer's thread.
    void CallLater(ConsentCallback callback, std::optional<ConsentError> error) {
        if (!callback) return;
        timer.Schedule(settings.callbackDelayMs, [callback = std::move(callback),
                                                  error = std::move(error)] { callback(error); });
    }

    void ApplyRequirement(bool required) {
        std::lock_guard lock(mutex);
        stored.required = required;
        updatedThisRun = true;
        WriteStoredConsent(stateFile, stored);
    }

    // Records the answer to the pending form; false when there is none, so only the first
    // answer is dismissed.
    bool RecordAnswer(bool accepted) {
        std::lock_guard lock(mutex);
        if (!formPending) return false;
        formPending = false;
        formShown = false;
        stored.answer = accepted ? Answer::Accepted : Answer::Declined;
        WriteStoredConsent(stateFile, stored);
        return true;
    }

    // Forms go on screen, rather than being answered by the settings.
    bool ShowsForms() const {
        return !headless || settings.headlessAnswer == ConsentHeadlessAnswer::None;
    }

    // Why the form request fails, or none.
    std::optional<ConsentError> FormProblemLocked() const {
        if (!updatedThisRun) {
            return ConsentError{"the consent information was not updated before the form"};
        }
        if (StatusLocked() != ConsentStatus::Required) return std::nullopt;
        if (!settings.failForm.empty()) return ConsentError{settings.failForm};
        if (formPending) return ConsentError{"a consent form is already being shown"};
        return std::nullopt;
    }

    // Shows the form when one is needed; otherwise `dismissed` follows the delay, with the
    // problem if there is one.
    void RequestForm(ConsentCallback dismissed) {
        std::unique_lock lock(mutex);
        std::optional<ConsentError> problem = FormProblemLocked();
        if (problem || StatusLocked() != ConsentStatus::Required) {
            lock.unlock();
            CallLater(std::move(dismissed), std::move(problem));
            return;
        }
        formPending = true;
        if (ShowsForms()) {
            mainThreadWork.push_back([this, dismissed = std::move(dismissed)](
                                         Engine::World& world) { ShowForm(world, dismissed); });
            return;
        }
        lock.unlock();
        AnswerLater(settings.headlessAnswer == ConsentHeadlessAnswer::Accept, std::move(dismissed));
    }

    // The settings answer for the user, the delay from now.
    void AnswerLater(bool accepted, ConsentCallback dismissed) {
        timer.Schedule(settings.callbackDelayMs,
                       [self = shared_from_this(), accepted, dismissed = std::move(dismissed)] {
                           if (self->RecordAnswer(accepted)) dismissed(std::nullopt);
                       });
    }

    void ShowForm(Engine::World& world, ConsentCallback dismissed) {
        std::weak_ptr<ConsentStandInState> weak = weak_from_this();
        ConsentForm::Show(world, [weak, dismissed = std::move(dismissed)](bool accepted) {
            auto self = weak.lock();
            if (self && self->RecordAnswer(accepted)) self->CallLater(dismissed, std::nullopt);
        });
        std::lock_guard lock(mutex);
        formShown = true;
    }

    // The world the forms were shown in is gone, and with it the form on screen or still
    // queued for it: nobody can answer that form now.
    void DropForms() {
        std::vector<MainThreadWork> dropped;
        std::lock_guard lock(mutex);
        dropped.swap(mainThreadWork);
        if (ShowsForms()) {
            formPending = false;
            formShown = false;
        }
    }

    // Runs the queued main-thread work; `taken` is the caller's buffer, kept between frames.
    void RunMainThreadWork(Engine::World& world, std::vector<MainThreadWork>& taken) {
        {
            std::lock_guard lock(mutex);
            if (mainThreadWork.empty()) return;
            taken.swap(mainThreadWork);
        }
        for (MainThreadWork& work : taken)
            work(world);
        taken.clear();
    }
};

namespace {

// The stand-in's hop to the main thread: once per frame it runs what the SDK's threads queued.
class ConsentMainThreadHop final : public Engine::Component {
public:
    explicit ConsentMainThreadHop(std::weak_ptr<ConsentStandInState> state)
        : state_(std::move(state)) {}
    ~ConsentMainThreadHop() override {
        if (auto state = state_.lock()) state->DropForms();
    }

    void Update() override {
        if (auto state = state_.lock()) state->RunMainThreadWork(world(), taken_);
    }

private:
    std::weak_ptr<ConsentStandInState> state_;
    std::vector<ConsentStandInState::MainThreadWork> taken_;
};

}  // namespace

std::string_view ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Obtained:
            return "Obtained";
        case ConsentStatus::Declined:
            return "Declined";
    }
    return "Unknown";
}

ConsentStandIn::ConsentStandIn(ConsentStandInSettings settings, std::filesystem::path stateFile,
                               Engine::IOneShotTimer& timer, bool headless)
    : state_(std::make_shared<ConsentStandInState>(std::move(settings), std::move(stateFile), timer,
                                                   headless)) {}

ConsentStandIn::~ConsentStandIn() = default;

bool ConsentStandIn::CanRequestAds() const {
    std::lock_guard lock(state_->mutex);
    return ConsentStandInState::AllowsAds(state_->StatusLocked());
}

void ConsentStandIn::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                              ConsentCallback done) {
    const ConsentStandInSettings& settings = state_->settings;
    if (!settings.failUpdate.empty()) {
        state_->CallLater(std::move(done), ConsentError{settings.failUpdate});
        return;
    }
    // The new requirement takes effect when the callback is due, as with a real SDK's request.
    const bool required = RequiredFor(parameters, settings.region);
    state_->timer.Schedule(settings.callbackDelayMs,
                           [state = state_, required, done = std::move(done)] {
                               state->ApplyRequirement(required);
                               if (done) done(std::nullopt);
                           });
}

void ConsentStandIn::LoadAndShowConsentFormIfRequired(ConsentCallback dismissed) {
    state_->RequestForm(std::move(dismissed));
}

PrivacyOptionsRequirementStatus ConsentStandIn::GetPrivacyOptionsRequirementStatus() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->updatedThisRun || !state_->stored.required) {
        return PrivacyOptionsRequirementStatus::Unknown;
    }
    return *state_->stored.required ? PrivacyOptionsRequirementStatus::Required
                                    : PrivacyOptionsRequirementStatus::NotRequired;
}

void ConsentStandIn::Reset() {
    std::lock_guard lock(state_->mutex);
    state_->stored = {};
    state_->updatedThisRun = false;
    std::error_code ec;
    if (!state_->stateFile.empty()) std::filesystem::remove(state_->stateFile, ec);
}

ConsentStatus ConsentStandIn::status() const {
    std::lock_guard lock(state_->mutex);
    return state_->StatusLocked();
}

ConsentStandInSnapshot ConsentStandIn::Snapshot() const {
    std::lock_guard lock(state_->mutex);
    const ConsentStatus status = state_->StatusLocked();
    return {ConsentStatusName(status), ConsentStandInState::AllowsAds(status), state_->formShown};
}

const ConsentStandInSettings& ConsentStandIn::settings() const {
    return state_->settings;
}

Engine::GameObject* ConsentStandIn::AttachToWorld(Engine::World& world) {
    Engine::GameObject* object = world.CreateObject(OBJECT_NAME);
    world.DontDestroyOnLoad(object);
    object->AddComponent<ConsentMainThreadHop>(state_);
    return object;
}

std::filesystem::path ConsentStateFileFor(const std::filesystem::path& prefsFile) {
    if (prefsFile.empty()) return {};
    return prefsFile.parent_path() / (prefsFile.stem().string() + ".consent.json");
}

std::shared_ptr<ConsentStandIn> InstallConsentStandIn(Engine::World& world, bool headless,
                                                      Engine::IOneShotTimer& timer) {
    auto standIn =
        std::make_shared<ConsentStandIn>(LoadConsentStandInSettings(world.assets),
                                         ConsentStateFileFor(world.prefs.file()), timer, headless);
    standIn->AttachToWorld(world);
    ConsentSdk::Install(standIn);
    return standIn;
}

}  // namespace Quillmoor::Sdk
