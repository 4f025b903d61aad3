// The shell around the board: settings that persist and apply at once, the pause that stops
// the board and the clock until the player resumes, the home screen's level grid, and the
// ending after the last level.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "GameplayFixture.h"
#include "engine/core/World.h"
#include "engine/platform/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiLayout.h"
#include "game/GameSettings.h"
#include "game/HomeScreen.h"
#include "game/TangleColors.h"
#include "game/UiLookup.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "tests/ui/LayoutSupport.h"

namespace TangleHop::Testing {
namespace {

ScriptEvent Now(ScriptEvent event) {
    event.frame = 1;  // Step() takes the events of the frame it runs
    return event;
}
ScriptEvent ClickNow(const std::string& name) {
    return Now(Click(1, name));
}
ScriptEvent EscapeNow() {
    return Now(KeyPress(1, Engine::Key::Escape));
}
// The focus case passes a value for `focus`, and the background case passes `nullopt` and carries
// its change in `state`.
ScriptEvent AppEvent(int frame, std::optional<bool> focus, Engine::AppLifecycle state) {
    ScriptEvent event;
    event.frame = frame;
    event.kind = ScriptEvent::Kind::App;
    event.focus = focus;
    event.app = state;
    return event;
}

// A column snake of three cells with its head at (1, 5) and its hole far off at (4, 0), so a
// held head keeps climbing for a few frames.
json ClimbingLevel() {
    return LevelJson(6, 8, 90, {{"orange", {{1, 5}, {1, 6}, {1, 7}}}}, {{"orange", 4, 0}});
}
// A two-cell snake next to its hole: one step wins.
json QuickLevel() {
    return LevelJson(6, 8, 90, {{"orange", {{1, 1}, {1, 2}}}}, {{"orange", 2, 1}});
}

class ShellTest : public GameplayFixture {
protected:
    // The levels are identical copies, so tests tell them apart by index and label, not by their
    // boards.
    void WriteQuickLevels(int count) { WriteLevels(std::vector<json>(count, QuickLevel())); }
    // Replaces the whole prefs file, so keys from an earlier call are gone. The tests call it
    // before starting a session. The folder is created first because `ofstream` does not do that,
    // and the temporary stream is closed at the end of its statement.
    void StorePrefs(const json& prefs) {
        std::filesystem::create_directories(prefsFile_.parent_path());
        std::ofstream(prefsFile_) << prefs.dump();
    }
    // Gives null for a hidden object as well as a missing one. Several tests use that to check
    // that a button is not on screen.
    Engine::GameObject* Object(HeadlessSession& session, const std::string& name) {
        return session.world().Find(name);
    }
    // Returns a readable placeholder when the button or its text component is missing, so that a
    // failed comparison says why. The button must have a child named "Label".
    std::string LabelOf(HeadlessSession& session, const std::string& button) {
        Engine::GameObject* object = Object(session, button);
        if (!object) return "<no " + button + ">";
        const auto* text =
            object->transform.Find("Label")->gameObject().GetComponent<Engine::Text>();
        return text ? text->text : "<no label>";
    }
};

// Both settings are switched away from their defaults at home, then read in the game's panel and
// again in a second session.
TEST_F(ShellTest, SettingsPersistAcrossASceneChangeAndARestart) {
    WriteQuickLevels(3);
    auto session = StartSession(1.0f / 60.0f, "Home");
    // The scene needs one frame to start before its buttons can be clicked.
    session->Step({});
    EXPECT_EQ(session->Step({ClickNow("SettingsButton")})["settings"]["shown"], true);
    session->Step({ClickNow("SoundToggle")});
    const json switched = session->Step({ClickNow("SymbolsToggle")});
    EXPECT_EQ(switched["settings"]["soundOn"], false);
    EXPECT_EQ(switched["settings"]["colorSymbols"], true);
    EXPECT_EQ(LabelOf(*session, "SoundToggle"), "Sound: Off");
    EXPECT_EQ(LabelOf(*session, "SymbolsToggle"), "Colour symbols: On");
    EXPECT_EQ(session->Step({ClickNow("SettingsCloseButton")})["settings"]["shown"], false);

    EXPECT_EQ(session->Step({ClickNow("PlayButton")})["scene"], "Game");
    session->Step({});
    session->Step({ClickNow("PauseButton")});
    const json inGame = session->Step({ClickNow("SettingsButton")});
    EXPECT_EQ(inGame["settings"]["shown"], true);
    EXPECT_EQ(LabelOf(*session, "SoundToggle"), "Sound: Off") << "the game's panel reads them too";
    EXPECT_EQ(LabelOf(*session, "SymbolsToggle"), "Colour symbols: On");

    // The old session is destroyed before the reset and before the next one is created, so two
    // sessions never exist at once. The prefs file stays on disk between them.
    session.reset();
    Quillmoor::Testing::ResetModule();  // as a new process starts it
    auto restarted = StartSession();
    const json first = restarted->Step({});
    EXPECT_EQ(first["settings"]["soundOn"], false);
    EXPECT_EQ(first["settings"]["colorSymbols"], true);
}

TEST_F(ShellTest, SoundOffRecordsTheSoundCallsButPlaysNoneAndSwitchesAtOnce) {
    WriteLevels({ClimbingLevel()});
    struct Case {
        const char* why;
        bool storedOn;
        int switchAtFrame;  // 0: never
        // Read only when `switchAtFrame` is not 0.
        bool onAfterSwitch;
    };
    const Case cases[] = {
        {"sound on", true, 0, true},
        {"sound off", false, 0, false},
        {"switched off in play", true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The setting is stored as the integer 1 or 0, not as a JSON boolean.
        StorePrefs({{"Settings_SoundOn", c.storedOn ? 1 : 0}});
        Quillmoor::Testing::ResetModule();
        auto session = StartSession();
        // `calls` counts what the trace line lists and `played` what reached the audio layer. With
        // the sound off the first goes on growing and the second stands still.
        int calls = 0, played = 0, playedAfterSwitch = 0;
        for (int frame = 1; frame <= 8; ++frame) {
            // Set before the step of that frame, so frame 4 itself must already be silent.
            if (frame == c.switchAtFrame) Brisklane::GameSettings::SetSoundOn(c.onAfterSwitch);
            std::vector<ScriptEvent> events;
            if (frame == 2) events.push_back(Now(Down(1, 1, 5)));
            // The target (1,1) is four cells above the head at (1,5), so one move event keeps the
            // head climbing over several frames.
            if (frame == 3) events.push_back(Now(Move(1, 1, 1)));
            const json line = session->Step(events);
            // Read straight after the step, because the list covers the current frame only.
            const int heard = static_cast<int>(Engine::Audio::playedThisFrame().size());
            calls += static_cast<int>(line["sounds"].size());
            played += heard;
            if (c.switchAtFrame && frame >= c.switchAtFrame) playedAfterSwitch += heard;
        }
        EXPECT_GE(calls, 4) << "each step of the head is a sound call in the trace";
        // This holds for the case switched off in play too: the first step in frame 3 is heard
        // before the switch in frame 4.
        EXPECT_EQ(played > 0, c.storedOn);
        if (c.storedOn && !c.switchAtFrame) {
            // Calls and played sounds match just when the sound stays on throughout, so the other
            // two cases are left out.
            EXPECT_EQ(played, calls);
        }
        if (c.switchAtFrame) {
            EXPECT_EQ(playedAfterSwitch, 0);
        }
    }
}

// Board state that a pause must keep exactly: the clock, the bodies and the held drag.
json BoardState(const json& line) {
    json snakes = json::array();
    for (const json& s : line["snakes"])
        snakes.push_back(s["segments"]);
    // The `paused` flag is left out because it is what differs between the two runs being
    // compared.
    return {{"timeLeft", line["timeLeft"]}, {"snakes", snakes}, {"drag", line["drag"]}};
}

TEST_F(ShellTest, PauseStopsTheClockAndTheBoardAndResumesExactlyWhereItWas) {
    WriteLevels({ClimbingLevel()});
    const std::vector<ScriptEvent> drag{Down(2, 1, 5), Move(3, 1, 1)};
    // The run without a pause is the reference. Its 14 frames cover the range compared below.
    const auto plain = Play(drag, 14);
    // Keeps module state of the first run from reaching the second, so that the pause is the
    // difference between them.
    Quillmoor::Testing::ResetModule();
    std::vector<ScriptEvent> paused = drag;
    paused.push_back(KeyPress(4, Engine::Key::Escape));
    paused.push_back(Click(10, "ResumeButton"));
    const auto withPause = Play(paused, 20);

    // Frames 4 to 9 are paused and are compared with `withPause[2]`, frame 3, the last one that
    // ran. The Escape of frame 4 must therefore act before the board does in that frame.
    for (int frame = 4; frame <= 9; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(withPause[frame - 1]["paused"], true);
        EXPECT_EQ(BoardState(withPause[frame - 1]), BoardState(withPause[2]))
            << "nothing moves from the frame the pause comes in";
    }
    EXPECT_EQ(withPause[9]["paused"], false);
    // Six frames were spent paused, so frame 10 of this run matches frame 4 of the plain one, and
    // frame 19 matches frame 13. Resuming takes effect in the frame of the click.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BoardState(withPause[9 + i]), BoardState(plain[3 + i]))
            << "after the resume the board runs on as if never paused";
    }
    // Without movement in this stretch the comparisons above would pass on a board that stands
    // still anyway.
    EXPECT_NE(Segments(plain[3], 0), Segments(plain[6], 0)) << "the head does climb meanwhile";
}

// Leaves a paused game in two ways, by restarting and by going home. Both must undo the pause, or
// the next scene would start frozen and silent.
TEST_F(ShellTest, PausingPausesTheSoundAndLeavingThePausedSceneRestoresTheClock) {
    WriteLevels({ClimbingLevel(), ClimbingLevel()});
    auto session = StartSession();
    session->Step({});
    session->Step({ClickNow("PauseButton")});
    EXPECT_TRUE(Engine::Audio::IsPaused());
    const json retried = session->Step({ClickNow("RestartButton")});
    EXPECT_EQ(retried["scene"], "Game");
    EXPECT_FALSE(Engine::Audio::IsPaused());
    // Two frames are needed to see the clock move: the first gives the starting value and the
    // second has to be lower.
    const json a = session->Step({});
    const json b = session->Step({});
    EXPECT_EQ(b["paused"], false);
    EXPECT_LT(b["timeLeft"].get<double>(), a["timeLeft"].get<double>()) << "the clock runs again";

    session->Step({ClickNow("PauseButton")});
    const json home = session->Step({ClickNow("PauseHomeButton")});
    EXPECT_EQ(home["scene"], "Home");
    // The time scale belongs to the world, which outlives the scene change, so leaving has to
    // restore it.
    EXPECT_EQ(session->world().time.timeScale, 1.0f);
    EXPECT_FALSE(Engine::Audio::IsPaused());
}

TEST_F(ShellTest, FocusLossAndTheBackgroundPauseAndOnlyThePlayerResumes) {
    WriteLevels({ClimbingLevel()});
    struct Case {
        const char* why;
        ScriptEvent away, back;
    };
    // Both cases go away in frame 2 and return in frame 4. The first does it by focus alone, the
    // second by the lifecycle state alone.
    const Case cases[] = {
        {"focus", AppEvent(2, false, {}), AppEvent(4, true, {})},
        {"background", AppEvent(2, std::nullopt, Engine::AppLifecycle::Background),
         AppEvent(4, std::nullopt, Engine::AppLifecycle::Foreground)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Quillmoor::Testing::ResetModule();
        const auto frames = Play({c.away, c.back, KeyPress(8, Engine::Key::Escape)}, 10);
        // Frames 4 to 7 come after the return and must still be paused, which shows that coming
        // back does not resume by itself.
        for (int frame = 2; frame <= 7; ++frame) {
            EXPECT_EQ(frames[frame - 1]["paused"], true) << frame;
            // Exact equality is right here, since a paused clock subtracts nothing.
            EXPECT_EQ(frames[frame - 1]["timeLeft"], frames[0]["timeLeft"]) << frame;
        }
        EXPECT_EQ(frames[7]["paused"], false) << "Escape resumes";
        // Compares frame 10 with frame 1 to show that the clock really runs again after the Escape
        // in frame 8.
        EXPECT_LT(frames[9]["timeLeft"].get<double>(), frames[0]["timeLeft"].get<double>());
    }
}

// Escape is pressed three times with a different result each time: it pauses, then closes the
// settings, then resumes.
TEST_F(ShellTest, BackClosesTheSettingsOverThePausePanelBeforeItResumes) {
    WriteLevels({ClimbingLevel()});
    auto session = StartSession();
    session->Step({});
    EXPECT_EQ(session->Step({EscapeNow()})["paused"], true);
    EXPECT_EQ(session->Step({ClickNow("SettingsButton")})["settings"]["shown"], true);
    const json closed = session->Step({EscapeNow()});
    EXPECT_EQ(closed["settings"]["shown"], false);
    // Closing the settings must uncover the pause panel, not start the board behind it.
    EXPECT_EQ(closed["paused"], true);
    EXPECT_EQ(session->Step({EscapeNow()})["paused"], false);
}

constexpr int GRID_LEVELS = 45;  // three pages, the last one part full

struct GridCase {
    const char* name;
    // Zero-based stored index, which may lie outside the catalogue.
    int current;
    int storedReached;  // -1: nothing stored
    int currentButton;  // 1-based, 0: none marked
    int lastPlayable;   // 1-based
    // Zero-based, with 20 buttons to a page.
    int page;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelGrid : public ShellTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(LevelGrid, LocksFollowTheStoredIndexAndTheCurrentPageIsShown) {
    const GridCase& c = GetParam();
    WriteQuickLevels(GRID_LEVELS);
    json prefs = {{"TangleHop_CurrentLevel", c.current}};
    // The key is written only for values from 0 up, so -1 tests prefs in which it is absent and
    // not one holding a negative number.
    if (c.storedReached >= 0) prefs[Brisklane::HomeScreen::REACHED_KEY] = c.storedReached;
    StorePrefs(prefs);
    auto session = StartSession(1.0f / 60.0f, "Home");
    const json line = session->Step({});
    EXPECT_EQ(line["home"]["page"], c.page);
    EXPECT_EQ(line["home"]["pageCount"], 3);
    // The trace counts from 0 and the case from 1: button 31 as the last playable one is `reached`
    // 30.
    EXPECT_EQ(line["home"]["reached"], c.lastPlayable - 1);

    const Engine::Color marked = Brisklane::TangleColors::GetColor("yellow");
    for (int n = 1; n <= GRID_LEVELS; ++n) {
        SCOPED_TRACE(n);
        Engine::GameObject* object = nullptr;
        // Searches down from the root objects, because the lookup by name in the world does not
        // find the buttons of hidden pages.
        for (Engine::GameObject* root : session->world().RootObjects()) {
            if (!object)
                object = Brisklane::FindDescendant(*root, "LevelButton_" + std::to_string(n));
        }
        ASSERT_NE(object, nullptr) << "buttons of other pages exist too, hidden";
        EXPECT_EQ(object->GetComponent<Engine::Button>()->interactable, n <= c.lastPlayable);
        // Compares two truths, so it fails on an unmarked current button and on a wrongly marked
        // other one. With `currentButton` 0 no button may have the colour.
        EXPECT_EQ(object->GetComponent<Engine::Image>()->color == marked, n == c.currentButton);
        // Buttons 1 to 20 give page 0, 21 to 40 page 1 and 41 to 45 page 2; for 45 that is 44 / 20
        // = 2.
        EXPECT_EQ(object->activeInHierarchy(), (n - 1) / 20 == c.page);
    }
}

// The larger of the two stored indices decides the locks: 1 with 30 opens 31 levels, and 44 with
// 10 opens 45. Index 99 opens the whole catalogue and shows the last page, and -3 opens the first
// level alone; neither marks a button.
INSTANTIATE_TEST_SUITE_P(Cases, LevelGrid,
                         ::testing::Values(GridCase{"FreshStart", 0, -1, 1, 1, 0},
                                           GridCase{"OnLevelFive", 4, -1, 5, 5, 0},
                                           GridCase{"BackOnAnEarlyLevel", 1, 30, 2, 31, 0},
                                           GridCase{"CurrentOnTheLastPage", 44, 10, 45, 45, 2},
                                           GridCase{"IndexPastTheCatalogue", 99, -1, 0, 45, 2},
                                           GridCase{"NegativeIndex", -3, -1, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, PagesTurnAndPickingALevelStoresItAndStartsItsBoard) {
    WriteQuickLevels(GRID_LEVELS);
    // Index 44 as the furthest level unlocks the grid to its end, so level 21 can be picked
    // although the current index is 0.
    StorePrefs({{"TangleHop_CurrentLevel", 0}, {Brisklane::HomeScreen::REACHED_KEY, 44}});
    auto session = StartSession(1.0f / 60.0f, "Home");
    session->Step({});
    EXPECT_FALSE(Object(*session, "LevelButton_21")) << "on the second page";
    // Turning back on the first page stays there and does not wrap round to the last.
    EXPECT_EQ(session->Step({ClickNow("PagePrevButton")})["home"]["page"], 0);
    EXPECT_EQ(session->Step({ClickNow("PageNextButton")})["home"]["page"], 1);
    const json picked = session->Step({ClickNow("LevelButton_21")});
    EXPECT_EQ(picked["scene"], "Game");
    // Picking stores the new index in the same frame as the scene change, before the board's first
    // frame.
    EXPECT_EQ(picked["levelIndex"], 20);
    EXPECT_EQ(session->Step({})["levelLabel"], "Level 21");
}

TEST_F(ShellTest, ALockedLevelCannotBePickedAndPlayContinuesAtTheStoredLevel) {
    WriteQuickLevels(5);
    // Index 1 and no stored furthest level leave buttons 1 and 2 open, so button 4 is locked.
    StorePrefs({{"TangleHop_CurrentLevel", 1}});
    auto session = StartSession(1.0f / 60.0f, "Home");
    session->Step({});
    const json locked = session->Step({ClickNow("LevelButton_4")});
    // The key is present just in frames that load a scene, so its absence shows that the click did
    // nothing.
    EXPECT_FALSE(locked.contains("scene"));
    EXPECT_EQ(locked["levelIndex"], 1);
    EXPECT_EQ(LabelOf(*session, "PlayButton"), "Play");
    const json play = session->Step({ClickNow("PlayButton")});
    EXPECT_EQ(play["scene"], "Game");
    EXPECT_EQ(session->Step({})["levelLabel"], "Level 2");
}

TEST_F(ShellTest, TheEndingLeadsHomeAndTheStoredLevelStaysOnTheLast) {
    WriteQuickLevels(2);
    // Index 1 is the last of two levels, so the win leads to the ending.
    SetStoredLevel(1);
    auto session = StartSession(0.05f);
    session->Step({Now(Down(1, 1, 1))});
    json line;
    // `line` starts as null, and indexing it turns it into an object whose `ending` is null, so
    // the loop always runs at least once. The first pass sends the move and later ones just wait,
    // for up to 1 s.
    for (int i = 0; i < 20 && line["ending"] != true; ++i)
        line = session->Step(i == 0 ? std::vector<ScriptEvent>{Now(Move(1, 2, 1))}
                                    : std::vector<ScriptEvent>{});
    ASSERT_EQ(line["ending"], true);
    const auto* message = Object(*session, "Message")->GetComponent<Engine::Text>();
    EXPECT_EQ(message->text, "All levels cleared");
    // The lookup gives null for a hidden button, which is what the ending needs here.
    EXPECT_FALSE(Object(*session, "NextButton")) << "no next level is promised";
    const json home = session->Step({ClickNow("EndingHomeButton")});
    EXPECT_EQ(home["scene"], "Home");
    // The index must not run past the catalogue after the last win, and the home screen then reads
    // the same value as its current level.
    EXPECT_EQ(home["levelIndex"], 1);
    EXPECT_EQ(session->Step({})["home"]["current"], 1);
}

class HomeLayout : public ShellTest, public ::testing::WithParamInterface<LayoutSupport::Aspect> {};

TEST_P(HomeLayout, EveryPieceIsOnScreenAndClearOfTheOthers) {
    const LayoutSupport::Aspect& aspect = GetParam();
    WriteQuickLevels(GRID_LEVELS);
    // Sets up the session by hand because `StartSession` has no parameter for the screen size.
    SessionConfig config;
    config.dataDir = dataDir_.string();
    config.prefsFile = prefsFile_.string();
    config.firstScene = "Home";
    config.screenWidth = aspect.width;
    config.screenHeight = aspect.height;
    HeadlessSession session;
    std::ostringstream errors;
    // `errors` collects the reasons for a failed start and is printed with the assertion.
    ASSERT_TRUE(session.Start(config, errors)) << errors.str();
    // The home screen needs a frame to start before the layout is built from its world.
    session.Step({});
    Engine::UiLayout layout;
    layout.Build(session.world());
    std::vector<std::pair<std::string, Engine::UiRect>> pieces;
    std::vector<std::string> names = {"TagLine",     "PlayButton",     "PagePrevButton",
                                      "PageLabel",   "PageNextButton", "SettingsButton",
                                      "TitleButton", "TitleLetter_T",  "TitleLetter_p"};
    // Covers the buttons of the first page, the one shown when no level is stored.
    for (int n = 1; n <= Brisklane::HomeScreen::LEVELS_PER_PAGE; ++n)
        names.push_back("LevelButton_" + std::to_string(n));
    for (const std::string& name : names) {
        const auto rect = LayoutSupport::ScreenRect(layout, session.world().Find(name));
        // Stops at a piece without a rectangle, since `rect` is dereferenced in the lines below.
        ASSERT_TRUE(rect) << name;
        EXPECT_GE(rect->min.x, 0.0f) << name;
        EXPECT_GE(rect->min.y, 0.0f) << name;
        EXPECT_LE(rect->max.x, static_cast<float>(aspect.width)) << name;
        EXPECT_LE(rect->max.y, static_cast<float>(aspect.height)) << name;
        // Compares with the pieces placed before it, so each pair is checked once. The piece is
        // added afterwards and so is never compared with itself.
        for (const auto& [other, otherRect] : pieces)
            EXPECT_FALSE(LayoutSupport::Overlap(*rect, otherRect)) << name << " and " << other;
        pieces.emplace_back(name, *rect);
    }
}

// Mixes wide and tall screens. 360x800 and 1080x2400 have the same ratio of 0.45, so those two
// differ only in resolution.
INSTANTIATE_TEST_SUITE_P(Shapes, HomeLayout,
                         ::testing::Values(LayoutSupport::Aspect{"Window810x600", 810, 600},
                                           LayoutSupport::Aspect{"Window1024x768", 1024, 768},
                                           LayoutSupport::Aspect{"Narrow360x800", 360, 800},
                                           LayoutSupport::Aspect{"Phone540x960", 540, 960},
                                           LayoutSupport::Aspect{"Phone1080x2400", 1080, 2400},
                                           LayoutSupport::Aspect{"Tablet1536x2048", 1536, 2048}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace TangleHop::Testing
