/*
 * Runs the game in an SDL window: each turn of the loop feeds the waiting events to the world's
 * input, steps the world, renders it and swaps the buffers. Mouse and touch are merged into one
 * pointer, held by whichever pressed first until it is released. While the app is paused the loop
 * goes on handling events but neither steps nor draws. Open must have succeeded before the other
 * calls that use the window or the renderer.
 */
#include "engine/platform/SdlApp.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/AppState.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlFramePacer.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/Audio.h"

namespace Engine {
namespace {

constexpr float MAX_FRAME_STEP = 0.1f;  // a stall never turns into one huge game step
constexpr float FIRST_FRAME_STEP = 1.0f / 60.0f;
constexpr Uint32 FRAME_BUDGET_MS = 16;  // paces the loop when the driver has no vsync

// Several SDL keys may share one engine key, as Android's back button does with Escape. Key::None
// marks a key the game does not use, which Handle then drops.
Key KeyFromSdl(SDL_Keycode code) {
    switch (code) {
        case SDLK_RIGHT:
            return Key::RightArrow;
        case SDLK_LEFT:
            return Key::LeftArrow;
        case SDLK_UP:
            return Key::UpArrow;
        case SDLK_DOWN:
            return Key::DownArrow;
        case SDLK_u:
            return Key::U;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        default:
            return Key::None;
    }
}

}  // namespace

struct SdlApp::Impl {
    enum class PointerSource { None, Mouse, Finger };

    WindowSettings settings;
    SDL_Window* window = nullptr;
    std::unique_ptr<GlContext> context;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<FramePacer> pacer;
    bool vsync = false;
    bool quit = false;
    bool paused = false;
    // Who holds the pointer now. A press from the other source is ignored until the holder lets
    // go.
    PointerSource pointer = PointerSource::None;
    // Meaningful only while pointer is Finger.
    SDL_FingerID finger = 0;

    ~Impl();
    bool Open(const WindowSettings& s, std::string* error);
    void Handle(const SDL_Event& event, Input& input);
    void HandleMouse(const SDL_Event& event, Input& input);
    void HandleFinger(const SDL_Event& event, Input& input);
    void HandleWindow(const SDL_WindowEvent& event);
    void SetPaused(bool pause);
    Vec2 FromWindow(int x, int y) const;
    Vec2 FromTouch(float x, float y) const;
    Vec2 DrawableSize() const;
};

// Tears down in reverse order of creation: the GL objects need the context to be freed, and the
// context needs its window.
SdlApp::Impl::~Impl() {
    pacer.reset();
    renderer.reset();
    context.reset();
    if (window) SDL_DestroyWindow(window);
}

// On failure the members made so far stay in place, and the destructor releases them.
bool SdlApp::Impl::Open(const WindowSettings& s, std::string* error) {
    settings = s;
    // Touches also arrive as mouse events on phones; those are told apart and ignored.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (!StartSdlVideo(nullptr, error)) return false;
    // SDL reads the GL attributes when it creates the window, so they have to be set before that.
    RequestGlContextAttributes();
    window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              s.width, s.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        if (error) *error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    context = GlContext::Create(window, error);
    if (!context) return false;
    // Stays false when the driver refuses the swap interval, and Run then paces the loop by
    // sleeping.
    vsync = s.vsync && SDL_GL_SetSwapInterval(1) == 0;
    renderer = std::make_unique<GlRenderer>();
    pacer = std::make_unique<FramePacer>();
    return renderer->Init(error, s.programCacheFile);
}

Vec2 SdlApp::Impl::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Mouse positions come in window units, which on a high-DPI display are not pixels, so the
// conversion gets both the window size and the drawable size.
Vec2 SdlApp::Impl::FromWindow(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return WindowToScreenPoint({static_cast<float>(x), static_cast<float>(y)},
                               {static_cast<float>(w), static_cast<float>(h)}, DrawableSize());
}

Vec2 SdlApp::Impl::FromTouch(float x, float y) const {
    // Finger positions are fractions of the window, top-left origin.
    const Vec2 size = DrawableSize();
    // The y axis is flipped to run up from the bottom: on an 800 x 600 drawable a touch at (0.25,
    // 0.25) becomes (200, 450).
    return {x * size.x, (1.0f - y) * size.y};
}

void SdlApp::Impl::SetPaused(bool pause) {
    // One switch to the background can bring several events; only the first changes the state, so
    // audio and AppState hear of it once.
    if (pause == paused) return;
    paused = pause;
    Audio::SetPaused(pause);
    AppState::Report(pause ? AppLifecycle::Background : AppLifecycle::Foreground);
}

void SdlApp::Impl::HandleMouse(const SDL_Event& event, Input& input) {
    if (event.type == SDL_MOUSEMOTION) {
        // Motion is passed on with no button held too, so hovering works, but not while a finger
        // holds the pointer.
        if (event.motion.which == SDL_TOUCH_MOUSEID || pointer == PointerSource::Finger) return;
        input.PointerMove(FromWindow(event.motion.x, event.motion.y));
        return;
    }
    // Only the left button of a real mouse; touches come through HandleFinger.
    const SDL_MouseButtonEvent& b = event.button;
    if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
    const Vec2 point = FromWindow(b.x, b.y);
    if (event.type == SDL_MOUSEBUTTONDOWN && pointer == PointerSource::None) {
        pointer = PointerSource::Mouse;
        input.PointerDown(point);
    } else if (event.type == SDL_MOUSEBUTTONUP && pointer == PointerSource::Mouse) {
        pointer = PointerSource::None;
        input.PointerUp(point);
    }
}

void SdlApp::Impl::HandleFinger(const SDL_Event& event, Input& input) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    const Vec2 point = FromTouch(f.x, f.y);
    if (event.type == SDL_FINGERDOWN) {
        if (pointer != PointerSource::None) return;  // only the first finger is the pointer
        pointer = PointerSource::Finger;
        finger = f.fingerId;
        input.PointerDown(point);
        return;
    }
    // Events of other fingers end here. A second finger still down when the first lifts does not
    // take over; the pointer waits for a new press.
    if (pointer != PointerSource::Finger || f.fingerId != finger) return;
    if (event.type == SDL_FINGERMOTION) {
        input.PointerMove(point);
    } else {
        pointer = PointerSource::None;
        input.PointerUp(point);
    }
}

// Losing the focus is only reported; the game pauses when the window is minimised.
void SdlApp::Impl::HandleWindow(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_MINIMIZED) SetPaused(true);
    if (event.event == SDL_WINDOWEVENT_RESTORED) SetPaused(false);
    if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) AppState::ReportFocus(false);
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) AppState::ReportFocus(true);
}

void SdlApp::Impl::Handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
        case SDL_QUIT:
            // The rest of the queue is still handled before PollEvents returns false.
            quit = true;
            return;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            SetPaused(true);
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            return;
        case SDL_WINDOWEVENT:
            HandleWindow(event.window);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            HandleMouse(event, input);
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            HandleFinger(event, input);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key key = KeyFromSdl(event.key.keysym.sym);
            // Auto-repeat of a held key is dropped, so one press gives one KeyDown.
            if (key == Key::None || event.key.repeat) return;
            if (event.type == SDL_KEYDOWN) {
                input.KeyDown(key);
            } else {
                input.KeyUp(key);
            }
            return;
        }
        default:
            return;
    }
}

SdlApp::SdlApp() : impl_(std::make_unique<Impl>()) {}
SdlApp::~SdlApp() = default;

bool SdlApp::Open(const WindowSettings& settings, std::string* error) {
    return impl_->Open(settings, error);
}

bool SdlApp::paused() const {
    return impl_->paused;
}
GlRenderer& SdlApp::renderer() {
    return *impl_->renderer;
}

bool SdlApp::PollEvents(World& world) {
    // Comes before the events are read, so that what they report counts towards the new frame.
    world.input.BeginFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        impl_->Handle(event, world.input);
    return !impl_->quit;
}

void SdlApp::UpdateScreenSize(World& world) const {
    const Vec2 size = impl_->DrawableSize();
    // A drawable without size becomes 1 x 1, so world.screen never holds a zero to divide by.
    world.screen = {std::max(1, static_cast<int>(size.x)), std::max(1, static_cast<int>(size.y))};
}

// Returns the number of frames presented; turns spent paused are not counted.
int SdlApp::Run(World& world, const std::function<void(int, int)>& afterRender) {
    Impl& app = *impl_;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double unscaled = 0.0;  // real time since the last stepped frame, pauses included
    int frames = 0;
    while (PollEvents(world)) {
        const Uint64 now = SDL_GetPerformanceCounter();
        unscaled += static_cast<double>(now - last) / frequency;
        last = now;
        if (app.paused) {
            // With a null event SDL leaves what arrives in the queue for the next PollEvents. The
            // wait keeps a paused game from spinning and ends after 100 ms at the latest.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        const Uint32 frameStart = SDL_GetTicks();
        // Placed after the pause check, so the sounds recorded in the last stepped frame stay
        // readable during a pause.
        Audio::BeginFrame();
        UpdateScreenSize(world);
        // The first frame has no frame before it to measure from, so it takes a fixed step. Later,
        // after a pause of 5 seconds, the game moves on by 0.1 s while world.Step still gets the
        // full 5 seconds as its second argument.
        const float step =
            frames == 0 ? FIRST_FRAME_STEP : std::min(static_cast<float>(unscaled), MAX_FRAME_STEP);
        // The optional hook gets the step already capped, and its result is not capped again.
        const float gameStep = app.settings.gameStep ? app.settings.gameStep(step) : step;
        world.Step(gameStep, static_cast<float>(unscaled));
        unscaled = 0.0;
        app.renderer->RenderFrame(world, world.screen.width, world.screen.height);
        // Called before the swap, while the back buffer still holds this frame; after the swap its
        // contents are undefined.
        if (afterRender) afterRender(world.screen.width, world.screen.height);
        SDL_GL_SwapWindow(app.window);
        app.pacer->Presented();
        if (frames == 0 && app.settings.firstFramePresented) app.settings.firstFramePresented();
        ++frames;
        // Zero or less means no limit.
        if (app.settings.maxFrames > 0 && frames >= app.settings.maxFrames) break;
        const Uint32 spent = SDL_GetTicks() - frameStart;
        // Sleeps for what is left of the budget: a frame that took 5 ms waits another 11, which
        // gives roughly 60 frames a second.
        if (!app.vsync && spent < FRAME_BUDGET_MS) SDL_Delay(FRAME_BUDGET_MS - spent);
    }
    return frames;
}

}  // namespace Engine
