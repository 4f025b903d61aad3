// The consent stand-in's outcomes with a timer fired by hand: requirement by region and debug
// geography, answers, failures, the state kept between launches, reset, a corrupt state file,
// and the form on screen answered through the engine's event system.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiLayout.h"
#include "quillmoor/Sdk/ConsentForm.h"
#include "quillmoor/Sdk/ConsentStandIn.h"
#include "tests/core/TestSupport.h"
#include "tests/sdk/ManualTimer.h"

namespace {

namespace fs = std::filesystem;
using namespace Quillmoor::Sdk;

constexpr float DT = 1.0f / 60.0f;

// What one callback received. Read after the firing thread was joined.
struct Outcome {
    // A counter instead of a flag, so that a callback delivered twice shows up. The other two
    // fields keep only the last call.
    int calls = 0;
    std::optional<ConsentError> error;
    // A default id equals no running thread, so a check that this differs from the test's thread
    // would also pass if the callback never ran. Check calls along with it.
    std::thread::id thread;
};

// The callback keeps a reference to outcome, so the outcome must live until the last firing that
// could reach it.
ConsentCallback Record(Outcome& outcome) {
    return [&outcome](const std::optional<ConsentError>& error) {
        ++outcome.calls;
        outcome.error = error;
        outcome.thread = std::this_thread::get_id();
    };
}

// With no geography the request carries no debug settings at all. That is a different input from
// passing Disabled, which sends debug settings that override nothing.
ConsentRequestParameters WithGeography(std::optional<ConsentDebugGeography> geography) {
    ConsentRequestParameters parameters;
    if (geography) parameters.debugSettings = ConsentDebugSettings{*geography, {"hashed-id"}};
    return parameters;
}

ConsentStandInSettings InRegion(ConsentRegion region) {
    ConsentStandInSettings settings;
    settings.region = region;
    return settings;
}

class ConsentStandInTest : public ::testing::Test {
protected:
    std::unique_ptr<ConsentStandIn> Make(ConsentStandInSettings settings = {},
                                         bool headless = true) {
        return std::make_unique<ConsentStandIn>(settings, StateFile(), timer_, headless);
    }
    fs::path StateFile() const { return dir_ / "prefs.consent.json"; }

    // Asks for an update and delivers it; nothing arrives before the timer fires.
    Outcome Update(ConsentStandIn& standIn, std::optional<ConsentDebugGeography> geography = {}) {
        Outcome outcome;
        standIn.RequestConsentInfoUpdate(WithGeography(geography), Record(outcome));
        EXPECT_EQ(outcome.calls, 0) << "the update answered inside the call";
        // The result is the number of callbacks fired. Expecting exactly one also means that
        // nothing else may be pending when this helper is called.
        EXPECT_EQ(timer_.FireOnWorker(), 1u);
        return outcome;
    }
    // Asks for the form and fires everything scheduled (a headless answer or the dismissal).
    Outcome Form(ConsentStandIn& standIn) {
        Outcome outcome;
        standIn.LoadAndShowConsentFormIfRequired(Record(outcome));
        EXPECT_EQ(outcome.calls, 0) << "the form answered inside the call";
        // Use this only where the answer comes through the timer. With a form on screen nothing is
        // scheduled, so the helper would return while the callback still refers to its local
        // outcome.
        timer_.FireOnWorker();
        return outcome;
    }

    TestSupport::TempDir dir_;
    SdkTest::ManualTimer timer_;
};

// --- Requirement ---------------------------------------------------------------------------

struct RequirementCase {
    // Used as the suffix of the generated test name, so it must be unique within its suite and
    // hold only characters that GoogleTest accepts there.
    const char* name;
    ConsentRegion region;
    std::optional<ConsentDebugGeography> geography;
    ConsentStatus status;
};

// Cases print as their names in test listings.
void PrintTo(const RequirementCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentRequirement : public ConsentStandInTest,
                           public ::testing::WithParamInterface<RequirementCase> {};

// Example: DebugEEAOverridesRegion has region NotEEA and debug geography EEA. The geography wins,
// so the status goes from Unknown to Required, ads stay disallowed and the privacy options become
// Required. With NotEEA winning instead, ads are allowed at once, without any form.
TEST_P(ConsentRequirement, DecidedByDebugGeographyElseRegionAndAppliedWhenTheCallbackIsDue) {
    ConsentStandInSettings settings = InRegion(GetParam().region);
    // Set explicitly so that the same number can be looked for among the timer's pending delays,
    // which shows that the setting reaches the timer unchanged.
    settings.callbackDelayMs = 120;
    auto standIn = Make(settings);
    EXPECT_EQ(standIn->status(), ConsentStatus::Unknown);
    EXPECT_FALSE(standIn->CanRequestAds());
    EXPECT_EQ(standIn->GetPrivacyOptionsRequirementStatus(),
              PrivacyOptionsRequirementStatus::Unknown);

    Outcome outcome;
    standIn->RequestConsentInfoUpdate(WithGeography(GetParam().geography), Record(outcome));
    EXPECT_EQ(timer_.PendingDelays(), std::vector<int64_t>{120});
    EXPECT_EQ(standIn->status(), ConsentStatus::Unknown) << "changed before the callback was due";
    timer_.FireOnWorker();

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.error);
    EXPECT_NE(outcome.thread, std::this_thread::get_id());
    // No answer has been given in this test, so the status is either Required or NotRequired and
    // ads are allowed exactly when it is not Required. Once the form has been answered, this
    // shortcut no longer holds.
    const bool required = GetParam().status == ConsentStatus::Required;
    EXPECT_EQ(standIn->status(), GetParam().status);
    EXPECT_EQ(standIn->CanRequestAds(), !required);
    EXPECT_EQ(standIn->GetPrivacyOptionsRequirementStatus(),
              required ? PrivacyOptionsRequirementStatus::Required
                       : PrivacyOptionsRequirementStatus::NotRequired);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentRequirement,
    ::testing::Values(RequirementCase{"EEARegion", ConsentRegion::EEA, std::nullopt,
                                      ConsentStatus::Required},
                      RequirementCase{"NotEEARegion", ConsentRegion::NotEEA, std::nullopt,
                                      ConsentStatus::NotRequired},
                      RequirementCase{"DebugEEAOverridesRegion", ConsentRegion::NotEEA,
                                      ConsentDebugGeography::EEA, ConsentStatus::Required},
                      RequirementCase{"DebugNotEEAOverridesRegion", ConsentRegion::EEA,
                                      ConsentDebugGeography::NotEEA, ConsentStatus::NotRequired},
                      // Debug settings with geography Disabled leave the decision to the region.
                      RequirementCase{"DebugDisabledKeepsEEA", ConsentRegion::EEA,
                                      ConsentDebugGeography::Disabled, ConsentStatus::Required},
                      RequirementCase{"DebugDisabledKeepsNotEEA", ConsentRegion::NotEEA,
                                      ConsentDebugGeography::Disabled, ConsentStatus::NotRequired}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Answers without a window --------------------------------------------------------------

struct AnswerCase {
    const char* name;
    ConsentHeadlessAnswer answer;
    ConsentStatus status;
    bool canRequestAds;
};

// Cases print as their names in test listings.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentHeadlessAnswerTest : public ConsentStandInTest,
                                  public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConsentHeadlessAnswerTest, SettingsAnswerTheFormAfterTheDelayAndTheAnswerIsKept) {
    ConsentStandInSettings settings;
    settings.headlessAnswer = GetParam().answer;
    auto standIn = Make(settings);
    Update(*standIn);
    Outcome dismissed;
    standIn->LoadAndShowConsentFormIfRequired(Record(dismissed));
    EXPECT_EQ(standIn->status(), ConsentStatus::Required) << "answered before the delay";
    // An answer taken from the settings puts no form on screen, neither now nor when the delay is
    // over.
    EXPECT_FALSE(standIn->Snapshot().formShown);
    // One firing does both jobs: it applies the answer to the status and delivers the dismissal.
    EXPECT_EQ(timer_.FireOnWorker(), 1u);

    EXPECT_EQ(dismissed.calls, 1);
    EXPECT_FALSE(dismissed.error);
    EXPECT_NE(dismissed.thread, std::this_thread::get_id());
    EXPECT_EQ(standIn->status(), GetParam().status);
    EXPECT_EQ(standIn->CanRequestAds(), GetParam().canRequestAds);
    // The privacy options follow the requirement and not the answer, so they stay Required even
    // though the status has moved on to Obtained or Declined.
    EXPECT_EQ(standIn->GetPrivacyOptionsRequirementStatus(),
              PrivacyOptionsRequirementStatus::Required);
    EXPECT_TRUE(fs::exists(StateFile()));
    // Writing the state must leave no temporary file behind next to it.
    EXPECT_FALSE(fs::exists(Engine::TemporaryFileFor(StateFile())));

    // Answered is answered: a later form request shows nothing and asks nothing.
    Outcome again = Form(*standIn);
    EXPECT_EQ(again.calls, 1);
    EXPECT_FALSE(again.error);
    EXPECT_EQ(standIn->status(), GetParam().status);
}

// A decline where consent is required allows no ads: limited ads after a decline are not
// modelled.
INSTANTIATE_TEST_SUITE_P(Cases, ConsentHeadlessAnswerTest,
                         ::testing::Values(AnswerCase{"Accept", ConsentHeadlessAnswer::Accept,
                                                      ConsentStatus::Obtained, true},
                                           AnswerCase{"Decline", ConsentHeadlessAnswer::Decline,
                                                      ConsentStatus::Declined, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsentStandInTest, FormNotRequiredIsDismissedWithoutAnErrorAfterTheDelay) {
    auto standIn = Make(InRegion(ConsentRegion::NotEEA));
    Update(*standIn);
    Outcome dismissed;
    standIn->LoadAndShowConsentFormIfRequired(Record(dismissed));
    // Update has already fired its own callback, so the dismissal is the only entry left. The
    // settings keep their default delay, and a form that is not needed still waits that long
    // before it reports.
    EXPECT_EQ(timer_.PendingDelays(),
              std::vector<int64_t>{ConsentStandInSettings::DEFAULT_CALLBACK_DELAY_MS});
    timer_.FireOnWorker();
    EXPECT_EQ(dismissed.calls, 1);
    EXPECT_FALSE(dismissed.error);
    EXPECT_EQ(standIn->status(), ConsentStatus::NotRequired);
}

// --- Failures ------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // This text comes back as the message of the update's error, which the test compares in full.
    std::string failUpdate;
    std::string failForm;
    ConsentRegion region;
    // False skips the update, so the form is requested while the status is still Unknown. The
    // expected update error is then not looked at.
    bool updateFirst;
    std::optional<std::string> updateError;  // expected message
    std::optional<std::string> formError;    // expected message, or a part of it
    ConsentStatus statusAfter;
};

// Cases print as their names in test listings.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentFailure : public ConsentStandInTest,
                       public ::testing::WithParamInterface<FailureCase> {};

// Example: UpdateFails asks for an update and gets "offline", so the status stays Unknown. The
// form request that follows then fails with a message containing "not updated". In FormFails the
// update succeeds first, so the status stays at Required after the form's error.
TEST_P(ConsentFailure, ReportsTheErrorOnceAndLeavesTheStateAsItWas) {
    const FailureCase& c = GetParam();
    ConsentStandInSettings settings = InRegion(c.region);
    settings.failUpdate = c.failUpdate;
    settings.failForm = c.failForm;
    auto standIn = Make(settings);
    if (c.updateFirst) {
        const Outcome update = Update(*standIn);
        EXPECT_EQ(update.calls, 1);
        // Stops the test on a mismatch, because the next lines dereference both optionals.
        ASSERT_EQ(update.error.has_value(), c.updateError.has_value());
        if (c.updateError) {
            EXPECT_EQ(update.error->Message, *c.updateError);
        }
    }
    const Outcome form = Form(*standIn);
    EXPECT_EQ(form.calls, 1);
    ASSERT_EQ(form.error.has_value(), c.formError.has_value());
    if (c.formError) {
        EXPECT_NE(form.error->Message.find(*c.formError), std::string::npos) << form.error->Message;
    }
    EXPECT_EQ(standIn->status(), c.statusAfter);
    EXPECT_FALSE(standIn->Snapshot().formShown);
    // A callback that was reported must not leave a second one waiting in the timer.
    EXPECT_EQ(timer_.FireOnWorker(), 0u) << "something was still scheduled";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentFailure,
    ::testing::Values(
        // A failed update leaves nothing updated, so the form that follows is an error too.
        FailureCase{"UpdateFails", "offline", "", ConsentRegion::EEA, true, "offline",
                    "not updated", ConsentStatus::Unknown},
        FailureCase{"FormFails", "", "no form today", ConsentRegion::EEA, true, std::nullopt,
                    "no form today", ConsentStatus::Required},
        // The form fault only bites when a form is needed.
        FailureCase{"FormFaultWithoutNeed", "", "no form today", ConsentRegion::NotEEA, true,
                    std::nullopt, std::nullopt, ConsentStatus::NotRequired},
        FailureCase{"FormBeforeUpdate", "", "", ConsentRegion::EEA, false, std::nullopt,
                    "not updated", ConsentStatus::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

// An earlier state survives a failed update unchanged.
TEST_F(ConsentStandInTest, FailedUpdateKeepsTheStoredConsent) {
    Make()->RequestConsentInfoUpdate({}, {});
    timer_.FireOnWorker();
    // The region is chosen so that the outcomes differ: had the failing update been applied, the
    // status would be NotRequired. Required can therefore only be the state read from the file.
    ConsentStandInSettings failing = InRegion(ConsentRegion::NotEEA);
    failing.failUpdate = "offline";
    auto later = Make(failing);
    EXPECT_EQ(Update(*later).error->Message, "offline");
    EXPECT_EQ(later->status(), ConsentStatus::Required);
}

// --- Between launches ----------------------------------------------------------------------

class ConsentLaterLaunch : public ConsentStandInTest,
                           public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConsentLaterLaunch, AnswerOfAnEarlierLaunchStandsAndNoFormIsShownAgain) {
    {
        ConsentStandInSettings settings;
        settings.headlessAnswer = GetParam().answer;
        auto first = Make(settings);
        Update(*first);
        Form(*first);
    }
    // The later launch would answer the other way: it must not be asked.
    ConsentStandInSettings settings;
    // Example: in the Accepted case the first launch stores an acceptance and this one is set to
    // decline. If the form were asked again, the status would end as Declined instead of the
    // expected Obtained.
    settings.headlessAnswer = GetParam().answer == ConsentHeadlessAnswer::Accept
                                  ? ConsentHeadlessAnswer::Decline
                                  : ConsentHeadlessAnswer::Accept;
    auto later = Make(settings);
    // Read before any update in this launch, so the status and the permission for ads must come
    // from the state file at construction.
    EXPECT_EQ(later->status(), GetParam().status);
    EXPECT_EQ(later->CanRequestAds(), GetParam().canRequestAds);
    EXPECT_EQ(later->GetPrivacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::Unknown)
        << "unknown until this launch's update";
    Update(*later);
    const Outcome form = Form(*later);
    EXPECT_EQ(form.calls, 1);
    EXPECT_FALSE(form.error);
    EXPECT_EQ(later->status(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsentLaterLaunch,
                         ::testing::Values(AnswerCase{"Accepted", ConsentHeadlessAnswer::Accept,
                                                      ConsentStatus::Obtained, true},
                                           AnswerCase{"Declined", ConsentHeadlessAnswer::Decline,
                                                      ConsentStatus::Declined, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An answer is about consent where it is required; where it is not, ads are allowed whatever
// was answered, and the answer returns when the requirement does.
TEST_F(ConsentStandInTest, DeclineStaysStoredWhileConsentIsNotRequired) {
    ConsentStandInSettings settings;
    settings.headlessAnswer = ConsentHeadlessAnswer::Decline;
    auto standIn = Make(settings);
    Update(*standIn);
    Form(*standIn);
    Update(*standIn, ConsentDebugGeography::NotEEA);
    EXPECT_EQ(standIn->status(), ConsentStatus::NotRequired);
    EXPECT_TRUE(standIn->CanRequestAds());
    Update(*standIn, ConsentDebugGeography::EEA);
    EXPECT_EQ(standIn->status(), ConsentStatus::Declined);
}

TEST_F(ConsentStandInTest, ResetForgetsTheAnswerHereAndOnTheNextLaunch) {
    auto standIn = Make();
    Update(*standIn);
    Form(*standIn);
    ASSERT_EQ(standIn->status(), ConsentStatus::Obtained);
    // Reset works inside the call: the checks below see the cleared status and the removed file
    // without firing the timer.
    standIn->Reset();
    EXPECT_EQ(standIn->status(), ConsentStatus::Unknown);
    EXPECT_FALSE(standIn->CanRequestAds());
    EXPECT_EQ(standIn->GetPrivacyOptionsRequirementStatus(),
              PrivacyOptionsRequirementStatus::Unknown);
    EXPECT_FALSE(fs::exists(StateFile()));
    EXPECT_EQ(Make()->status(), ConsentStatus::Unknown);

    // The next update requires consent again and the form is asked again.
    Update(*standIn);
    EXPECT_EQ(standIn->status(), ConsentStatus::Required);
    Outcome dismissed;
    standIn->LoadAndShowConsentFormIfRequired(Record(dismissed));
    EXPECT_EQ(timer_.FireOnWorker(), 1u);
    EXPECT_EQ(dismissed.calls, 1);
    EXPECT_EQ(standIn->status(), ConsentStatus::Obtained);
}

TEST_F(ConsentStandInTest, WithoutAStateFileNothingIsWrittenOrKept) {
    // Built directly because the fixture's helper passes the state file's path every time.
    auto standIn =
        std::make_unique<ConsentStandIn>(ConsentStandInSettings{}, fs::path(), timer_, true);
    Update(*standIn);
    Form(*standIn);
    EXPECT_EQ(standIn->status(), ConsentStatus::Obtained);
    standIn->Reset();
    // Looks at the whole directory, so a state file, a temporary file or one moved aside would all
    // be noticed.
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

struct CorruptCase {
    const char* name;
    // Written to the state file as it stands. A file is rejected as a whole: AnswerUnknown has a
    // valid "required" value, yet the status must read Unknown and not Required, because its
    // answer cannot be understood.
    const char* text;
};

// Cases print as their names in test listings.
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentCorruptState : public ConsentStandInTest,
                            public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(ConsentCorruptState, IsOneErrorMovedAsideAndReadAsNoConsent) {
    dir_.Write(StateFile().filename().string(), GetParam().text);
    TestSupport::LogCapture log;
    auto standIn = Make();
    EXPECT_EQ(standIn->status(), ConsentStatus::Unknown);
    EXPECT_FALSE(standIn->CanRequestAds());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, Engine::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find(StateFile().string()), std::string::npos);
    // The += operator appends text without a separator and gives prefs.consent.json.corrupt in the
    // same directory. The / operator would name an entry below the file instead.
    const fs::path aside = fs::path(StateFile()) += ".corrupt";
    EXPECT_EQ(TestSupport::ReadFile(aside), GetParam().text) << "the old file is kept as it was";
    EXPECT_FALSE(fs::exists(StateFile()));

    // A fresh answer writes a good file that the next launch reads.
    Update(*standIn);
    Form(*standIn);
    EXPECT_EQ(Make()->status(), ConsentStatus::Obtained);
    // Still the one line from the start, so neither writing the fresh answer nor reading it back
    // logged anything.
    EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsentCorruptState,
                         ::testing::Values(CorruptCase{"NotJson", "{\"required\": tr"},
                                           CorruptCase{"NotAnObject", "[true]"},
                                           CorruptCase{"RequiredNotBool", R"({"required": "yes"})"},
                                           CorruptCase{"AnswerUnknown",
                                                       R"({"required": true, "answer": "maybe"})"},
                                           CorruptCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- One form at a time --------------------------------------------------------------------

TEST_F(ConsentStandInTest, SecondFormRequestWhileOneIsPendingIsAnErrorAndTheFirstStillAnswers) {
    auto standIn = Make();
    Update(*standIn);
    Outcome first, second;
    standIn->LoadAndShowConsentFormIfRequired(Record(first));
    // The first request has not been answered yet, so this one is refused. The refusal must not
    // take the place of the first callback: after the firing below both have run once, the first
    // without an error.
    standIn->LoadAndShowConsentFormIfRequired(Record(second));
    timer_.FireOnWorker();
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(second.calls, 1);
    ASSERT_TRUE(second.error);
    EXPECT_NE(second.error->Message.find("already"), std::string::npos);
    EXPECT_EQ(timer_.FireOnWorker(), 0u);
}

// --- An answer that never comes -----------------------------------------------------------

// The consent step's callbacks hold the service that calls them. When what would deliver the
// form's answer goes first (a session ends: its world with the form, its timer with the
// settings' answer), the stand-in must still go with its last owner.
struct UnansweredCase {
    const char* name;
    bool headless;
    ConsentHeadlessAnswer answer;
    bool formBuilt;  // a frame ran, so the form is on screen
};

void PrintTo(const UnansweredCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentUnanswered : public ConsentStandInTest,
                          public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(ConsentUnanswered, TheStandInIsFreedWithItsLastOwner) {
    const UnansweredCase& c = GetParam();
    ConsentStandInSettings settings;
    settings.headlessAnswer = c.answer;
    std::weak_ptr<ConsentStandIn> weak;
    {
        auto world = std::make_unique<Engine::World>();
        auto standIn = std::make_shared<ConsentStandIn>(settings, StateFile(), timer_, c.headless);
        standIn->AttachToWorld(*world);
        // The update has to be delivered first, or the form request would end in an error and
        // nothing would be left unanswered.
        Update(*standIn);
        standIn->LoadAndShowConsentFormIfRequired(
            [standIn](const std::optional<ConsentError>&) { ADD_FAILURE() << "answered"; });
        if (c.formBuilt) {
            world->Step(DT);
            ASSERT_NE(world->Find(ConsentForm::OBJECT_NAME), nullptr);
        }
        weak = standIn;
        // The world goes first and takes a queued or built form with it. The timer then drops what
        // it holds without running it, so the callback that reports a failure is not called. After
        // that the local pointer is the last known owner, and it goes at the end of the block.
        world.reset();
        timer_.DropPending();
    }
    EXPECT_TRUE(weak.expired()) << "kept alive by its own pending callback";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentUnanswered,
    ::testing::Values(UnansweredCase{"SettingsAnswer", true, ConsentHeadlessAnswer::Accept, false},
                      UnansweredCase{"FormQueued", false, ConsentHeadlessAnswer::Accept, false},
                      UnansweredCase{"FormOnScreen", false, ConsentHeadlessAnswer::Accept, true},
                      UnansweredCase{"FormForAScript", true, ConsentHeadlessAnswer::None, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The form on screen --------------------------------------------------------------------

class ConsentOnScreen : public ConsentStandInTest {
protected:
    void SetUp() override {
        // The event system and its input module turn the world's pointer input into clicks on
        // buttons, which Click depends on.
        Engine::GameObject* events = world_.CreateObject("EventSystem");
        events->AddComponent<Engine::EventSystem>();
        events->AddComponent<Engine::StandaloneInputModule>();
    }

    void Step() {
        world_.input.BeginFrame();
        world_.Step(DT);
    }

    // The screen point at the centre of the form's element named `name`.
    Engine::Vec2 ScreenCentreOf(const std::string& name) {
        Engine::GameObject* form = world_.Find(ConsentForm::OBJECT_NAME);
        if (!form) {
            // GoogleTest's fatal assertions need a function that returns void, so this helper
            // records the failure and returns a default point.
            ADD_FAILURE() << "no form on screen";
            return {};
        }
        Engine::CanvasLayout layout;
        // The layout is computed afresh from the form's canvas, so the point matches the form as
        // it stands now. Element rectangles are in the layout's own coordinates and must go
        // through ToScreen before they can serve as a pointer position.
        Engine::LayoutCanvas(*form->GetComponent<Engine::Canvas>(), layout);
        for (const Engine::UiElement& element : layout.elements) {
            if (element.graphic->gameObject().name == name) {
                return layout.ToScreen(element.rect.center());
            }
        }
        ADD_FAILURE() << "no element " << name;
        return {};
    }

    // Press and release go into separate frames, each with its own step, so the engine sees the
    // button held before it is let go. When this returns, the click has been handled.
    void Click(Engine::Vec2 point) {
        world_.input.BeginFrame();
        world_.input.PointerDown(point);
        world_.Step(DT);
        world_.input.BeginFrame();
        world_.input.PointerUp(point);
        world_.Step(DT);
    }

    // A windowed stand-in, updated and asked for the form, with the form on screen.
    std::unique_ptr<ConsentStandIn> MakeWithFormUp(Outcome& dismissed) {
        auto standIn = Make({}, false);
        // Attached before the form is requested, because the form is built as an object of this
        // world.
        standIn->AttachToWorld(world_);
        Update(*standIn);
        standIn->LoadAndShowConsentFormIfRequired(Record(dismissed));
        // The request only queues the form. It appears during the next world step, on the thread
        // that runs the world, and one step is enough.
        EXPECT_EQ(world_.Find(ConsentForm::OBJECT_NAME), nullptr)
            << "built off the main thread's frame";
        Step();
        return standIn;
    }

    Engine::World world_;
};

struct ButtonCase {
    const char* name;
    const char* button;
    ConsentStatus status;
};

// Cases print as their names in test listings.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentFormButtons : public ConsentOnScreen,
                           public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ConsentFormButtons, PointerClickAnswersAndTheDismissalFollowsOnTheWorker) {
    Outcome dismissed;
    auto standIn = MakeWithFormUp(dismissed);
    ASSERT_NE(world_.Find(ConsentForm::OBJECT_NAME), nullptr);
    EXPECT_TRUE(standIn->Snapshot().formShown);
    EXPECT_EQ(standIn->Snapshot().status, "Required");
    EXPECT_TRUE(timer_.PendingDelays().empty()) << "the form waits for the user, not the clock";

    // A click on the backdrop, beside the panel, answers nothing.
    Click({5.0f, 5.0f});
    EXPECT_TRUE(standIn->Snapshot().formShown);

    Click(ScreenCentreOf(GetParam().button));
    EXPECT_EQ(world_.Find(ConsentForm::OBJECT_NAME), nullptr) << "the form stayed up";
    // Taken before the timer fires: the click has already changed the status and closed the form
    // during the world's step. Only the callback is left for the worker.
    const ConsentStandInSnapshot snapshot = standIn->Snapshot();
    EXPECT_FALSE(snapshot.formShown);
    EXPECT_EQ(snapshot.status, ConsentStatusName(GetParam().status));
    EXPECT_EQ(snapshot.canRequestAds, GetParam().status == ConsentStatus::Obtained);
    EXPECT_EQ(dismissed.calls, 0) << "dismissed on the main thread";
    EXPECT_EQ(timer_.FireOnWorker(), 1u);
    EXPECT_EQ(dismissed.calls, 1);
    EXPECT_FALSE(dismissed.error);
    EXPECT_NE(dismissed.thread, std::this_thread::get_id());
    // Runs some more frames to give a second dismissal the chance to be scheduled, which the
    // checks below rule out.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(timer_.FireOnWorker(), 0u);
    EXPECT_EQ(dismissed.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentFormButtons,
    ::testing::Values(ButtonCase{"Accept", ConsentForm::ACCEPT_BUTTON, ConsentStatus::Obtained},
                      ButtonCase{"Decline", ConsentForm::DECLINE_BUTTON, ConsentStatus::Declined}),
    [](const auto& info) { return std::string(info.param.name); });

// headlessAnswer "none" leaves the form to a script, which clicks its buttons by name.
TEST_F(ConsentOnScreen, HeadlessWithoutAnAnswerShowsTheFormForAScriptToClick) {
    ConsentStandInSettings settings;
    settings.headlessAnswer = ConsentHeadlessAnswer::None;
    auto standIn = Make(settings, true);
    standIn->AttachToWorld(world_);
    Update(*standIn);
    Outcome dismissed;
    standIn->LoadAndShowConsentFormIfRequired(Record(dismissed));
    // Even without a window nothing is scheduled here, since the answer has to come from the
    // form's buttons.
    EXPECT_TRUE(timer_.PendingDelays().empty());
    Step();
    Engine::GameObject* decline = world_.Find(ConsentForm::DECLINE_BUTTON);
    ASSERT_NE(decline, nullptr);
    // Presses the button directly, without pointer input or layout. The step that follows lets the
    // form close, and the dismissal then waits for the timer just as it does after a pointer
    // click.
    ASSERT_TRUE(decline->GetComponent<Engine::Button>()->Press());
    Step();
    timer_.FireOnWorker();
    EXPECT_EQ(dismissed.calls, 1);
    EXPECT_EQ(standIn->status(), ConsentStatus::Declined);
}

// The form outlives the stand-in that asked for it without harm; its answer goes nowhere.
TEST_F(ConsentOnScreen, FormAnsweredAfterTheStandInIsGoneDoesNothing) {
    Outcome dismissed;
    auto standIn = MakeWithFormUp(dismissed);
    // The form stays in the world with its buttons working. Pressing Accept still closes it, but
    // nothing is scheduled and the recorded callback is not called.
    standIn.reset();
    Step();
    Engine::GameObject* accept = world_.Find(ConsentForm::ACCEPT_BUTTON);
    ASSERT_NE(accept, nullptr);
    accept->GetComponent<Engine::Button>()->Press();
    Step();
    EXPECT_EQ(world_.Find(ConsentForm::OBJECT_NAME), nullptr);
    EXPECT_EQ(timer_.FireOnWorker(), 0u);
    EXPECT_EQ(dismissed.calls, 0);
}

// --- Installing for the game ---------------------------------------------------------------

TEST(ConsentInstall, StateFileSitsNextToThePreferences) {
    // The directory is kept and ".consent" goes in front of the extension, so prefs.json becomes
    // prefs.consent.json.
    EXPECT_EQ(ConsentStateFileFor("/data/game/prefs.json"), "/data/game/prefs.consent.json");
    EXPECT_EQ(ConsentStateFileFor("p.json"), "p.consent.json");
    EXPECT_EQ(ConsentStateFileFor(""), "");
}

TEST(ConsentInstall, ReadsTheWorldsSettingsAndPreferencesPathAndBecomesTheService) {
    TestSupport::TempDir dir;
    // The settings file, the asset root and the preferences path must all be in place before the
    // install call, which reads them. Region and delay are both checked below: the delay directly,
    // the region through the NotRequired status.
    dir.Write("data/Settings/ConsentStandIn.json", R"({"region": "NotEEA", "callbackDelayMs": 7})");
    dir.Write("data/Scenes/Other.json", R"({"objects": []})");
    Engine::World world;
    world.assets.SetRoot(dir / "data");
    world.prefs.Open(dir / "prefs.json");
    SdkTest::ManualTimer timer;
    const auto standIn = InstallConsentStandIn(world, true, timer);
    EXPECT_EQ(ConsentSdk::Get(), standIn);
    EXPECT_EQ(standIn->settings().callbackDelayMs, 7);
    standIn->RequestConsentInfoUpdate({}, {});
    timer.FireOnWorker();
    EXPECT_EQ(standIn->status(), ConsentStatus::NotRequired);
    EXPECT_TRUE(fs::exists(dir / "prefs.consent.json"));

    ASSERT_TRUE(world.LoadSceneNow("Other"));
    EXPECT_NE(world.Find(ConsentStandIn::OBJECT_NAME), nullptr) << "lost on a scene load";
    ConsentSdk::Install(nullptr);
}

}  // namespace
