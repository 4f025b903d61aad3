// Start-up tasks: one outcome per activation, the consent step's outcome on every path and the
// request it sends, the tracking step, and the persistent routine runner.
#include <gtest/gtest.h>

#include <ostream>
#include "engine/core/Routine.h"
#include "quillmoor/Monetization/Advertisement/CoroutineRunner.h"
#include "quillmoor/Monetization/Advertisement/IDFALoadingTask.h"
#include "quillmoor/Monetization/Advertisement/UMPLoadingTask.h"
#include "quillmoor/Monetization/Monetization.h"
#include "tests/quillmoor/ModuleFixture.h"

namespace QuillmoorTest {
namespace {

using namespace Quillmoor;
using Status = LoadingTask::CompleteStatus;

// A task that completes when the test says so.
class ManualTask final : public LoadingTask {
public:
    ManualTask() : LoadingTask("Manual") {}
    int activations = 0;
    void Complete(Status status) { CompleteTask(status); }

protected:
    // Leaves the task pending, so it stays uncompleted until the test calls Complete.
    void OnTaskActivated() override { ++activations; }
};

struct Outcomes {
    std::vector<Status> statuses;
    // The handler keeps a pointer to this object, so it must stay at the same address and outlive
    // the last completion of the task.
    void Listen(LoadingTask& task) {
        task.OnTaskCompleted.Add(
            [this](LoadingTask&, Status status) { statuses.push_back(status); });
    }
};

class LoadingTaskTest : public ModuleFixture {};

TEST_F(LoadingTaskTest, ReportsOneOutcomePerActivation) {
    Monetization::Init(WriteSettings());
    ManualTask task;
    Outcomes outcomes;
    outcomes.Listen(task);
    task.Activate();
    EXPECT_FALSE(task.IsCompleted());
    task.Complete(Status::Failed);
    task.Complete(Status::Completed);
    // True although the outcome was Failed: it says that the activation has ended, not that it
    // succeeded.
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(outcomes.statuses, std::vector<Status>{Status::Failed});
    EXPECT_EQ(
        ModuleLines(),
        std::vector<std::string>{"[Monetization]: Loading task 'Manual' completed with status: "
                                 "Failed"})
        << "the ignored second outcome neither logs nor notifies";

    task.Activate();  // a new activation runs the task again
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(task.activations, 2);
    task.Complete(Status::Skipped);
    EXPECT_EQ(outcomes.statuses, (std::vector<Status>{Status::Failed, Status::Skipped}));
}

// The defaults describe an installed service, a step that is switched on and a user who has not
// consented, so a case names just what differs. Designated initializers must follow the order of
// declaration, so moving a field here can break the table below.
struct ConsentCase {
    const char* name;
    bool installed = true;
    bool adsSettings = true;
    bool umpEnabled = true;
    bool allowedBefore = false;
    std::optional<std::string> updateError = std::nullopt;
    std::optional<std::string> formError = std::nullopt;
    bool allowedAfter = false;
    Status status = Status::Completed;
    std::vector<std::string> lines = {};  // besides the completion line, with verbose logging
    int forms = 0;                        // consent forms asked for
};

// Cases print as their names in test listings.
void PrintTo(const ConsentCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentOutcomeTest : public ModuleFixture, public testing::WithParamInterface<ConsentCase> {
protected:
    // Puts the case into the fake and the settings JSON first, because WriteSettings dumps the
    // JSON as it stands and the task reads what Init was given.
    Status RunTask(bool verbose) {
        const ConsentCase& c = GetParam();
        // Without this call the null service set by the fixture's SetUp stays in place. The fake
        // still exists, so its form count can be read as 0.
        if (c.installed) Sdk::ConsentSdk::Install(consent);
        consent->canRequestAdsBefore = c.allowedBefore;
        consent->canRequestAdsAfter = c.allowedAfter;
        consent->updateError = c.updateError;
        consent->formError = c.formError;
        module["verboseLogging"] = verbose;
        ads["isUMPEnabled"] = c.umpEnabled;
        // AdsSettings.json is still written, but the module settings no longer name it, so they
        // load without advertising settings.
        if (!c.adsSettings) module.erase("adsSettings");
        Monetization::Init(WriteSettings());
        UMPLoadingTask task;
        Outcomes outcomes;
        outcomes.Listen(task);
        task.Activate();
        EXPECT_TRUE(task.IsCompleted()) << "this fake answers inside the calls";
        EXPECT_EQ(outcomes.statuses.size(), 1u);
        // The checks above don't stop the function, so an empty list must not be indexed. The
        // failed size check already fails the test, whatever is returned here.
        return outcomes.statuses.empty() ? Status::Completed : outcomes.statuses[0];
    }
    std::shared_ptr<FakeConsent> consent = std::make_shared<FakeConsent>();
};

TEST_P(ConsentOutcomeTest, EndsWithItsStatusAndLogLines) {
    const ConsentCase& c = GetParam();
    EXPECT_EQ(RunTask(true), c.status);
    std::vector<std::string> expected = c.lines;
    // The completion line comes last: the step logs its own result before it reports its outcome.
    expected.push_back("[Monetization]: Loading task 'UMP Consent' completed with status: " +
                       EnumName(c.status));
    EXPECT_EQ(ModuleLines(), expected);
    EXPECT_EQ(consent->forms, c.forms);
    // Derives the expected level from the wording. The search is case-sensitive, so a completion
    // line ending in "Failed" still counts as Info, while "update failed" and "form error" are
    // errors and "Consent not granted." is a warning.
    for (const auto& line : log.lines()) {
        const bool error = line.text.find("failed") != std::string::npos ||
                           line.text.find("error") != std::string::npos;
        const bool warning = line.text.find("not granted") != std::string::npos;
        EXPECT_EQ(line.level, error     ? Engine::LogLevel::Error
                              : warning ? Engine::LogLevel::Warning
                                        : Engine::LogLevel::Info)
            << line.text;
    }
}

TEST_P(ConsentOutcomeTest, WritesNothingWithoutVerboseLogging) {
    EXPECT_EQ(RunTask(false), GetParam().status);
    // Looks at the whole log, not just lines with a module tag, so the error and warning lines of
    // the failing cases must be silent too.
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.texts());
}

// Failures before the form leave the form count at 0, while a failing form has already been asked
// for and counts 1. FormDeclined ends as Completed like FormGranted: the status tells that the
// step ran to its end, not what the user answered.
INSTANTIATE_TEST_SUITE_P(
    Paths, ConsentOutcomeTest,
    testing::Values(
        ConsentCase{
            .name = "NoAdsSettings", .adsSettings = false, .status = Status::Skipped, .forms = 0},
        ConsentCase{
            .name = "StepSwitchedOff", .umpEnabled = false, .status = Status::Skipped, .forms = 0},
        ConsentCase{.name = "AlreadyAllowed",
                    .allowedBefore = true,
                    .status = Status::Completed,
                    .lines = {"[UMP]: Consent already granted, skipping form."},
                    .forms = 0},
        ConsentCase{.name = "UpdateFailed",
                    .updateError = "offline",
                    .status = Status::Failed,
                    .lines = {"[UMP]: Consent information update failed: offline"},
                    .forms = 0},
        ConsentCase{.name = "NoConsentService",
                    .installed = false,
                    .status = Status::Failed,
                    .lines = {"[UMP]: Consent information update failed: no consent service is "
                              "installed"},
                    .forms = 0},
        ConsentCase{.name = "FormFailed",
                    .formError = "form unavailable",
                    .status = Status::Failed,
                    .lines = {"[UMP]: Consent form error: form unavailable"},
                    .forms = 1},
        ConsentCase{.name = "FormGranted",
                    .allowedAfter = true,
                    .status = Status::Completed,
                    .lines = {"[UMP]: Consent granted."},
                    .forms = 1},
        ConsentCase{.name = "FormDeclined",
                    .status = Status::Completed,
                    .lines = {"[UMP]: Consent not granted."},
                    .forms = 1}),
    [](const auto& info) { return std::string(info.param.name); });

class ConsentRequestTest : public ModuleFixture {
protected:
    // Runs the step once and returns the parameters the fake received. A test that calls it twice
    // must clear `requests` in between, or the size check fails and the first request is returned
    // again. The local task may go away at the end because the fake answers inside Activate.
    Sdk::ConsentRequestParameters Request() {
        Sdk::ConsentSdk::Install(consent);
        Monetization::Init(WriteSettings());
        UMPLoadingTask task;
        task.Activate();
        EXPECT_EQ(consent->requests.size(), 1u);
        return consent->requests.empty() ? Sdk::ConsentRequestParameters{} : consent->requests[0];
    }
    std::shared_ptr<FakeConsent> consent = std::make_shared<FakeConsent>();
};

TEST_F(ConsentRequestTest, DebugModeSendsTheGeographyAndOnlyAGivenDeviceList) {
    // Replacing the whole object also drops the fixture's "isUMPEnabled": false. A missing member
    // means enabled, so the step runs and sends a request.
    ads = {{"umpDebugMode", true}, {"umpDebugGeography", "NotEEA"}};
    auto request = Request();
    ASSERT_TRUE(request.debugSettings);
    EXPECT_EQ(request.debugSettings->geography, Sdk::ConsentDebugGeography::NotEEA);
    EXPECT_TRUE(request.debugSettings->testDeviceHashedIds.empty());
    EXPECT_FALSE(request.tagForUnderAgeOfConsent);

    consent->requests.clear();
    ads = {
        {"umpDebugMode", true}, {"umpDebugGeography", "EEA"}, {"umpTagForUnderAgeOfConsent", true}};
    module["testDevices"] = {"A1B2", "C3D4"};
    // A second Init in the same test takes effect: the geography and devices below come from the
    // newly written files.
    request = Request();
    ASSERT_TRUE(request.debugSettings);
    EXPECT_EQ(request.debugSettings->geography, Sdk::ConsentDebugGeography::EEA);
    EXPECT_EQ(request.debugSettings->testDeviceHashedIds,
              (std::vector<std::string>{"A1B2", "C3D4"}));
    EXPECT_TRUE(request.tagForUnderAgeOfConsent);
}

TEST_F(ConsentRequestTest, WithoutDebugModeNoDebugSettingsAreSent) {
    // A geography and a device are given on purpose, to show that the debug switch alone decides
    // whether debug settings are sent.
    ads = {{"umpDebugMode", false}, {"umpDebugGeography", "EEA"}};
    module["testDevices"] = {"A1B2"};
    EXPECT_FALSE(Request().debugSettings);
}

TEST_F(LoadingTaskTest, TheTrackingStepSkipsItselfOnThisPlatform) {
    Monetization::Init(WriteSettings());
    IDFALoadingTask task("Because.");
    Outcomes outcomes;
    outcomes.Listen(task);
    task.Activate();
    EXPECT_EQ(task.TaskName(), "IDFA Tracking");
    EXPECT_EQ(outcomes.statuses, std::vector<Status>{Status::Skipped});
    // Both lines depend on verbose logging, which the fixture's settings turn on.
    EXPECT_EQ(ModuleLines(),
              (std::vector<std::string>{
                  "[IDFA]: Not on iOS or IDFA module not available, skipping.",
                  "[Monetization]: Loading task 'IDFA Tracking' completed with status: Skipped"}));
}

// Counts before it waits, so the total is one for the start plus one for each later resume. The
// counter must stay alive as long as the routine can be resumed.
Engine::Routine CountFrames(int* frames) {
    for (;;) {
        ++*frames;
        co_await Engine::NextFrame{};
    }
}

TEST_F(LoadingTaskTest, TheRoutineRunnerPersistsAndComesBackAfterItsObjectIsDestroyed) {
    CoroutineRunner* runner = CoroutineRunner::Instance();
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->gameObject().name, "[Coroutine Runner]");
    EXPECT_EQ(CoroutineRunner::Instance(), runner);
    EXPECT_TRUE(world->RootObjects().empty()) << "kept across scene loads, so not in the scene";

    int frames = 0;
    CoroutineRunner::StartRoutine(CountFrames(&frames));
    EXPECT_EQ(frames, 1) << "runs at once up to its first wait";
    Step(2);
    // One from the start and one from each of the two frames.
    EXPECT_EQ(frames, 3);

    // Destruction waits for the end of the frame. The old runner is therefore still alive at the
    // comparison below, and its address can't have been reused by the replacement that Instance
    // creates there.
    world->Destroy(&runner->gameObject());
    EXPECT_NE(CoroutineRunner::Instance(), runner) << "a runner going away is replaced at once";
    Step(3);
    // The first of the three frames still resumes the routine, 3 to 4; the other two find it gone.
    // The new runner does not take over the old one's routines.
    EXPECT_EQ(frames, 4) << "its routines went with it at the end of the frame";
    EXPECT_TRUE(world->Find("[Coroutine Runner]"));
}

}  // namespace
}  // namespace QuillmoorTest
