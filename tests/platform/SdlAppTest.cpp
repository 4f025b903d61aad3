// The SDL shell's input and life cycle, fed with SDL events: the primary pointer from the mouse
// or the first touch counted once, window-to-pixel mapping, keys and pausing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/AppState.h"
#include "engine/core/World.h"
#include "engine/platform/Audio.h"
#include "engine/platform/SdlApp.h"

namespace {

using Engine::Vec2;

// Checks how SdlApp turns SDL events into pointer and key input, pause state and stepped frames.
// The coordinate mapping is tested alone; SdlAppTest opens a window, builds events with small
// helpers, pushes them on SDL's queue and lets PollEvents carry them into world_.input. The
// SdlAppLoop tests hand control to Run instead, with a frame limit that ends it. SDL's queue is
// shared by the whole process, so the fixture empties it before each test, and tests that need a
// window are skipped where none opens.
struct MappingCase {
    Vec2 window;
    Vec2 expected;
};

TEST(SdlAppMapping, WindowPointsBecomeDrawablePixelsFromTheBottomLeft) {
    // A high-DPI screen: the drawable has twice the window's units.
    const Vec2 windowSize(540, 960);
    const Vec2 drawableSize(1080, 1920);
    // Both axes scale by drawable over window, here 2, and y is then counted from the bottom:
    // (100, 900) gives x = 200 and y = 1920 - 2 * 900 = 120.
    const MappingCase cases[] = {
        {{0, 0}, {0, 1920}},       // top-left corner
        {{270, 480}, {540, 960}},  // centre
        {{540, 960}, {1080, 0}},   // bottom-right corner
        {{100, 900}, {200, 120}},
    };
    for (const MappingCase& c : cases) {
        const Vec2 p = Engine::WindowToScreenPoint(c.window, windowSize, drawableSize);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.window.x << ", " << c.window.y;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.window.x << ", " << c.window.y;
    }
}

class SdlAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        Engine::WindowSettings settings;
        settings.title = "test";
        if (!app_.Open(settings, &error)) GTEST_SKIP() << "no SDL window with GL here: " << error;
        // The window's real size goes into world_.screen, and the tests compute their expected
        // positions from it.
        app_.UpdateScreenSize(world_);
        // Opening a window can queue events of its own; dropping them leaves just what the test
        // pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // SDL copies the event into its queue, so the local parameter may go out of scope. A result
    // other than 1 means the event was filtered out or refused. The assertion returns from this
    // helper alone, so the calling test carries on after a failure.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // Motion and button data are different members of the SDL_Event union, so the type decides
    // which one is filled. Positions are in window units from the top-left. Passing
    // SDL_TOUCH_MOUSEID as `which` marks the event as one that SDL derives from a touch.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // Touch positions are fractions of the window, 0..1 from the top-left, unlike the mouse's
    // window units.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // A non-zero `repeat` marks the key-down as auto-repeat of a key already held.
    static SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, int repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    }
    static SDL_Event Plain(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    }
    float height() const { return static_cast<float>(world_.screen.height); }

    Engine::World world_;
    Engine::SdlApp app_;
};

// Finger 7 lands first and owns the pointer until it lifts. Down and up are edges that belong to
// one PollEvents call, while held lasts across calls, which is why each step polls before it
// checks.
TEST_F(SdlAppTest, FirstTouchIsThePrimaryPointerAndItsMouseTwinIsIgnored) {
    const float w = static_cast<float>(world_.screen.width);
    Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));  // the same touch, as a mouse
    Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));                  // a second finger
    ASSERT_TRUE(app_.PollEvents(world_));
    EXPECT_TRUE(world_.input.pointerDown());
    EXPECT_FLOAT_EQ(world_.input.pointerPosition().x, 0.5f * w);
    // The touch was 0.25 from the top, which is 0.75 of the height from the bottom.
    EXPECT_FLOAT_EQ(world_.input.pointerPosition().y, 0.75f * height());

    Push(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    Push(Mouse(SDL_MOUSEMOTION, 3, 3, SDL_TOUCH_MOUSEID));
    Push(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
    ASSERT_TRUE(app_.PollEvents(world_));
    EXPECT_FALSE(world_.input.pointerDown()) << "down is reported once";
    EXPECT_TRUE(world_.input.pointerHeld());
    EXPECT_FLOAT_EQ(world_.input.pointerPosition().x, 0.25f * w);

    Push(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    ASSERT_TRUE(app_.PollEvents(world_));
    EXPECT_TRUE(world_.input.pointerHeld()) << "lifting the second finger does not release";
    // The owner's lift releases the pointer, and the mouse twin's button-up arrives in the same
    // poll without bringing the hold back.
    Push(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
    Push(Mouse(SDL_MOUSEBUTTONUP, 3, 3, SDL_TOUCH_MOUSEID));
    ASSERT_TRUE(app_.PollEvents(world_));
    EXPECT_TRUE(world_.input.pointerUp());
    EXPECT_FALSE(world_.input.pointerHeld());
}

TEST_F(SdlAppTest, MouseDragIsMappedToBottomLeftPixels) {
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    ASSERT_TRUE(app_.PollEvents(world_));
    EXPECT_TRUE(world_.input.pointerDown());
    // With one pixel per window unit, 200 from the top lies at height() - 200 from the bottom.
    EXPECT_FLOAT_EQ(world_.input.pointerPosition().y, height() - 200.0f);
    Push(Mouse(SDL_MOUSEMOTION, 150, 260));
    // This is queued after the mouse motion, so if the touch were accepted it would overwrite the
    // position checked below.
    Push(Finger(SDL_FINGERDOWN, 1, 0.9f, 0.9f));  // a touch while the mouse holds is ignored
    ASSERT_TRUE(app_.PollEvents(world_));
    EXPECT_FLOAT_EQ(world_.input.pointerPosition().x, 150.0f);
    EXPECT_FLOAT_EQ(world_.input.pointerPosition().y, height() - 260.0f);
    Push(Mouse(SDL_MOUSEBUTTONUP, 150, 260));
    ASSERT_TRUE(app_.PollEvents(world_));
    EXPECT_TRUE(world_.input.pointerUp());
}

TEST_F(SdlAppTest, KeysTheGameUsesArriveOnceAsKeyDownEvents) {
    Push(KeyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    Push(KeyEvent(SDL_KEYDOWN, SDLK_RIGHT, 1));  // auto-repeat
    Push(KeyEvent(SDL_KEYDOWN, SDLK_LEFT));
    Push(KeyEvent(SDL_KEYDOWN, SDLK_u));
    Push(KeyEvent(SDL_KEYDOWN, SDLK_F7));  // not a key the engine knows
    ASSERT_TRUE(app_.PollEvents(world_));
    const auto& events = world_.input.events();
    // Five presses give three events, in the order they were pushed: the repeat and F7 are
    // dropped.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].key, Engine::Key::RightArrow);
    EXPECT_EQ(events[1].key, Engine::Key::LeftArrow);
    EXPECT_EQ(events[2].key, Engine::Key::U);
    for (const auto& e : events)
        EXPECT_EQ(e.type, Engine::InputEvent::Type::KeyDown);
}

// Records what the sound device is told.
class PauseRecorder final : public Engine::AudioBackend {
public:
    // Holds a reference to the caller's vector, so that vector must live for as long as the
    // recorder can be called.
    explicit PauseRecorder(std::vector<bool>& calls) : calls_(calls) {}
    void* LoadClip(const std::string&, std::string*) override { return nullptr; }
    void FreeClip(void*) override {}
    void PlayOneShot(void*, float) override {}
    void SetPaused(bool paused) override { calls_.push_back(paused); }

private:
    std::vector<bool>& calls_;
};

TEST_F(SdlAppTest, BackgroundPausesAndForegroundResumesWithNotifications) {
    std::vector<bool> sound;
    Engine::Audio::SetBackend(std::make_unique<PauseRecorder>(sound));
    std::vector<Engine::AppLifecycle> notified;
    // The listener captures `notified` by reference; the id is kept so that it can be removed
    // before that vector goes away.
    const int id =
        Engine::AppState::Changed().Add([&](Engine::AppLifecycle s) { notified.push_back(s); });
    // Two SDL events announce the same move to the background. Both are pushed before one poll,
    // and together they must give a single notification and a single sound pause.
    Push(Plain(SDL_APP_WILLENTERBACKGROUND));
    Push(Plain(SDL_APP_DIDENTERBACKGROUND));
    ASSERT_TRUE(app_.PollEvents(world_));
    EXPECT_TRUE(app_.paused());
    EXPECT_EQ(Engine::AppState::Current(), Engine::AppLifecycle::Background);
    Push(Plain(SDL_APP_DIDENTERFOREGROUND));
    ASSERT_TRUE(app_.PollEvents(world_));
    EXPECT_FALSE(app_.paused());
    Engine::AppState::Changed().Remove(id);
    EXPECT_EQ(notified, (std::vector<Engine::AppLifecycle>{Engine::AppLifecycle::Background,
                                                           Engine::AppLifecycle::Foreground}))
        << "one notification per change";
    EXPECT_EQ(sound, (std::vector<bool>{true, false})) << "sound paused and resumed";
    // Takes the recorder out of use while `sound`, which it writes to, still exists.
    Engine::Audio::SetBackend(nullptr);

    Push(Plain(SDL_QUIT));
    // A false result means the app was asked to quit; the polls above return true even when they
    // pause it.
    EXPECT_FALSE(app_.PollEvents(world_));
}

// The loop steps the world, and stops after the frames asked for.
TEST(SdlAppLoop, RunStepsTheWorldOncePerFrame) {
    Engine::SdlApp app;
    Engine::WindowSettings settings;
    settings.width = 64;
    settings.height = 96;
    // The frame limit ends Run, whose result is the number of frames stepped.
    settings.maxFrames = 3;
    settings.vsync = false;
    std::string error;
    if (!app.Open(settings, &error)) GTEST_SKIP() << "no SDL window with GL here: " << error;
    Engine::World world;
    int rendered = 0;
    EXPECT_EQ(app.Run(world,
                      [&](int w, int h) {
                          ++rendered;
                          EXPECT_EQ(w, 64);
                          EXPECT_EQ(h, 96);
                      }),
              3);
    EXPECT_EQ(rendered, 3);
    EXPECT_EQ(world.time.frameCount, 3u);
    EXPECT_GT(world.time.time, 0.0);
}

// The game-step hook sees each frame's step and decides what the world gets: with zero, frames
// go on while game time stands still.
TEST(SdlAppLoop, AGameStepOfZeroHoldsGameTimeWhileFramesGoOn) {
    Engine::SdlApp app;
    Engine::WindowSettings settings;
    settings.width = 32;
    settings.height = 32;
    settings.maxFrames = 3;
    settings.vsync = false;
    std::vector<float> steps;
    // The hook's return value becomes the game step, while the value passed in is recorded to show
    // that time really went by.
    settings.gameStep = [&steps](float step) {
        steps.push_back(step);
        return 0.0f;
    };
    std::string error;
    if (!app.Open(settings, &error)) GTEST_SKIP() << "no SDL window with GL here: " << error;
    Engine::World world;
    EXPECT_EQ(app.Run(world), 3);
    ASSERT_EQ(steps.size(), 3u);
    // A positive step went into the hook, so the zero game time below comes from its return value
    // and not from an empty frame.
    EXPECT_GT(steps[0], 0.0f);
    EXPECT_EQ(world.time.frameCount, 3u);
    EXPECT_EQ(world.time.time, 0.0);
    EXPECT_GT(world.time.unscaledTime, 0.0) << "real time goes on";
}

// In the background no frame is stepped: game time stands still while real time, which the
// unscaled clock counts, goes on.
TEST(SdlAppLoop, BackgroundStopsGameTimeUntilTheAppComesBack) {
    Engine::SdlApp app;
    Engine::WindowSettings settings;
    settings.width = 32;
    settings.height = 32;
    settings.maxFrames = 2;
    settings.vsync = false;
    std::string error;
    if (!app.Open(settings, &error)) GTEST_SKIP() << "no SDL window with GL here: " << error;
    // SDL_AddTimer needs the timer subsystem; SDL counts initialisations, so the matching quit at
    // the end balances this one.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError();
    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    // Queued before Run starts, so the loop finds the background event waiting for it.
    SDL_PushEvent(&background);
    // Comes back 400 ms later, from SDL's timer thread.
    const SDL_TimerID timer = SDL_AddTimer(
        400,
        [](Uint32, void*) -> Uint32 {
            SDL_Event foreground{};
            foreground.type = SDL_APP_DIDENTERFOREGROUND;
            // SDL_PushEvent may be called from another thread, so the timer callback can wake the
            // app this way.
            SDL_PushEvent(&foreground);
            // Returning 0 stops the timer from firing again.
            return 0;
        },
        nullptr);
    ASSERT_NE(timer, 0) << SDL_GetError();
    Engine::World world;
    // Time spent paused does not use up the frame limit: both frames are still stepped after the
    // return.
    EXPECT_EQ(app.Run(world), 2);
    EXPECT_FALSE(app.paused());
    EXPECT_EQ(world.time.frameCount, 2u);
    EXPECT_LT(world.time.time, 0.2) << "at most two capped steps of game time";
    // The bound sits 10 ms under the timer's 400 ms to allow for small timing differences.
    EXPECT_GE(world.time.unscaledTime, 0.39) << "the paused stretch is real time";
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}

}  // namespace
