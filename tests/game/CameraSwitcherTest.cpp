// The camera switcher (restoring the stored mount at start, wrap-around, the save on every
// switch) and the rotator's spin, which must not depend on the frame rate.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "game/CameraSwitcher.h"
#include "game/GameComponents.h"
#include "game/InfiniteRotator.h"
#include "tests/core/TestSupport.h"

namespace {

using Brisklane::CameraSwitcher;
using Engine::GameObject;
using Engine::Vec3;
using nlohmann::json;

constexpr float DT = 1.0f / 60.0f;
constexpr int MOUNTS = 3;
const Vec3 AUTHORED_OFFSET{0.5f, -0.25f, 2.0f};

// Three mounts with poses of their own and a camera that starts `authoredUnder` one of them
// (or at the root), slightly off the mount, as a scene author might leave it.
class CameraSwitcherTest : public ::testing::Test {
protected:
    // No file exists yet at this path, so a test that never calls Store runs as a first start
    // without saved preferences.
    CameraSwitcherTest() { world.prefs.Open(PrefsFile()); }

    std::filesystem::path PrefsFile() const { return dir / "prefs.json"; }
    // Opens the preferences again after writing, because the constructor already opened them while
    // the file was missing. Call it before Build, whose step starts the switcher.
    void Store(const json& value) {
        dir.Write("prefs.json", json{{CameraSwitcher::PREFS_KEY, value}}.dump());
        world.prefs.Open(PrefsFile());
    }
    // The index as the file on disk holds it, or none.
    std::optional<int> SavedIndex() const {
        // A missing file and a missing key both count as nothing saved. A stored value that is no
        // number would make get<int> throw, so this suits only tests that expect an index or none.
        if (!std::filesystem::exists(PrefsFile())) return std::nullopt;
        const json saved = json::parse(TestSupport::ReadFile(PrefsFile()));
        if (!saved.contains(CameraSwitcher::PREFS_KEY)) return std::nullopt;
        return saved[CameraSwitcher::PREFS_KEY].get<int>();
    }

    // Call it once per test, since it appends to `mounts`. With `authoredUnder` empty the camera
    // sits at the root; an index past `mountCount` makes mounts.at throw.
    CameraSwitcher* Build(std::optional<int> authoredUnder, int mountCount = MOUNTS) {
        for (int i = 0; i < mountCount; ++i) {
            GameObject* mount = world.CreateObject("Mount" + std::to_string(i));
            // Each mount gets its own pose: mount 0 stands at (0, 1, -4), mount 2 at (6, 3, -4)
            // and tilted by 40 degrees. A camera that kept its world pose on a switch would
            // therefore not end with a zero local offset.
            mount->transform.localPosition = Vec3(static_cast<float>(i) * 3.0f, 1.0f + i, -4.0f);
            mount->transform.SetLocalEulerAngles(Vec3(20.0f * i, 45.0f, 0.0f));
            mounts.push_back(mount);
        }
        camera = world.CreateObject("Camera", authoredUnder ? mounts.at(*authoredUnder) : nullptr);
        // A non-zero offset tells a camera that was left alone from one that was put on a mount,
        // where the offset becomes zero.
        camera->transform.localPosition = AUTHORED_OFFSET;
        auto* switcher = camera->AddComponent<CameraSwitcher>();
        for (GameObject* mount : mounts)
            switcher->cameraParents.emplace_back(mount);
        // The mounts must be in the list before this step, as the start already compares the
        // stored index and the parent with them.
        world.Step(DT);  // starts it
        return switcher;
    }

    // The camera must sit exactly on the mount, with no offset or turn of its own. A failed ASSERT
    // leaves only this helper: the pose checks are skipped, but the calling test runs on.
    void ExpectOnMount(int index) const {
        ASSERT_EQ(camera->parent(), mounts.at(static_cast<size_t>(index)));
        EXPECT_EQ(camera->transform.localPosition, Vec3(0.0f));
        EXPECT_EQ(camera->transform.localRotation, Engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    }

    // Members are destroyed in reverse order, so the world goes first, while the log capture and
    // the directory with its preferences file still exist.
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Engine::World world;
    std::vector<GameObject*> mounts;
    GameObject* camera = nullptr;
};

// One start of the switcher: what the file holds and where the camera was authored, then the index
// and mount that must result.
struct StartCase {
    const char* name;
    std::optional<json> stored;        // the preferences value, none: no key
    std::optional<int> authoredUnder;  // the mount the camera is authored under
    // May lie outside the list: a stored 7 stays 7 when the parent is no mount.
    int expectedIndex;
    std::optional<int> movedTo;  // the mount it must be put on; none: it stays as authored
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class StartTest : public CameraSwitcherTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, RestoresTheStoredMountOrKeepsTheAuthoredOne) {
    const StartCase& c = GetParam();
    if (c.stored) Store(*c.stored);
    // Taken after Store but before Build, so a write during the start shows up as a difference.
    // The placeholder text lets a file that was newly created fail the comparison too.
    const std::string before = std::filesystem::exists(PrefsFile())
                                   ? TestSupport::ReadFile(PrefsFile())
                                   : std::string("(no file)");
    const CameraSwitcher* switcher = Build(c.authoredUnder);
    EXPECT_EQ(switcher->currentIndex(), c.expectedIndex);
    // Only a valid stored index moves the camera at start. That index must then still be the one
    // on disk.
    if (c.movedTo) {
        ExpectOnMount(*c.movedTo);
        EXPECT_EQ(SavedIndex(), *c.movedTo);
        return;
    }
    // Looked up after Build, which fills `mounts`. A camera authored at the root must still have
    // no parent.
    const GameObject* authoredParent = c.authoredUnder ? mounts[*c.authoredUnder] : nullptr;
    EXPECT_EQ(camera->parent(), authoredParent);
    EXPECT_EQ(camera->transform.localPosition, AUTHORED_OFFSET) << "not moved";
    const std::string after = std::filesystem::exists(PrefsFile())
                                  ? TestSupport::ReadFile(PrefsFile())
                                  : std::string("(no file)");
    EXPECT_EQ(after, before) << "nothing is stored until the first switch";
}

// With three mounts the valid indices are 0 to 2, so 3 and -1 both count as outside and the
// authored parent decides: under mount 1 the index becomes 1. The lambda turns each case name into
// a test name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartTest,
    ::testing::Values(
        StartCase{"FirstRunUnderTheThirdMount", std::nullopt, 2, 2, std::nullopt},
        StartCase{"FirstRunAtTheRoot", std::nullopt, std::nullopt, 0, std::nullopt},
        StartCase{"StoredOneMovesToMountOne", json(1), 2, 1, 1},
        StartCase{"StoredZeroMovesFromTheRoot", json(0), std::nullopt, 0, 0},
        StartCase{"StoredPastTheEndTakesTheAuthoredMount", json(3), 1, 1, std::nullopt},
        StartCase{"StoredNegativeTakesTheAuthoredMount", json(-1), 2, 2, std::nullopt},
        // The stored value survives when the parent is no mount: Next and Previous must cope.
        StartCase{"StoredOutsideAndNoMountParentKeepsIt", json(7), std::nullopt, 7, std::nullopt},
        StartCase{"StoredTextCountsAsNoIndex", json("two"), 1, 1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The count covers the whole log since the fixture was built, so neither the mounts nor the step
// may log anything else.
TEST_F(CameraSwitcherTest, AStoredValueThatIsNoNumberIsReportedOnce) {
    Store("two");
    Build(0);
    EXPECT_EQ(log.texts().size(), 1u);
}

struct StepCase {
    const char* name;
    // Because the root is no mount, a stored index outside the list stays current until the step,
    // which must then bring it back inside. With none stored, the step begins at 0.
    std::optional<int> stored;  // the camera is authored at the root
    bool next;                  // NextGame, else PreviousGame
    int expected;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class StepTest : public CameraSwitcherTest, public ::testing::WithParamInterface<StepCase> {};

// Checks the index and the camera's parent separately, since either could be right while the other
// is not.
TEST_P(StepTest, WrapsAroundAndStaysInsideTheList) {
    const StepCase& c = GetParam();
    if (c.stored) Store(*c.stored);
    CameraSwitcher* switcher = Build(std::nullopt);
    c.next ? switcher->NextGame() : switcher->PreviousGame();
    EXPECT_EQ(switcher->currentIndex(), c.expected);
    ExpectOnMount(c.expected);
}

// The trailing underscore keeps these names apart from the standard macros INT_MAX and INT_MIN,
// which the preprocessor would replace.
constexpr int INT_MAX_ = std::numeric_limits<int>::max();
constexpr int INT_MIN_ = std::numeric_limits<int>::min();

// The results follow a modulo that is never negative. Next from 7 gives 8 mod 3 = 2. Next from -5
// gives -4, where C++'s % yields -1, and adding 3 makes 2. The largest int is 1 mod 3, so reducing
// before adding gives 2 without overflow; the smallest is also 1, and stepping back gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepTest,
    ::testing::Values(StepCase{"NextFromTheFirst", std::nullopt, true, 1},
                      StepCase{"NextFromTheLastWrapsToTheFirst", 2, true, 0},
                      StepCase{"PreviousFromTheFirstWrapsToTheLast", 0, false, 2},
                      StepCase{"PreviousFromTheMiddle", 1, false, 0},
                      // From a stored index outside the list (no mount parent to take).
                      StepCase{"NextFromSevenTakesTheModulo", 7, true, 2},
                      StepCase{"PreviousFromSevenKeepsToTheList", 7, false, 0},
                      StepCase{"PreviousFromMinusFiveKeepsToTheList", -5, false, 0},
                      StepCase{"NextFromMinusFiveKeepsToTheList", -5, true, 2},
                      StepCase{"NextFromTheLargestIndexDoesNotOverflow", INT_MAX_, true, 2},
                      StepCase{"PreviousFromTheSmallestDoesNotOverflow", INT_MIN_, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each expectation reads the file itself, so a switch that changed only the preferences in memory
// would fail here.
TEST_F(CameraSwitcherTest, EverySwitchIsSavedAtOnceAndRestoredOnTheNextRun) {
    CameraSwitcher* switcher = Build(0);
    switcher->NextGame();
    EXPECT_EQ(SavedIndex(), 1) << "on disk without any further save";
    switcher->NextGame();
    EXPECT_EQ(SavedIndex(), 2);
    switcher->PreviousGame();
    EXPECT_EQ(SavedIndex(), 1);

    // Quitting right after the switch: a new run on the same file starts on mount 1.
    Engine::World nextRun;
    // The first world is still alive at this point, so the new one can only see what the switches
    // have already written, not something saved on shutdown.
    nextRun.prefs.Open(PrefsFile());
    std::vector<GameObject*> nextMounts;
    for (int i = 0; i < MOUNTS; ++i)
        nextMounts.push_back(nextRun.CreateObject("Mount" + std::to_string(i)));
    // Authored under mount 0, so ending on mount 1 can only come from the stored index.
    GameObject* nextCamera = nextRun.CreateObject("Camera", nextMounts[0]);
    auto* restored = nextCamera->AddComponent<CameraSwitcher>();
    for (GameObject* mount : nextMounts)
        restored->cameraParents.emplace_back(mount);
    nextRun.Step(DT);
    EXPECT_EQ(restored->currentIndex(), 1);
    EXPECT_EQ(nextCamera->parent(), nextMounts[1]);
}

// An empty list leaves no valid index and would make a modulo by the mount count divide by zero.
// Both calls must leave index, parent and offset alone and create no file.
TEST_F(CameraSwitcherTest, WithoutMountsNextAndPreviousDoNothing) {
    CameraSwitcher* switcher = Build(std::nullopt, 0);
    switcher->NextGame();
    switcher->PreviousGame();
    EXPECT_EQ(switcher->currentIndex(), 0);
    EXPECT_EQ(camera->parent(), nullptr);
    EXPECT_EQ(camera->transform.localPosition, AUTHORED_OFFSET);
    EXPECT_FALSE(std::filesystem::exists(PrefsFile()));
}

// The camera hangs under mount 0, so destroying mount 1 does not take it along. The first NextGame
// aims at the missing mount: the camera stays, nothing is saved and one message is logged. The
// second must reach mount 2 instead of getting stuck at the gap. From here on `mounts[1]` must not
// be dereferenced.
TEST_F(CameraSwitcherTest, AMountDestroyedDuringPlayLeavesTheCameraWhereItIs) {
    CameraSwitcher* switcher = Build(0);
    world.Destroy(mounts[1]);
    world.Step(DT);
    switcher->NextGame();
    EXPECT_EQ(camera->parent(), mounts[0]);
    EXPECT_EQ(SavedIndex(), std::nullopt);
    EXPECT_EQ(log.texts().size(), 1u);
    switcher->NextGame();
    ExpectOnMount(2);
}

// Scene files name the mounts by path; a path that names nothing is an error of that file.
class SwitcherSceneTest : public ::testing::Test {
protected:
    // Registration has to come before Load, so that the loader knows the component type names used
    // in the scene. It runs again for each test and so must tolerate repeated calls.
    SwitcherSceneTest() {
        Engine::RegisterCoreComponents();
        Brisklane::RegisterGameComponents();
        world.assets.SetRoot(dir.path());
    }
    // `mountPaths` is pasted in as raw JSON, not as a quoted string, so a test can pass an array,
    // a bare string or mixed types. The result is false when the scene had an error, even if its
    // objects were created.
    bool Load(const std::string& mountPaths) {
        dir.Write("Scenes/S.json", R"({"objects": [
            {"name": "Mounts", "children": [{"name": "Front"}, {"name": "Top"}]},
            {"name": "Camera", "components": [{"type": "CameraSwitcher",
                                              "cameraParents": )" +
                                       mountPaths + R"(}]}]})");
        return world.LoadSceneNow("S");
    }
    // Needs a loaded scene with a camera, as the result of Find is dereferenced unchecked.
    const CameraSwitcher* Switcher() const {
        return world.Find("Camera")->GetComponent<CameraSwitcher>();
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Engine::World world;
};

// The paths are listed in the opposite order to the objects in the scene, so a list filled in
// hierarchy order would fail.
TEST_F(SwitcherSceneTest, ReadsTheMountsInTheirAuthoredOrder) {
    ASSERT_TRUE(Load(R"(["Mounts/Top", "Mounts/Front"])"));
    const CameraSwitcher* switcher = Switcher();
    ASSERT_EQ(switcher->cameraParents.size(), 2u);
    EXPECT_EQ(switcher->cameraParents[0]->name, "Top");
    EXPECT_EQ(switcher->cameraParents[1]->name, "Front");
}

TEST_F(SwitcherSceneTest, AMountPathThatNamesNothingIsReportedAndNoMountIsKept) {
    // An unknown path, a string in place of the array, and a number among the paths. Two of them
    // begin with a valid path, yet the list must end up empty rather than half filled.
    for (const char* bad :
         {R"(["Mounts/Front", "Mounts/Side"])", R"("Mounts/Front")", R"(["Mounts/Front", 3])"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Load(bad));
        ASSERT_NE(world.Find("Camera"), nullptr) << "the scene still loads";
        EXPECT_TRUE(Switcher()->cameraParents.empty());
        // The log keeps growing over the three loads: the last text belongs to the current one,
        // the first to the unknown path.
        const auto texts = log.texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find("S.json"), std::string::npos) << texts.back();
        EXPECT_NE(texts.back().find("'cameraParents'"), std::string::npos) << texts.back();
    }
    EXPECT_NE(log.texts().front().find("no object at path 'Mounts/Side'"), std::string::npos);
}

// Steps adding up to one second, in frames of different lengths.
struct SpinCase {
    const char* name;
    std::vector<float> steps;
};

void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.name;
}

class RotatorTest : public ::testing::TestWithParam<SpinCase> {};

TEST_P(RotatorTest, TurnsAQuarterTurnPerSecondAboutItsOwnZAxisAtAnyFrameRate) {
    Engine::World world;
    GameObject* object = world.CreateObject("Spinner");
    // Tilted, so that a turn about the world's z axis would give a different result.
    object->transform.SetLocalEulerAngles(Vec3(30.0f, 60.0f, 0.0f));
    // The axes are recorded before the first step, as the later checks compare against this
    // starting pose.
    const Vec3 axisBefore = object->transform.forward();
    const Vec3 upBefore = object->transform.up();
    const Vec3 rightBefore = object->transform.right();
    // The expected quarter turn rests on this default: 90 degrees per second over one second.
    EXPECT_EQ(object->AddComponent<Brisklane::InfiniteRotator>()->degreesPerSecond, 90.0f);
    for (float dt : GetParam().steps)
        world.Step(dt);
    const Vec3 axis = object->transform.forward();
    const Vec3 right = object->transform.right();
    // A fixed z axis together with x arriving at the old y pins down the whole orientation. The
    // tolerance leaves room for rounding that builds up over as many as 1000 steps.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(axis[k], axisBefore[k], 1e-4f) << "the own z axis stays put";
        // A quarter turn by the right-hand rule takes x to where y was.
        EXPECT_NEAR(right[k], upBefore[k], 1e-4f);
    }
    EXPECT_NEAR(glm::dot(right, rightBefore), 0.0f, 1e-4f);
}

// Every row adds up to 90 degrees: 60 steps of 1.5, one of 90, 1000 of 0.09, or 27 + 4.5 + 22.5 +
// 9 + 18 + 9. The single long frame also requires that a step of a full second is not shortened.
INSTANTIATE_TEST_SUITE_P(
    Rates, RotatorTest,
    ::testing::Values(SpinCase{"SixtyFramesPerSecond", std::vector<float>(60, 1.0f / 60.0f)},
                      SpinCase{"OneLongFrame", {1.0f}},
                      SpinCase{"ThousandFramesPerSecond", std::vector<float>(1000, 0.001f)},
                      SpinCase{"UnevenFrames", {0.3f, 0.05f, 0.25f, 0.1f, 0.2f, 0.1f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RotatorSceneTest, ReadsItsRateAndTurnsTheOtherWayWhenItIsNegative) {
    Engine::RegisterCoreComponents();
    Brisklane::RegisterGameComponents();
    TestSupport::TempDir dir;
    dir.Write("Scenes/S.json", R"({"objects": [{"name": "Spinner",
        "components": [{"type": "InfiniteRotator", "degreesPerSecond": -45}]}]})");
    Engine::World world;
    world.assets.SetRoot(dir.path());
    ASSERT_TRUE(world.LoadSceneNow("S"));
    // 20 steps of 0.1 s at -45 degrees per second make -90 degrees. The object starts unrotated,
    // so its x axis goes from (1, 0, 0) to (0, -1, 0).
    for (int i = 0; i < 20; ++i)
        world.Step(0.1f);
    const Vec3 right = world.Find("Spinner")->transform.right();
    EXPECT_NEAR(right.x, 0.0f, 1e-4f);
    EXPECT_NEAR(right.y, -1.0f, 1e-4f) << "two seconds at -45: a quarter turn clockwise";
}

}  // namespace
