// Scene objects and components: weak handles, deferred destruction and the life-cycle calls
// (awake, enable/disable with activation in the hierarchy, start, update, destroy).
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/core/Recorder.h"
#include "tests/core/TestSupport.h"

namespace {

using Engine::Component;
using Engine::GameObject;
using Engine::Handle;
using Engine::World;
using TestSupport::Journal;
using TestSupport::Recorder;

// The tests count calls per frame; none of them depends on how long a frame is.
constexpr float DT = 1.0f / 60.0f;

// Recorders write to the journal through a static pointer, which SetUp aims at this test's own
// journal. TearDown clears it before the members are destroyed, so the world goes down with the
// pointer already null.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { Recorder::journal = &journal; }
    void TearDown() override { Recorder::journal = nullptr; }

    // The object exists and has its parent before the Recorder is added, so the Recorder wakes, or
    // stays asleep, according to the state of that hierarchy. Journal entries read
    // "<name>.<call>".
    GameObject* MakeRecorded(const std::string& name, GameObject* parent = nullptr) {
        GameObject* object = world.CreateObject(name, parent);
        object->AddComponent<Recorder>();
        return object;
    }

    TestSupport::LogCapture log;
    Journal journal;
    // Declared last and so destroyed first, while the journal and the log capture still exist.
    World world;
};

// Destroys a target object from inside the frame and notes what it saw afterwards.
class Destroyer : public Component {
public:
    Handle<GameObject> target;
    bool targetStillThereInFrame = false;
    void Update() override {
        // Once the target is gone its handle reads false, so later frames do nothing. A Destroyer
        // that was never given a target is idle from the start.
        if (!target) return;
        world().Destroy(target.Get());
        // Read after the Destroy call but within the same Update: both the handle and the object's
        // memory must still be valid here.
        targetStillThereInFrame = static_cast<bool>(target) && target->name == "Target";
    }
};

TEST_F(LifecycleTest, HandlesToADestroyedTreeReadAbsentOnlyAfterTheFrame) {
    GameObject* target = MakeRecorded("Target");
    GameObject* child = MakeRecorded("Child", target);
    Handle<GameObject> targetHandle(target);
    Handle<GameObject> childHandle(child);
    Handle<Recorder> childComponent(child->GetComponent<Recorder>());
    // Created after the target, and given it before the first frame, so a single Step covers the
    // request and the destruction.
    auto* destroyer = world.CreateObject("Destroyer")->AddComponent<Destroyer>();
    destroyer->target = target;

    world.Step(DT);

    EXPECT_TRUE(destroyer->targetStillThereInFrame) << "destruction must wait for frame end";
    EXPECT_FALSE(targetHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(childComponent);
    // A handle whose object is gone also compares equal to nullptr, although it was made from a
    // real component.
    EXPECT_TRUE(childComponent == nullptr);
    EXPECT_EQ(world.Find("Child"), nullptr);
    EXPECT_EQ(journal.Count("Target.OnDestroy"), 1u);
    EXPECT_EQ(journal.Count("Child.OnDestroy"), 1u);
    // Destroying the parent takes the child along, and the child still gets its OnDisable before
    // its OnDestroy.
    EXPECT_LT(journal.IndexOf("Child.OnDisable"), journal.IndexOf("Child.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyCalledBetweenFramesTakesEffectAtTheEndOfTheNextFrame) {
    GameObject* target = MakeRecorded("Target");
    Handle<GameObject> handle(target);
    world.Step(DT);

    world.Destroy(target);
    world.Destroy(target);  // a second request changes nothing
    EXPECT_TRUE(handle) << "still alive until the frame ends";
    world.Step(DT);

    EXPECT_FALSE(handle);
    EXPECT_EQ(journal.Count("Target.OnDestroy"), 1u);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsItsObjectAndTheOtherComponents) {
    GameObject* object = MakeRecorded("Host");
    // Without a target this Destroyer does nothing; it only serves as a second component that must
    // survive.
    auto* second = object->AddComponent<Destroyer>();
    Handle<Recorder> recorder(object->GetComponent<Recorder>());
    world.Step(DT);

    world.Destroy(recorder.Get());
    world.Step(DT);

    EXPECT_FALSE(recorder);
    ASSERT_EQ(object->components().size(), 1u);
    EXPECT_EQ(object->components().front().get(), second);
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(journal.Count("Host.OnDisable"), 1u);
    EXPECT_EQ(journal.Count("Host.OnDestroy"), 1u);
    // The count is taken after the destruction and compared after one more frame, so updates from
    // earlier frames do not matter.
    const size_t updates = journal.Count("Host.Update");
    world.Step(DT);
    EXPECT_EQ(journal.Count("Host.Update"), updates) << "a destroyed component is not updated";
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateAndUpdateOncePerFrame) {
    MakeRecorded("A");
    // No frame has run yet: Awake and OnEnable come from AddComponent itself, while Start waits
    // for the first Step.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"A.Awake", "A.OnEnable"}))
        << "a component added in code wakes at once";
    for (int i = 0; i < 3; ++i)
        world.Step(DT);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start",
                                                       "A.Update", "A.Update", "A.Update"}));
}

// Adds a Recorder to a new object during its first update.
class Spawner : public Component {
public:
    void Update() override {
        // Without this guard the second frame would create another "Late" object and add its calls
        // to the journal.
        if (spawned) return;
        spawned = true;
        world().CreateObject("Late")->AddComponent<Recorder>();
    }
    bool spawned = false;
};

TEST_F(LifecycleTest, AComponentAddedDuringAFrameStartsInTheNextFrameBeforeItsUpdate) {
    world.CreateObject("Spawner")->AddComponent<Spawner>();
    world.Step(DT);
    // The new component wakes at once, inside the Spawner's update, but the frame already under
    // way neither starts nor updates it.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Late.Awake", "Late.OnEnable"}));
    world.Step(DT);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Late.Awake", "Late.OnEnable", "Late.Start",
                                                       "Late.Update"}));
}

TEST_F(LifecycleTest, AComponentOnAnInactiveObjectWakesOnlyWhenActivated) {
    GameObject* object = world.CreateObject("Sleeper");
    // Switched off before the Recorder is added, so not even Awake may run.
    object->SetActive(false);
    object->AddComponent<Recorder>();
    world.Step(DT);
    world.Step(DT);
    EXPECT_TRUE(journal.calls.empty());

    object->SetActive(true);
    // SetActive makes both calls itself, before any frame; Start and Update follow in the next
    // Step.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Sleeper.Awake", "Sleeper.OnEnable"}));
    world.Step(DT);
    EXPECT_EQ(journal.Count("Sleeper.Start"), 1u);
    EXPECT_EQ(journal.Count("Sleeper.Update"), 1u);
}

TEST_F(LifecycleTest, ActivationFollowsTheHierarchy) {
    GameObject* parent = MakeRecorded("Parent");
    GameObject* child = MakeRecorded("Child", parent);
    world.Step(DT);
    journal.calls.clear();

    parent->SetActive(false);
    // The parent's call comes before the child's. The child keeps its own active flag and is off
    // only because of its parent.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Parent.OnDisable", "Child.OnDisable"}));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(world.Find("Child"), nullptr) << "Find only sees objects active in the hierarchy";

    journal.calls.clear();
    // This changes only the child's own flag, and that is what keeps it off when the parent comes
    // back.
    child->SetActive(false);  // already inactive in the hierarchy: no call
    world.Step(DT);
    EXPECT_TRUE(journal.calls.empty()) << "nothing inactive is updated";

    parent->SetActive(true);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Parent.OnEnable"}))
        << "a child switched off by itself stays off";
    child->SetActive(true);
    EXPECT_EQ(journal.calls.back(), "Child.OnEnable");
    EXPECT_EQ(world.Find("Child"), child);
    world.Step(DT);
    // The journal was cleared after the first Start, so any entry here would be a second one.
    EXPECT_EQ(journal.Count("Child.Start"), 0u) << "Start ran before; activation does not rerun it";
}

TEST_F(LifecycleTest, MovingUnderAnInactiveParentDisables) {
    GameObject* off = world.CreateObject("Off");
    off->SetActive(false);
    GameObject* mover = MakeRecorded("Mover");
    journal.calls.clear();

    mover->SetParent(off);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Mover.OnDisable"}));
    // Back at the root, its own active flag counts again and it is enabled at once, listed after
    // the older root "Off".
    mover->SetParent(nullptr);
    EXPECT_EQ(journal.calls.back(), "Mover.OnEnable");
    EXPECT_EQ(world.RootObjects().back(), mover);
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdatesWithoutRestartingIt) {
    GameObject* object = MakeRecorded("Host");
    auto* recorder = object->GetComponent<Recorder>();
    world.Step(DT);
    journal.calls.clear();

    recorder->SetEnabled(false);
    world.Step(DT);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Host.OnDisable"}));
    EXPECT_FALSE(recorder->isActiveAndEnabled());

    recorder->SetEnabled(true);
    world.Step(DT);
    // The journal was not cleared in between, so the list shows that no Host.Start comes between
    // the OnEnable and the Update.
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"Host.OnDisable", "Host.OnEnable", "Host.Update"}));
}

TEST_F(LifecycleTest, FindAndComponentLookupSkipWhatIsInactive) {
    GameObject* first = MakeRecorded("Twin");
    GameObject* second = MakeRecorded("Twin");
    EXPECT_EQ(world.Find("Twin"), first) << "creation order decides";
    EXPECT_EQ(world.Find("twin"), nullptr) << "names compare exactly";
    first->SetActive(false);
    EXPECT_EQ(world.Find("Twin"), second);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), second->GetComponent<Recorder>());
    // This time the object stays active and only its component is disabled, which is enough for
    // the lookup by type to skip it. The first Recorder is skipped because its object is off.
    second->GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);
}

}  // namespace
