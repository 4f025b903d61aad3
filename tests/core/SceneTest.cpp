// Scene files: building objects from authored data, the errors a level designer can make in
// them, and loading a scene by name at the end of a frame with persistent objects.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/World.h"
#include "tests/core/Recorder.h"
#include "tests/core/TestSupport.h"

namespace {

using Engine::GameObject;
using Engine::Handle;
using Engine::Vec3;
using Engine::World;
using TestSupport::Journal;
using TestSupport::Recorder;

// Writes small JSON scenes into a temporary directory, loads them through a World rooted there,
// and judges the outcome by the object tree, the journal of life-cycle calls and the captured log.
// LoadSceneNow builds the scene during the call and returns false if an error was reported, while
// LoadScene leaves a request that the next Step carries out after its updates. A test therefore
// writes its files first, loads them, and steps the world where it needs a frame to pass. Tests
// that replace a scene hold handles to the old objects, because the new ones can carry the same
// names.
constexpr float DT = 0.1f;

class SceneTest : public ::testing::Test {
protected:
    // The type name "Recorder" in a scene file is looked up in the registry and scene names are
    // looked up below the asset root, so both are set up before a test can load anything.
    SceneTest() {
        TestSupport::RegisterRecorder();
        world.assets.SetRoot(dir.path());
        Recorder::journal = &journal;
    }
    // This body runs before the members are destroyed, so Recorders torn down with the world find
    // a null journal and write nothing. It also keeps the static pointer from outliving the
    // journal of this test.
    ~SceneTest() override { Recorder::journal = nullptr; }

    void WriteScene(const std::string& name, const std::string& text) {
        dir.Write("Scenes/" + name + ".json", text);
    }
    // Builds the path in the form the loader's log lines are expected to contain.
    std::string ScenePath(const std::string& name) const {
        return (dir / ("Scenes/" + name + ".json")).string();
    }

    // Members are destroyed in reverse order, so the world goes first, while the journal, the log
    // capture and the directory still exist. Keep it last.
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Journal journal;
    World world;
};

TEST_F(SceneTest, BuildsTheAuthoredHierarchyWithTransformsAndFieldValues) {
    WriteScene("Main", R"({"objects": [
      {"name": "Root", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "scale": [2, 2, 2],
       "components": [{"type": "Recorder", "count": 4, "speed": 1.5, "label": "hi",
                       "flag": true, "offset": [0.5, 0, -1], "tint": "#ff000080",
                       "target": "Root/Second/Leaf"}],
       "children": [
         {"name": "First", "active": false},
         {"name": "Second", "children": [{"name": "Leaf", "position": [0, 0, 1]}]}]},
      {"name": "Other"}]})");
    ASSERT_TRUE(world.LoadSceneNow("Main"));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.lines().empty()) << log.texts().front();

    const auto roots = world.RootObjects();
    ASSERT_EQ(roots.size(), 2u);
    GameObject* root = roots[0];
    EXPECT_EQ(root->name, "Root");
    EXPECT_EQ(roots[1]->name, "Other");
    EXPECT_EQ(root->tag, "Player");
    ASSERT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->children()[0]->name, "First");
    EXPECT_FALSE(root->children()[0]->activeSelf());
    GameObject* leaf = root->children()[1]->children().at(0);
    EXPECT_EQ(leaf->name, "Leaf");
    // Leaf at local (0, 0, 1) under a root scaled by 2 and turned 90 degrees about y.
    const Vec3 leafWorld = leaf->transform.position();
    // Scaling gives (0, 0, 2), the turn gives (2, 0, 0), and Root's position (1, 2, 3) brings it
    // to (3, 2, 3). Second has no authored transform and changes nothing on the way.
    EXPECT_NEAR(leafWorld.x, 3.0f, 1e-5f);
    EXPECT_NEAR(leafWorld.y, 2.0f, 1e-5f);
    EXPECT_NEAR(leafWorld.z, 3.0f, 1e-5f);

    const auto* r = root->GetComponent<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count, 4);
    EXPECT_FLOAT_EQ(r->speed, 1.5f);
    EXPECT_EQ(r->label, "hi");
    EXPECT_TRUE(r->flag);
    EXPECT_EQ(r->offset, Vec3(0.5f, 0.0f, -1.0f));
    // In "#ff000080" the first pair is red, 0xff or 1.0, and the last pair is alpha, 0x80 or 128
    // of 255.
    EXPECT_FLOAT_EQ(r->tint.x, 1.0f);
    EXPECT_NEAR(r->tint.w, 128.0f / 255.0f, 1e-6f);
    // The path starts at the root's own name and leads to a descendant written later in the file
    // than the component that refers to it.
    EXPECT_EQ(r->target.Get(), leaf);
}

TEST_F(SceneTest, EveryAwakeOfTheSceneComesBeforeAnyStart) {
    WriteScene("Main", R"({"objects": [
      {"name": "A", "components": [{"type": "Recorder"}],
       "children": [{"name": "A1", "components": [{"type": "Recorder"}]}]},
      {"name": "B", "components": [{"type": "Recorder"}]},
      {"name": "Off", "active": false, "components": [{"type": "Recorder"}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("Main"));
    world.Step(DT);
    world.Step(DT);

    // Both values start where they cannot hide a missing Awake but would let a missing Start pass:
    // with no Start in the journal, firstStart stays at the size. The counts below close that gap
    // by requiring one Start for each active object.
    size_t lastAwake = 0;
    size_t firstStart = journal.calls.size();
    for (size_t i = 0; i < journal.calls.size(); ++i) {
        const std::string& call = journal.calls[i];
        if (call.ends_with(".Awake")) lastAwake = i;
        if (call.ends_with(".Start")) firstStart = std::min(firstStart, i);
    }
    EXPECT_LT(lastAwake, firstStart);
    for (const char* name : {"A", "A1", "B"}) {
        EXPECT_EQ(journal.Count(std::string(name) + ".Awake"), 1u) << name;
        EXPECT_EQ(journal.Count(std::string(name) + ".Start"), 1u) << name;
        // Start and the first Update fall in the same Step, so two Steps give two Updates.
        EXPECT_EQ(journal.Count(std::string(name) + ".Update"), 2u) << name;
    }
    EXPECT_FALSE(journal.Has("Off.Awake")) << "an inactive object's components stay asleep";
}

// The name becomes the test's name through the lambda at the end of the suite, so it must be
// unique and use only letters, digits and underscores.
struct BadScene {
    const char* name;
    const char* text;
    const char* problem;  // expected in the error line, after the file name
    bool loads;           // structural problems reject the file; field problems keep defaults
};

void PrintTo(const BadScene& c, std::ostream* os) {
    *os << c.name;
}

class SceneErrorTest : public SceneTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneErrorTest, IsReportedWithTheFileNameAndNeverCrashes) {
    const BadScene c = GetParam();
    WriteScene("Bad", c.text);
    // The result is false for both kinds of problem, even when the scene was built. The active
    // scene name tells them apart: the misspelt field "cuont" leaves "Bad" active with one field
    // unset, while broken JSON never makes it active.
    EXPECT_FALSE(world.LoadSceneNow("Bad"));
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    const std::string& line = lines.front().text;
    EXPECT_EQ(lines.front().level, Engine::LogLevel::Error);
    EXPECT_NE(line.find("Scene file " + ScenePath("Bad")), std::string::npos) << line;
    EXPECT_NE(line.find(c.problem), std::string::npos) << line;
    EXPECT_EQ(world.activeSceneName() == "Bad", c.loads);
}

// The cases with false come first and concern the structure of the file; those with true concern
// single component fields. 3000000000 is a whole number but exceeds 2147483647, the largest 32-bit
// int, so it gets a different message from 2.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrorTest,
    ::testing::Values(
        BadScene{"NotJson", "{\"objects\": [", "not valid JSON", false},
        BadScene{"NoObjects", "{\"things\": []}", "\"objects\" array", false},
        BadScene{"UnknownType", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                 "objects[0] ('X'): unknown component type \"Nope\"", false},
        BadScene{"UnknownTypeInChild",
                 R"({"objects": [{"name": "X", "children": [
                      {"name": "Y", "components": [{"type": "Nope"}]}]}]})",
                 "children[0] ('Y'): unknown component type \"Nope\"", false},
        BadScene{"NoName", R"({"objects": [{"active": true}]})", "has no \"name\"", false},
        BadScene{"UnknownMember", R"({"objects": [{"name": "X", "colour": 1}]})",
                 "unknown member \"colour\"", false},
        BadScene{"ShortPosition", R"({"objects": [{"name": "X", "position": [1, 2]}]})",
                 "\"position\" must be an array of 3 numbers", false},
        BadScene{"PersistentChild",
                 R"({"objects": [{"name": "X", "children": [
                      {"name": "Y", "dontDestroyOnLoad": true}]}]})",
                 "objects[0] ('X').children[0]: \"dontDestroyOnLoad\" works on root objects only",
                 false},
        BadScene{"UnknownField",
                 R"({"objects": [{"name": "X", "components": [{"type": "Recorder",
                      "cuont": 3}]}]})",
                 "object 'X', component Recorder, field 'cuont': unknown field", true},
        BadScene{"WrongFieldType",
                 R"({"objects": [{"name": "X", "components": [{"type": "Recorder",
                      "count": "three"}]}]})",
                 "field 'count': expected an integer", true},
        BadScene{"FloatForInteger",
                 R"({"objects": [{"name": "X", "components": [{"type": "Recorder",
                      "count": 2.5}]}]})",
                 "field 'count': expected an integer", true},
        BadScene{"IntegerOutOfRange",
                 R"({"objects": [{"name": "X", "components": [{"type": "Recorder",
                      "count": 3000000000}]}]})",
                 "field 'count': expected a 32-bit integer", true},
        BadScene{"BadColour",
                 R"({"objects": [{"name": "X", "components": [{"type": "Recorder",
                      "tint": "#12"}]}]})",
                 "field 'tint'", true},
        BadScene{"DanglingReference",
                 R"({"objects": [{"name": "X", "components": [{"type": "Recorder",
                      "target": "X/Missing"}]}]})",
                 "no object at path 'X/Missing'", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes a chain in which each object is the only child of the one before; the innermost has an
// empty child list. An object adds two levels of JSON nesting, its braces and its array, so 64
// objects nest 2 * 64 + 2 = 130 levels deep, well below the file limit of 256. That lets 65
// objects reach the object limit instead.
std::string NestedObjects(int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i)
        text += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i)
        text += "]}";
    return text + "]}";
}

// Deep files are refused with one line before anything walks them; the limits leave room for
// any authored scene.
TEST_F(SceneTest, RefusesScenesNestedBeyondTheLimits) {
    // The last case is valid JSON, but 1e39 is beyond the largest float, about 3.4e38, so it is
    // refused like a position of the wrong length.
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {NestedObjects(65), "objects nest deeper than 64 levels"},
        {NestedObjects(100000), "the file nests deeper than 256 levels"},
        {R"({"objects": [{"name": "X", "position": [1e39, 0, 0]}]})",
         "\"position\" must be an array of 3 numbers"},
    };
    for (const auto& c : cases) {
        WriteScene("Deep", c.text);
        EXPECT_FALSE(world.LoadSceneNow("Deep"));
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find("Scene file " + ScenePath("Deep") + ": "), std::string::npos);
        EXPECT_NE(lines[0].text.find(c.problem), std::string::npos) << lines[0].text;
        // Without this the next round would count the earlier line as well and fail the check for
        // exactly one.
        log.Clear();
    }
    // Exactly 64 levels is still accepted, which fixes the limit from both sides.
    WriteScene("Deep", NestedObjects(64));
    EXPECT_TRUE(world.LoadSceneNow("Deep"));
}

TEST_F(SceneTest, AWrongFieldKeepsTheComponentDefault) {
    WriteScene("Main", R"({"objects": [{"name": "X", "components": [{"type": "Recorder",
        "count": "three", "label": "kept"}]}]})");
    // The result is not checked because a bad field makes it false although the scene is built.
    world.LoadSceneNow("Main");
    const auto* r = world.Find("X")->GetComponent<Recorder>();
    EXPECT_EQ(r->count, 0);
    // The label is read after the failing count, so one bad field does not stop the reading of the
    // others.
    EXPECT_EQ(r->label, "kept");
}

TEST_F(SceneTest, AMissingOrBrokenSceneLeavesTheCurrentSceneAlone) {
    WriteScene("Main", R"({"objects": [{"name": "Keep"}]})");
    WriteScene("Broken", "[1, 2");
    ASSERT_TRUE(world.LoadSceneNow("Main"));
    // A handle turns false once its object is destroyed, which a raw pointer could not show.
    Handle<GameObject> keep(world.Find("Keep"));

    EXPECT_FALSE(world.LoadSceneNow("Missing"));
    EXPECT_TRUE(log.Has("Scene 'Missing' not found"));
    EXPECT_TRUE(log.Has(ScenePath("Missing")));
    EXPECT_FALSE(world.LoadSceneNow("Broken"));
    // Destruction and queued loads take effect at the end of a frame, so a full frame must pass
    // before the old scene can be said to have survived.
    world.Step(DT);

    EXPECT_TRUE(keep);
    EXPECT_EQ(world.activeSceneName(), "Main");
}

// Asks for a scene load from inside the frame and notes what is alive afterwards in it.
class SceneSwitcher : public Engine::Component {
public:
    // Doubles as the request: a test fills it in, and the next Update uses it once.
    std::string sceneName;
    Handle<GameObject> watched;
    bool watchedAliveAfterRequest = false;
    void Update() override {
        if (sceneName.empty()) return;
        world().LoadScene(sceneName);
        // The switcher sits on a persistent object, so a name left in place would ask for a reload
        // in each later frame.
        sceneName.clear();
        watchedAliveAfterRequest = static_cast<bool>(watched);
    }
};

TEST_F(SceneTest, ReloadingByNameAtFrameEndKeepsOnlyPersistentObjects) {
    WriteScene("Level", R"({"objects": [
      {"name": "Board", "components": [{"type": "Recorder"}],
       "children": [{"name": "Piece"}]},
      {"name": "Keeper", "dontDestroyOnLoad": true, "components": [{"type": "Recorder"}],
       "children": [{"name": "KeeperChild"}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("Level"));
    GameObject* service = world.CreateObject("Service");
    // The switcher must survive the reload so that its result can be read afterwards.
    world.DontDestroyOnLoad(service);
    auto* switcher = service->AddComponent<SceneSwitcher>();
    world.Step(DT);

    // After the reload a second Keeper with the same name exists, so the first generation is held
    // by handle and not looked up again.
    Handle<GameObject> board(world.Find("Board"));
    Handle<GameObject> piece(world.Find("Piece"));
    Handle<GameObject> keeper(world.Find("Keeper"));
    Handle<GameObject> keeperChild(world.Find("KeeperChild"));
    switcher->sceneName = "Level";
    switcher->watched = board.Get();
    // Drops the calls of the first load, so the counts below cover the reload frame alone.
    journal.calls.clear();
    world.Step(DT);

    EXPECT_TRUE(switcher->watchedAliveAfterRequest) << "the load waits for the end of the frame";
    EXPECT_TRUE(world.sceneLoadedThisFrame());
    EXPECT_FALSE(board);
    EXPECT_FALSE(piece);
    EXPECT_TRUE(keeper);
    // Only the root carries the persistent mark; its child stays with it, just as Piece goes with
    // Board.
    EXPECT_TRUE(keeperChild);
    EXPECT_EQ(keeperChild->parent(), keeper.Get());
    EXPECT_EQ(world.Find("Service"), service);
    GameObject* newBoard = world.Find("Board");
    ASSERT_NE(newBoard, nullptr);
    EXPECT_NE(newBoard, board.Get());
    EXPECT_EQ(journal.Count("Board.OnDestroy"), 1u);
    EXPECT_EQ(journal.Count("Board.Awake"), 1u) << "the new board wakes";
    EXPECT_FALSE(journal.Has("Keeper.OnDestroy"));
    EXPECT_EQ(journal.Count("Keeper.Awake"), 1u)
        << "the reloaded scene brings a second Keeper; the first one is not woken again";

    const auto roots = world.RootObjects();
    for (GameObject* root : roots) {
        EXPECT_NE(root, keeper.Get()) << "persistent objects are not roots of the scene";
        EXPECT_NE(root, service);
    }
    world.Step(DT);
    // The flag covers just the frame that ended with the load and is cleared by the next one.
    EXPECT_FALSE(world.sceneLoadedThisFrame());
}

TEST_F(SceneTest, ALoadAskedForBetweenFramesHappensAtTheEndOfTheNextFrame) {
    WriteScene("First", R"({"objects": [{"name": "Old", "components": [{"type": "Recorder"}]}]})");
    WriteScene("Second", R"({"objects": [{"name": "New"}]})");
    ASSERT_TRUE(world.LoadSceneNow("First"));
    world.Step(DT);
    world.LoadScene("Second");
    // The result compares equal to the waiting name and tests as false when no load is waiting.
    EXPECT_EQ(world.pendingSceneLoad(), "Second");
    EXPECT_NE(world.Find("Old"), nullptr) << "nothing changes before the frame runs";
    const size_t updates = journal.Count("Old.Update");

    world.Step(DT);
    EXPECT_EQ(journal.Count("Old.Update"), updates + 1) << "the old scene still runs its frame";
    EXPECT_EQ(world.activeSceneName(), "Second");
    EXPECT_EQ(world.Find("Old"), nullptr);
    EXPECT_NE(world.Find("New"), nullptr);
    EXPECT_FALSE(world.pendingSceneLoad());
}

// Never finishes by itself, so it stops only when its owner or the world goes. It counts once
// inside StartRoutine and then once for each frame.
Engine::Routine CountEveryFrame(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await Engine::NextFrame{};
    }
}

TEST_F(SceneTest, RoutinesOfPersistentObjectsOutliveTheScene) {
    WriteScene("Level",
               R"({"objects": [{"name": "Board", "components": [{"type": "Recorder"}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("Level"));
    GameObject* service = world.CreateObject("Service");
    world.DontDestroyOnLoad(service);
    int serviceTicks = 0;
    int boardTicks = 0;
    service->AddComponent<Recorder>()->StartRoutine(CountEveryFrame(&serviceTicks));
    world.Find("Board")->GetComponent<Recorder>()->StartRoutine(CountEveryFrame(&boardTicks));

    world.LoadScene("Level");
    world.Step(DT);
    const int boardAtReload = boardTicks;
    world.Step(DT);
    world.Step(DT);

    // One tick on starting and one for each of the three Steps make four; the reload in the first
    // Step costs none.
    EXPECT_EQ(serviceTicks, 4);
    EXPECT_EQ(boardTicks, boardAtReload);
    // Only the service's routine is left: the old Board took its own along, and the new Board was
    // never given one.
    EXPECT_EQ(world.routineCount(), 1u);
}

}  // namespace
