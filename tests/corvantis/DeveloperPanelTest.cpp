// The developer button and the panel's level and visual-theme actions, clicked by name (and
// by pointer) in the shipped game scene.
#include <algorithm>
#include <optional>

#include "DevPanelFixture.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiLayout.h"
#include "tests/core/TestSupport.h"

namespace TangleHop::Testing {
namespace {

using Lines = std::vector<std::string>;

// The object of that name anywhere below `node` (an object or the scene), depth first.
json* FindObject(json& node, const std::string& name) {
    // The node itself is tested before its descendants, so with duplicate names the first in
    // depth-first order wins. The pointer returned refers into the tree and must not be kept
    // across edits that add or remove objects.
    if (node.contains("name") && node["name"] == name) return &node;
    // The scene keeps its top-level objects under "objects", while an object keeps its own under
    // "children".
    const char* list = node.contains("objects") ? "objects" : "children";
    if (!node.contains(list)) return nullptr;
    for (json& child : node[list]) {
        if (json* found = FindObject(child, name)) return found;
    }
    return nullptr;
}

// The object at a slash-separated path of names, each found anywhere below the one before.
json* FindPath(json& scene, const std::string& path) {
    json* node = &scene;
    // For "DeveloperButton/Label" the first slash is at 15, so the first pass looks up
    // "DeveloperButton" and start becomes 16. The second pass finds no slash, looks up "Label",
    // and start becomes 22, past the length of 21. A name that is not found makes node null and
    // ends the loop early.
    for (size_t start = 0; node && start <= path.size();) {
        // A search that finds no slash returns npos; the minimum turns that into the end of the
        // path, so the last name needs no special case.
        const size_t slash = std::min(path.find('/', start), path.size());
        node = FindObject(*node, path.substr(start, slash - start));
        start = slash + 1;
    }
    return node;
}

void RemoveComponent(json& object, const std::string& type) {
    json& components = object["components"];
    for (size_t i = 0; i < components.size(); ++i) {
        // Erasing moves the next component into slot i, so the index steps back to visit that slot
        // again. At index 0 the unsigned value wraps round and the loop's increment brings it back
        // to 0.
        if (components[i]["type"] == type) components.erase(i--);
    }
}

// Removes the named object from wherever it is in the scene and returns it.
json TakeObject(json& node, const std::string& name) {
    // Only descendants are candidates: the node passed in is never removed itself. A null result
    // means that nothing matched, which callers can test with is_null().
    const char* list = node.contains("objects") ? "objects" : "children";
    if (!node.contains(list)) return nullptr;
    json& children = node[list];
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]["name"] == name) {
            // Copied before the erase, which destroys the element in the array. Later siblings
            // move down one place, so pointers into this array from an earlier search no longer
            // hold.
            json taken = children[i];
            children.erase(i);
            return taken;
        }
        json taken = TakeObject(children[i], name);
        if (!taken.is_null()) return taken;
    }
    return nullptr;
}

TEST_F(DevPanelFixture, PanelStartsHiddenTogglesAndComesBackHiddenAfterAReload) {
    // Play returns one trace line per frame, so frames[i] is frame i + 1. The clicks open the
    // panel in frame 2, close it in 4 and open it again in 6, each state lasting until the next
    // click.
    const auto frames = Play({Click(2, "DeveloperButton"), Click(4, "DeveloperButton"),
                              Click(6, "DeveloperButton"), Click(8, "ReloadLevelButton")},
                             10);
    const std::vector<bool> expected = {false, true, true, false, false, true, true};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(frames[i]["devPanel"], expected[i]) << "frame " << i + 1;
    // The search starts after frame 1, so the load that starts the game is not taken for the
    // reload.
    EXPECT_EQ(ReloadFrameAfter(frames, 1), 8);
    EXPECT_EQ(frames[9]["devPanel"], false) << "the reloaded scene starts with the panel hidden";
    EXPECT_EQ(DevLines(frames), Lines{"[DevSettings] Reload Level"});
}

TEST_F(DevPanelFixture, TheDocumentedScriptOpensThePanel) {
    const std::string file =
        std::string(TANGLEHOP_SOURCE_DIR) + "/docs/examples/open-developer-panel.json";
    std::string error;
    const auto script = ParseScript(TestSupport::ReadFile(file), file, &error);
    ASSERT_TRUE(script) << error;
    // The session takes its time step from the script, so the file is played at the pace it was
    // written for.
    auto session = StartSession(script->dt);
    std::vector<json> frames;
    session->Run(*script, [&](json line) { frames.push_back(std::move(line)); });
    ASSERT_FALSE(frames.empty());
    // Checking the first frame as well shows that the script opened the panel and that it was not
    // open from the start.
    EXPECT_EQ(frames.front()["devPanel"], false);
    EXPECT_EQ(frames.back()["devPanel"], true);
}

// Levels are zero-based indices into LEVEL_COLOURS. levelAfter is checked twice: against the
// reported index and, through the colour, against the board that is actually loaded.
struct LevelButtonCase {
    const char* name;
    int storedLevel;
    const char* button;
    const char* logLine;
    int levelAfter;
    bool reloads;
};

void PrintTo(const LevelButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelButtons : public DevPanelFixture,
                     public ::testing::WithParamInterface<LevelButtonCase> {};

TEST_P(LevelButtons, StepTheStoredLevelAndReloadOnlyWhereALevelIsLeft) {
    const LevelButtonCase& c = GetParam();
    // Stored before Play, so the run starts on this level.
    SetStoredLevel(c.storedLevel);
    const auto frames = Play({Click(2, "DeveloperButton"), Click(3, c.button)}, 6);
    EXPECT_EQ(DevLines(frames), Lines{c.logLine});
    EXPECT_EQ(frames.back()["levelIndex"], c.levelAfter);
    // A reload has to happen in frame 3, the frame of the click itself; -1 says that no later
    // frame loaded a scene.
    EXPECT_EQ(ReloadFrameAfter(frames, 1), c.reloads ? 3 : -1);
    // Starting from level 1, Next must leave level 2 and so a green board; Previous must leave
    // level 0 and an orange one.
    EXPECT_EQ(BoardColour(frames.back()), LEVEL_COLOURS[c.levelAfter]);
    // The panel was opened in frame 2, so it is still open at the end unless a reload replaced the
    // scene.
    EXPECT_EQ(frames.back()["devPanel"], !c.reloads) << "a reload hides the panel";
}

INSTANTIATE_TEST_SUITE_P(
    DevPanel, LevelButtons,
    ::testing::Values(
        LevelButtonCase{"NextFromTheMiddle", 1, "NextLevelButton", "[DevSettings] Next Level", 2,
                        true},
        // The last level has no next one: the line is logged and nothing else happens.
        LevelButtonCase{"NextOnTheLastLevel", 2, "NextLevelButton", "[DevSettings] Next Level", 2,
                        false},
        LevelButtonCase{"PreviousFromTheSecond", 1, "PreviousLevelButton",
                        "[DevSettings] Previous Level", 0, true},
        LevelButtonCase{"PreviousOnTheFirstLevel", 0, "PreviousLevelButton",
                        "[DevSettings] Previous Level", 0, false},
        LevelButtonCase{"ReloadKeepsTheLevel", 1, "ReloadLevelButton", "[DevSettings] Reload Level",
                        1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// levelAfter is the stored progress after the clicks. The board stays on storedLevel, because the
// run ends before the next level is loaded.
struct TriggerWinCase {
    const char* name;
    int storedLevel;
    int clicks;
    int levelAfter;
};

void PrintTo(const TriggerWinCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerWin : public DevPanelFixture, public ::testing::WithParamInterface<TriggerWinCase> {};

TEST_P(TriggerWin, AdvancesOncePerClickAsFarAsLevelsRemainAndShowsTheWinPanel) {
    const TriggerWinCase& c = GetParam();
    SetStoredLevel(c.storedLevel);
    std::vector<ScriptEvent> events = {Click(2, "DeveloperButton")};
    // One click per frame from frame 3 on: two clicks fall in frames 3 and 4, and the run then
    // ends at frame 6.
    for (int i = 0; i < c.clicks; ++i)
        events.push_back(Click(3 + i, "TriggerWinButton"));
    const int lastClick = 2 + c.clicks;
    const auto frames = Play(events, lastClick + 2);
    // The line is expected once for every click, also for a click that finds no further level to
    // advance to.
    EXPECT_EQ(DevLines(frames), Lines(c.clicks, "[DevSettings] Trigger Win"));
    EXPECT_EQ(frames[2]["panels"]["win"], true) << "shown in the frame of the first click";
    EXPECT_EQ(frames.back()["levelIndex"], c.levelAfter);
    EXPECT_EQ(ReloadFrameAfter(frames, 1), -1) << "the win panel waits before it moves on";
    // The index has moved on but the scene has not been reloaded, so the board still shows the
    // colour of the level that was started.
    EXPECT_EQ(BoardColour(frames.back()), LEVEL_COLOURS[c.storedLevel]);
}

// From level 0 two clicks reach 2. From level 1 the first click reaches 2 and the second has
// nowhere to go. On level 2 the only click changes nothing.
INSTANTIATE_TEST_SUITE_P(DevPanel, TriggerWin,
                         ::testing::Values(TriggerWinCase{"TwiceFromTheFirstLevel", 0, 2, 2},
                                           TriggerWinCase{"TwiceFromTheSecondToLast", 1, 2, 2},
                                           TriggerWinCase{"OnTheLastLevel", 2, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevPanelFixture, TriggerWinWhilePlayingLeavesTheBoardRunningThenMovesOnAsAfterAWin) {
    // At 0.05 s a frame, the 3 s wait takes 60 frames, so the load is due around frame 63 and a
    // run of 70 leaves room to see the frame after it.
    const float dt = 0.05f;
    const auto frames = Play({Click(2, "DeveloperButton"), Click(3, "TriggerWinButton")}, 70, dt);
    const int reload = ReloadFrameAfter(frames, 3);
    // The win panel's automatic load, 3 s after it was shown.
    EXPECT_NEAR((reload - 3) * dt, 3.0f, dt + 1e-4f);
    // f is a 1-based frame number, so frames[f - 1] is frame f and frames[f - 2] the one before
    // it. Comparing their timeLeft shows that the countdown drops in each frame while the win
    // panel is up.
    for (int f = 3; f < reload; ++f) {
        const json& frame = frames[f - 1];
        EXPECT_EQ(frame["panels"]["win"], true) << "frame " << f;
        EXPECT_EQ(frame["levelComplete"], false) << "frame " << f;
        EXPECT_EQ(SoundCount(frame, "PlayGameWin"), 0) << "frame " << f;
        EXPECT_LT(frame["timeLeft"].get<float>(), frames[f - 2]["timeLeft"].get<float>())
            << "the countdown still runs in frame " << f;
    }
    // Since reload is 1-based, this index gives the frame after the reload, when the new scene is
    // in place.
    const json& after = frames[reload];
    EXPECT_EQ(after["levelIndex"], 1);
    EXPECT_EQ(BoardColour(after), "pink");
    EXPECT_EQ(after["panels"]["win"], false);
}

// The button brings up the panel without ending the game: gameOver stays false, the level index
// stays at 1 and no scene is loaded.
TEST_F(DevPanelFixture, TriggerLoseShowsTheLosePanelOnTheSameLevel) {
    SetStoredLevel(1);
    const auto frames = Play({Click(2, "DeveloperButton"), Click(3, "TriggerLoseButton")}, 8);
    EXPECT_EQ(DevLines(frames), Lines{"[DevSettings] Trigger Lose"});
    EXPECT_EQ(frames[2]["panels"]["lose"], true);
    EXPECT_EQ(frames.back()["gameOver"], false) << "the board itself has not lost";
    EXPECT_EQ(frames.back()["levelIndex"], 1);
    EXPECT_EQ(ReloadFrameAfter(frames, 1), -1);
}

TEST_F(DevPanelFixture, VisualThemeButtonsOnlyLog) {
    // The session is stepped by hand because the label's text is read from its live world at the
    // end, while Play returns only the trace.
    auto session = StartSession();
    session->Step({});
    session->Step({Click(2, "DeveloperButton")});
    std::vector<json> frames;
    frames.push_back(session->Step({Click(3, "PreviousVisualButton")}));
    frames.push_back(session->Step({Click(4, "NextVisualButton")}));
    frames.push_back(session->Step({}));
    EXPECT_EQ(DevLines(frames),
              (Lines{"[DevSettings] Previous Visual - no VisualThemeManager found.",
                     "[DevSettings] Next Visual - no VisualThemeManager found."}));
    // Each frame is checked, the one after the last click included, so an effect that comes a
    // frame late is caught too.
    for (const json& frame : frames) {
        EXPECT_FALSE(frame.contains("scene"));
        EXPECT_EQ(frame["levelIndex"], 0);
        EXPECT_EQ(frame["panels"]["win"], false);
        EXPECT_EQ(frame["panels"]["lose"], false);
        EXPECT_EQ(frame["devPanel"], true);
    }
    const Engine::GameObject* label = session->world().Find("VisualsIndexText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<Engine::Text>()->text, "Default theme");
}

TEST_F(DevPanelFixture, WithoutThePanelComponentTriggerWinStillAdvancesAndLoseOnlyLogs) {
    json scene = ShippedScene("Game");
    // The removed copy is not needed, but the assertion is: if the object had another name, the
    // scene would be unchanged and the test would no longer cover a missing panel component.
    ASSERT_FALSE(TakeObject(scene, "LoseWinPanelManager").is_null());
    WriteScene("Game", scene);
    const auto frames = Play(
        {Click(2, "DeveloperButton"), Click(3, "TriggerWinButton"), Click(4, "TriggerLoseButton")},
        6);
    EXPECT_EQ(DevLines(frames), (Lines{"[DevSettings] Trigger Win", "[DevSettings] Trigger Lose"}));
    // Progress moves from level 0 to 1 even though there is no panel to show the win, and nothing
    // is left to load the next scene.
    EXPECT_EQ(frames.back()["levelIndex"], 1);
    EXPECT_EQ(ReloadFrameAfter(frames, 1), -1);
    EXPECT_EQ(frames.back()["gameOver"], false);
}

// The expected values are json and not bool so that a case can also ask for null, which the trace
// reports when the scene has no panel.
struct PanelLookupCase {
    const char* name;
    const char* newParent;  // where the panel moves; empty: removed from the scene
    json shownBefore;       // devPanel before and after a click on the developer button
    json shownAfter;
};

void PrintTo(const PanelLookupCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelLookup : public DevPanelFixture,
                    public ::testing::WithParamInterface<PanelLookupCase> {};

// Without an authored reference the button takes only a direct child of its own object.
TEST_P(PanelLookup, TheButtonFallsBackToItsDirectChildOnly) {
    const PanelLookupCase& c = GetParam();
    json scene = ShippedScene("Game");
    json* button = FindObject(scene, "DeveloperButton");
    ASSERT_NE(button, nullptr);
    // Erasing a key that a component does not have does nothing, so the reference can be removed
    // without first finding the component that holds it.
    for (json& component : (*button)["components"])
        component.erase("developerSettingsPanel");
    json panel = TakeObject(scene, "DeveloperSettingsPanel");
    // Authored shown, so that only a panel the button found is hidden at start.
    panel["active"] = true;
    RemoveComponent(*FindObject(scene, "DeveloperCanvas"), "DeveloperSettingsController");
    // Tests the first character: an empty name skips the insertion, and the panel stays out of the
    // scene.
    if (*c.newParent) {
        // Looked up only after the panel was taken out, because that removal can move objects and
        // leave earlier pointers such as button stale.
        json* parent = FindPath(scene, c.newParent);
        ASSERT_NE(parent, nullptr);
        (*parent)["children"].push_back(panel);
    }
    WriteScene("Game", scene);

    const auto frames = Play({Click(2, "DeveloperButton")}, 2);
    EXPECT_EQ(frames[0]["devPanel"], c.shownBefore);
    EXPECT_EQ(frames[1]["devPanel"], c.shownAfter);
    // The lookup is silent: finding no panel, or one that is too deep, must not write a log line.
    for (const json& frame : frames)
        EXPECT_EQ(frame["log"], json::array()) << frame["log"];
}

// As a direct child the panel is found, so it is hidden in frame 1 and shown by the click in frame
// 2. Below the label it is not found, so it keeps its authored shown state in both frames.
INSTANTIATE_TEST_SUITE_P(
    DevPanel, PanelLookup,
    ::testing::Values(PanelLookupCase{"DirectChild", "DeveloperButton", false, true},
                      PanelLookupCase{"GrandchildIsNotTaken", "DeveloperButton/Label", true, true},
                      PanelLookupCase{"NoPanelAnywhere", "", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevPanelFixture, ADeveloperButtonWithoutAButtonIsReportedAndStillHidesThePanel) {
    json scene = ShippedScene("Game");
    // Only the Button component goes; the object and its DeveloperModeButton stay, so the missing
    // dependency is noticed at start.
    RemoveComponent(*FindObject(scene, "DeveloperButton"), "Button");
    (*FindObject(scene, "DeveloperSettingsPanel"))["active"] = true;
    WriteScene("Game", scene);
    TestSupport::LogCapture log;  // the whole run, set-up frames included
    const auto frames = Play({}, 2);
    // The panel was authored shown, so a hidden panel in the first frame proves that the start-up
    // code still ran after the report.
    EXPECT_EQ(frames[0]["devPanel"], false);
    // Exactly one line over the whole run: the problem is reported once and not again in every
    // frame.
    EXPECT_EQ(log.Count("Scene 'Game': DeveloperModeButton on 'DeveloperButton' needs a Button on "
                        "the same object"),
              1u);
}

// The centre of the object's first graphic, as a script's screen point (from the top-left).
std::optional<Engine::Vec2> ScriptPointOf(Engine::World& world, const std::string& name) {
    // Measures the layout of the world as it is now, so the point holds only while the object
    // stays where it is. An unknown name or an object without a graphic matches no element and
    // gives nullopt.
    Engine::UiLayout layout;
    layout.Build(world);
    const Engine::GameObject* object = world.Find(name);
    for (size_t c = 0; c < layout.count(); ++c) {
        const Engine::CanvasLayout& canvas = layout.canvases()[c];
        for (const Engine::UiElement& element : canvas.elements) {
            if (&element.graphic->gameObject() != object) continue;
            const Engine::Vec2 centre = canvas.ToScreen(element.rect.center());
            // Layout coordinates count y from the bottom and script points from the top, hence the
            // flip: on a screen 960 high, a centre at y = 900 becomes 60.
            return Engine::Vec2(centre.x, static_cast<float>(world.screen.height) - centre.y);
        }
    }
    return std::nullopt;
}

// Aims at a position instead of a named object, so the press goes through the same hit testing as
// a real pointer and can also land where there is no button.
ScriptEvent ScreenPointer(int frame, ScriptEvent::Pointer kind, Engine::Vec2 point) {
    ScriptEvent event;
    event.frame = frame;
    event.pointer = kind;
    event.screen = point;
    return event;
}

// A tap on the developer button, pressed in one frame and released in the next.
std::vector<json> Tap(HeadlessSession& session, Engine::Vec2 point, int frame) {
    // The elements of a braced list are evaluated from left to right, so the press is stepped
    // before the release. The last frame returned is that of the release, where the click takes
    // effect.
    return {session.Step({ScreenPointer(frame, ScriptEvent::Pointer::Down, point)}),
            session.Step({ScreenPointer(frame + 1, ScriptEvent::Pointer::Up, point)})};
}

TEST_F(DevPanelFixture, TheOpenPanelTakesTheBoardsPointerAndTheButtonStillClosesIt) {
    auto session = StartSession();
    session->Step({});
    // Measured once with the panel closed and used for both taps, so the second tap also shows
    // that the open panel does not cover the button.
    const auto dev = ScriptPointOf(session->world(), "DeveloperButton");
    ASSERT_TRUE(dev);
    EXPECT_EQ(Tap(*session, *dev, 2).back()["devPanel"], true);

    // The snake lies on this cell, so only the panel can keep the press from starting a drag. The
    // same press is repeated in frame 8 with the panel closed and then takes the orange snake,
    // which shows that the cell was well chosen.
    const json blocked = session->Step({Down(4, 1, 1)});
    EXPECT_EQ(blocked["drag"]["snake"], nullptr) << "the press landed on the panel";
    // Released away from the button it went down on, so nothing is clicked.
    const json released =
        session->Step({ScreenPointer(5, ScriptEvent::Pointer::Up, Engine::Vec2(4.0f, 956.0f))});
    // The panel's buttons log when clicked, so an empty log shows that the press and release
    // triggered none of them.
    EXPECT_EQ(released["log"], json::array());

    EXPECT_EQ(Tap(*session, *dev, 6).back()["devPanel"], false);
    const json taken = session->Step({Down(8, 1, 1)});
    EXPECT_EQ(taken["drag"]["snake"], "orange");
}

}  // namespace
}  // namespace TangleHop::Testing
