// The title card as shipped: its view buttons drive the camera switcher, Play and the game's
// Home button lead back and forth, the snake is drawn on the turning stand, the picture and the
// buttons fit every portrait screen, and --scene opens it (or names a scene that is missing).
// The home screen's "TitleButton" leads to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "apps/tanglehop/AppOptions.h"
#include "apps/tanglehop/GameSetup.h"
#include "apps/tanglehop/HeadlessRunner.h"
#include "apps/tanglehop/HeadlessSession.h"
#include "apps/tanglehop/WindowedRunner.h"
#include "engine/core/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/UiLayout.h"
#include "game/CameraSwitcher.h"
#include "game/TangleHopGame.h"
#include "game/TangleSnake.h"
#include "game/TitleCardSnake.h"
#include "tests/core/TestSupport.h"
#include "tests/ui/LayoutSupport.h"

namespace {

using Brisklane::CameraSwitcher;
using Brisklane::TitleCardSnake;
using Engine::Vec2;
using Engine::Vec3;
using nlohmann::json;
using TangleHop::ScriptEvent;

// The tests read the assets in the source tree, located through a path set at build time, so an
// edit to a shipped scene can change their results.
const std::string ASSETS = std::string(TANGLEHOP_SOURCE_DIR) + "/assets";

// The frame number keeps its default, because these tests hand the event straight to Step for the
// frame about to run instead of placing it in a script.
ScriptEvent Click(const std::string& name) {
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::Click;
    event.click = name;
    return event;
}

// A test may call StoreMount first, then Start, then Step once per frame. The trace line that each
// step returns, the world and the preferences file on disk are three separate views of the result,
// and the tests compare them.
class TitleSceneTest : public ::testing::Test {
protected:
    std::filesystem::path PrefsFile() const { return dir / "prefs.json"; }
    // Call this before Start, which is where the session is given the file; that is how a test
    // imitates a mount left by an earlier run.
    void StoreMount(int index) {
        dir.Write("prefs.json", json{{CameraSwitcher::PREFS_KEY, index}}.dump());
    }
    // Reads the file itself, not the session's state, so it shows only what has really been
    // written. A missing file and a file without the key both give nullopt; text that is not JSON
    // makes parse throw and fails the test.
    std::optional<int> SavedMount() const {
        if (!std::filesystem::exists(PrefsFile())) return std::nullopt;
        const json saved = json::parse(TestSupport::ReadFile(PrefsFile()));
        if (!saved.contains(CameraSwitcher::PREFS_KEY)) return std::nullopt;
        return saved[CameraSwitcher::PREFS_KEY].get<int>();
    }
    // Starts the shipped game on `scene` and runs its first frame.
    json Start(const std::string& scene) {
        TangleHop::SessionConfig config;
        config.dataDir = ASSETS;
        config.prefsFile = PrefsFile().string();
        config.firstScene = scene;
        std::ostringstream errors;
        // ASSERT macros need a function returning void, and this one returns the trace line. The
        // outcome is kept in a member so that a test can stop on it.
        started = session.Start(config, errors);
        EXPECT_TRUE(started) << errors.str();
        return session.Step({});
    }
    Engine::World& world() { return session.world(); }
    // Looks the main camera up on every call, so the answer follows scene changes and mount
    // switches. There must be a main camera, and callers dereference the result, so it must have a
    // parent too.
    const Engine::GameObject* CameraParent() {
        return Engine::Camera::main()->gameObject().parent();
    }

    // Members are destroyed in reverse order: the session goes first, while the log capture and
    // the folder holding its preferences still exist.
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    TangleHop::HeadlessSession session;
    bool started = false;
};

TEST_F(TitleSceneTest, LoadsWithoutAProblemAndTracesTheMountShown) {
    const json first = Start("Title");
    ASSERT_TRUE(started);
    EXPECT_EQ(first.at("scene"), "Title");
    EXPECT_TRUE(first.at("log").empty()) << first.at("log").dump();
    // Compares the whole object, so an additional key under "title" would fail as well. The outer
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(first.at("title"), (json{{"cameraMount", 0}}));
    EXPECT_EQ(CameraParent()->name, "FrontMount") << "the camera is authored on the first mount";
    EXPECT_EQ(SavedMount(), std::nullopt) << "nothing stored before the first switch";
    ASSERT_NE(world().Find("TitleLabel"), nullptr);
    for (const char* name : {"PreviousViewButton", "NextViewButton", "PlayButton"})
        EXPECT_NE(world().Find(name), nullptr) << name;
}

struct ViewCase {
    const char* name;
    // Without a value no preferences file is written, and the card starts on its authored mount.
    std::optional<int> stored;
    // Needs at least one entry: the test examines the line of the last click, and with no click
    // that line would be a null json whose at() throws.
    std::vector<const char*> clicks;  // one per frame
    int expectedMount;
    const char* expectedParent;
};

// GoogleTest finds this overload by argument type and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ViewButtonTest : public TitleSceneTest, public ::testing::WithParamInterface<ViewCase> {};

// A restored mount moves the camera in its first frame; the buttons must reach it all the same.
TEST_P(ViewButtonTest, SwitchTheCameraAndSaveTheMount) {
    const ViewCase& c = GetParam();
    if (c.stored) StoreMount(*c.stored);
    Start("Title");
    json line;
    // Each click gets a frame of its own, and only the last frame's line is kept for the checks
    // below.
    for (const char* button : c.clicks)
        line = session.Step({Click(button)});
    EXPECT_TRUE(line.at("log").empty()) << line.at("log").dump();
    EXPECT_EQ(line.at("title").at("cameraMount"), c.expectedMount);
    EXPECT_EQ(CameraParent()->name, c.expectedParent);
    // The session is still running here, so the mount must have been stored by the switch itself
    // and not at shutdown.
    EXPECT_EQ(SavedMount(), c.expectedMount);
}

// The expected mounts follow from a ring of two: one step either way from 0 gives 1, and one step
// either way from 1 gives 0. Next twice therefore goes 0, 1, 0. A further mount in the scene would
// change the expectations for the wrapping cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewButtonTest,
    ::testing::Values(
        ViewCase{"NextShowsTheTopView", std::nullopt, {"NextViewButton"}, 1, "TopMount"},
        ViewCase{"PreviousWrapsToTheTopView", std::nullopt, {"PreviousViewButton"}, 1, "TopMount"},
        ViewCase{"NextTwiceComesBackToTheFront",
                 std::nullopt,
                 {"NextViewButton", "NextViewButton"},
                 0,
                 "FrontMount"},
        ViewCase{"AfterARestoreToTheTopView", 1, {"PreviousViewButton"}, 0, "FrontMount"},
        ViewCase{"AfterARestoreNextWraps", 1, {"NextViewButton"}, 0, "FrontMount"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleSceneTest, PlayLeadsToTheGameHomeToTheHomeScreenAndOnToTheTitle) {
    Start("Title");
    // The steps form a chain, each button belonging to the scene the previous click opened. The
    // line of the clicking frame must already name the new scene.
    const json play = session.Step({Click("PlayButton")});
    EXPECT_EQ(play.at("scene"), "Game");
    EXPECT_FALSE(play.contains("title"));
    EXPECT_GT(session.Step({}).at("cols"), 0) << "a board is on";
    const json home = session.Step({Click("HomeButton")});
    EXPECT_EQ(home.at("scene"), "Home");
    EXPECT_FALSE(home.contains("cols")) << "no board on the home screen";
    EXPECT_TRUE(home.at("log").empty()) << home.at("log").dump();
    session.Step({});
    const json title = session.Step({Click("TitleButton")});
    EXPECT_EQ(title.at("scene"), "Title");
    EXPECT_TRUE(title.at("log").empty()) << title.at("log").dump();
}

// The snake code writes world points; on the title card they must follow the turning stand.
TEST_F(TitleSceneTest, TheSnakeIsDrawnOnTheTurningStand) {
    Start("Title");
    const TitleCardSnake* card = world().FindObjectOfType<TitleCardSnake>();
    ASSERT_NE(card, nullptr);
    const Brisklane::TangleSnake* snake = card->snake();
    ASSERT_NE(snake, nullptr);
    const Engine::Transform& stand = card->transform();
    const Engine::LineStrip* body = snake->lineStrip.Get();
    ASSERT_NE(body, nullptr);
    ASSERT_FALSE(body->useWorldSpace);

    // The grid position is taken as local to the stand, and the stand's transform carries it into
    // the world. This sample, taken after the first frame, is the reference for the turn measured
    // below.
    const Vec3 headAtStart = stand.TransformPoint(snake->GridToWorld(snake->segments.front()));
    for (int i = 0; i < 120; ++i)
        session.Step({});
    const Engine::Transform& bodySpace = body->transform();
    const auto drawn = [&](Vec3 local) { return bodySpace.TransformPoint(local); };
    const Vec3 head = stand.TransformPoint(snake->GridToWorld(snake->segments.front()));
    const Vec3 tail = stand.TransformPoint(snake->GridToWorld(snake->segments.back()));
    // The angle between the two head directions seen from above, around the world's vertical axis.
    // It has no sign and cannot exceed half a turn, and the head must lie off the axis or there is
    // no direction to normalize.
    const float turned = std::acos(glm::dot(glm::normalize(Vec2(head.x, head.z)),
                                            glm::normalize(Vec2(headAtStart.x, headAtStart.z))));
    // The 120 frames make the two seconds, at 60 frames a second; 0.4 radians is about 23 degrees.
    EXPECT_GT(turned, 0.4f) << "two seconds of spin";
    // The strip's points are local, so they go through the strip's own transform before being
    // compared with the head and tail worked out from the stand. The strip must run from head to
    // tail for front and back to match.
    EXPECT_LT(glm::distance(drawn(body->points.front()), head), 1e-4f);
    EXPECT_LT(glm::distance(drawn(body->points.back()), tail), 1e-4f);
    // The eyes sit at the head, wherever the stand has turned it.
    const Vec3 eye = snake->eyeWhiteL->transform().position();
    // Height is left out, and the limit of 0.4 cells allows for an eye being set off from the
    // head's centre while still keeping it within the head's cell.
    EXPECT_LT(glm::distance(Vec2(eye.x, eye.z), Vec2(head.x, head.z)),
              0.4f * Brisklane::TangleHopGame::CELL_SIZE);
}

TEST(TitleCardSnakeTest, EveryCoilIsABodyASnakeCanHave) {
    for (int size = TitleCardSnake::MIN_COIL_SIZE; size <= TitleCardSnake::MAX_COIL_SIZE; ++size) {
        SCOPED_TRACE(size);
        const auto cells = TitleCardSnake::CoilCells(size);
        // A path with a single corner covers at most 2 * size - 1 cells of the square, 7 for size
        // 4, so 2 * size cells prove at least two bends.
        ASSERT_GE(cells.size(), static_cast<size_t>(2 * size)) << "more than a bent line";
        std::set<std::pair<int, int>> seen;
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_TRUE(cells[i].x >= 0 && cells[i].x < size && cells[i].y >= 0 &&
                        cells[i].y < size);
            // The insert reports false when the cell is already in the set, which would mean the
            // body crosses itself.
            EXPECT_TRUE(seen.insert({cells[i].x, cells[i].y}).second) << "cell used twice";
            if (i > 0) {
                // Successive cells must share a side: (1,1) to (2,1) gives 1, while a diagonal
                // step to (2,2) gives 2 and a repeated cell gives 0.
                EXPECT_EQ(
                    std::abs(cells[i].x - cells[i - 1].x) + std::abs(cells[i].y - cells[i - 1].y),
                    1);
            }
        }
    }
}

using LayoutSupport::Aspect;
using LayoutSupport::Overlap;
using LayoutSupport::ScreenRect;

// Uses a bare world in place of a session, so that the screen size can be set for each case before
// a scene is loaded.
class LayoutTest : public ::testing::TestWithParam<Aspect> {
protected:
    LayoutTest() {
        TangleHop::RegisterAllComponents();
        world.screen = {GetParam().width, GetParam().height};
        TangleHop::ConfigureWorld(world, ASSETS, (dir / "prefs.json").string());
    }
    // Rebuilds the layout on every call, so the rectangle reflects the world as it is now. A name
    // without a graphic records a failure and yields a default rectangle, which lets the test
    // carry on; later failures about the same name may just follow from that.
    Engine::UiRect RectOf(const char* name) {
        layout.Build(world);
        const auto rect = ScreenRect(layout, world.Find(name));
        EXPECT_TRUE(rect) << name << " has no graphic";
        return rect.value_or(Engine::UiRect{});
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Engine::World world;
    Engine::UiLayout layout;
};

TEST_P(LayoutTest, TheHomeButtonStaysInTheTopBarClearOfTheLabels) {
    ASSERT_TRUE(world.LoadSceneNow("Game"));
    const Engine::UiRect home = RectOf("HomeButton");
    const Engine::UiRect bar = RectOf("TopBar");
    // Both rectangles are aligned to the axes, so two opposite corners inside the bar put the
    // whole button inside.
    EXPECT_TRUE(bar.Contains(home.min) && bar.Contains(home.max));
    EXPECT_LE(home.max.x, static_cast<float>(GetParam().width));
    for (const char* label : {"CurrentLevelText", "TimerBack", "Hint"})
        EXPECT_FALSE(Overlap(home, RectOf(label))) << label;
}

TEST_P(LayoutTest, TheTopBarButtonsKeepClearOfEachOtherAndOfTheLabels) {
    ASSERT_TRUE(world.LoadSceneNow("Game"));
    const Engine::UiRect bar = RectOf("TopBar");
    const char* const buttons[] = {"HintButton", "PauseButton", "HomeButton"};
    for (const char* button : buttons) {
        const Engine::UiRect rect = RectOf(button);
        EXPECT_TRUE(bar.Contains(rect.min) && bar.Contains(rect.max)) << button;
        for (const char* label : {"CurrentLevelText", "TimerBack", "Hint"})
            EXPECT_FALSE(Overlap(rect, RectOf(label))) << button << " and " << label;
        for (const char* other : buttons) {
            // Comparing pointers is enough to skip the button itself, since both loops read the
            // same array.
            if (other == button) continue;
            EXPECT_FALSE(Overlap(rect, RectOf(other))) << button << " and " << other;
        }
    }
}

TEST_P(LayoutTest, TheTurningBoardAndTheButtonsFitOnScreenFromEveryMount) {
    ASSERT_TRUE(world.LoadSceneNow("Title"));
    world.Step(1.0f / 60.0f);
    const float width = static_cast<float>(GetParam().width);
    const float height = static_cast<float>(GetParam().height);
    const Engine::UiRect tagLine = RectOf("TagLine");
    const Engine::UiRect previous = RectOf("PreviousViewButton");
    const Engine::UiRect next = RectOf("NextViewButton");
    const Engine::UiRect play = RectOf("PlayButton");
    EXPECT_FALSE(Overlap(previous, next));
    EXPECT_FALSE(Overlap(previous, play));
    EXPECT_FALSE(Overlap(next, play));
    // Checking one outer edge of each button assumes their order: previous on the left, next on
    // the right.
    EXPECT_GE(previous.min.x, 0.0f);
    EXPECT_LE(next.max.x, width);

    const TitleCardSnake* card = world.FindObjectOfType<TitleCardSnake>();
    ASSERT_NE(card, nullptr);
    CameraSwitcher* switcher = world.FindObjectOfType<CameraSwitcher>();
    ASSERT_NE(switcher, nullptr);
    // Every point the board's corners pass through in a turn, at the ground and the body top.
    const float reach =
        static_cast<float>(card->coilSize) * Brisklane::TangleHopGame::CELL_SIZE * std::sqrt(0.5f);
    // The fresh preferences folder leaves the camera on the first mount, and NextGame moves it on
    // at the end of each round. That keeps the index, and the name in the trace, in step with the
    // camera.
    for (size_t mount = 0; mount < switcher->cameraParents.size(); ++mount) {
        SCOPED_TRACE(switcher->cameraParents[mount]->name);
        const Engine::Camera* camera = Engine::Camera::main();
        // 32 steps of pi / 16 make one full circle, a sample every 11.25 degrees.
        for (int step = 0; step < 32; ++step) {
            const float angle = static_cast<float>(step) * 3.14159265f / 16.0f;
            for (float y : {0.0f, 0.1f}) {
                // The corners turn on a circle whose radius is half the board's diagonal: a board
                // 4 units wide gives 4 * sqrt(0.5), about 2.83.
                const Vec3 corner(reach * std::cos(angle), y, reach * std::sin(angle));
                const Vec3 s = camera->WorldToScreenPoint(card->transform().TransformPoint(corner));
                EXPECT_TRUE(s.x >= 0.0f && s.x <= width) << s.x;
                // Screen y grows upwards here, so being under the tag line means staying below its
                // lower edge, and being above the buttons means passing their upper edge.
                EXPECT_LT(s.y, tagLine.min.y) << "under the tag line";
                EXPECT_GT(s.y, std::max(previous.max.y, next.max.y)) << "above the buttons";
                EXPECT_LE(s.y, height);
            }
        }
        // No world step follows, so the next round relies on the switch moving the camera at once.
        switcher->NextGame();
    }
}

INSTANTIATE_TEST_SUITE_P(Portrait, LayoutTest,
                         ::testing::Values(Aspect{"Tall9x21", 540, 1260},
                                           Aspect{"Phone9x16", 540, 960},
                                           Aspect{"Tablet3x4", 720, 960}),
                         [](const auto& info) { return std::string(info.param.name); });

// --scene NAME, in a window or headless: a missing scene is bad input, named as such.
struct SceneOptionCase {
    const char* name;
    bool headless;
};

void PrintTo(const SceneOptionCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneOptionTest : public ::testing::TestWithParam<SceneOptionCase> {};

TEST_P(SceneOptionTest, AMissingSceneIsBadInputNamingTheOption) {
    TestSupport::TempDir dir;
    const std::string prefs = (dir / "prefs.json").string();
    // The preferences path lies in a new, empty folder, so the file can exist at the end only if
    // the run created it.
    std::vector<std::string> args = {"--scene", "Titel", "--data", ASSETS, "--prefs", prefs};
    if (GetParam().headless) args.push_back("--headless");
    std::string error;
    const auto options = TangleHop::ParseAppOptions(args, &error);
    ASSERT_TRUE(options) << error;
    std::ostringstream errors;
    const int status = GetParam().headless ? TangleHop::RunHeadless(*options, errors)
                                           : TangleHop::RunWindowed(*options, errors);
    EXPECT_EQ(status, 2);
    const std::string text = errors.str();
    // Exactly one newline: the message must be a single line, with no second complaint after it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("option --scene"), std::string::npos) << text;
    EXPECT_NE(text.find("'Titel'"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(prefs)) << "bad input touches nothing";
}

INSTANTIATE_TEST_SUITE_P(Runners, SceneOptionTest,
                         ::testing::Values(SceneOptionCase{"Headless", true},
                                           SceneOptionCase{"Window", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST runs once, outside the table above, whose cases are listed under the Runners
// prefix.
TEST(SceneOptionTest, OpensTheTitleCardHeadless) {
    TestSupport::TempDir dir;
    const std::string trace = (dir / "trace.jsonl").string();
    const auto options = TangleHop::ParseAppOptions(
        {"--headless", "--scene", "Title", "--data", ASSETS, "--prefs",
         (dir / "prefs.json").string(), "--frames", "2", "--trace", trace},
        nullptr);
    ASSERT_TRUE(options);
    std::ostringstream errors;
    ASSERT_EQ(TangleHop::RunHeadless(*options, errors), 0) << errors.str();
    const std::string lines = TestSupport::ReadFile(trace);
    // The trace holds one JSON object per line, so the text up to the first newline is the first
    // frame, parsed on its own.
    const json first = json::parse(lines.substr(0, lines.find('\n')));
    EXPECT_EQ(first.at("scene"), "Title");
    EXPECT_EQ(first.at("title").at("cameraMount"), 0);
}

}  // namespace
