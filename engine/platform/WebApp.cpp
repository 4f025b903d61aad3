/*
 * Runs the engine on a browser canvas: it turns DOM events into engine input, and steps and draws
 * the world on animation frames. Open makes the context and the renderer and then registers the
 * event callbacks; Run starts the loop. The mouse, touch and key callbacks do not touch the world:
 * they queue into pending, and Frame hands the queue to the world's input before the step. Each
 * tick first matches the screen size to the canvas, because input conversion and rendering both
 * use it. Visibility changes bypass the queue and pause or resume directly.
 */
#include "engine/platform/WebApp.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/AppState.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/gl/WebGlContext.h"
#include "engine/platform/Audio.h"

namespace Engine {
namespace {

constexpr float MAX_FRAME_STEP = 0.1f;  // a stall never turns into one huge game step
constexpr float FIRST_FRAME_STEP = 1.0f / 60.0f;

// Compares the DOM key value, which changes with Shift and Caps Lock; that is why the letter is
// listed in both cases. An unlisted key gives Key::None, and OnKey then leaves the event to the
// browser.
Key KeyFromDom(const char* key) {
    static constexpr struct {
        const char* name;
        Key key;
    } KEYS[] = {{"ArrowRight", Key::RightArrow},
                {"ArrowLeft", Key::LeftArrow},
                {"ArrowUp", Key::UpArrow},
                {"ArrowDown", Key::DownArrow},
                {"u", Key::U},
                {"U", Key::U},
                {"Escape", Key::Escape},
                {"BrowserBack", Key::Escape},
                {" ", Key::Space},
                {"Enter", Key::Enter}};
    for (const auto& entry : KEYS) {
        if (std::strcmp(entry.name, key) == 0) return entry.key;
    }
    return Key::None;
}

}  // namespace

struct WebApp::Impl {
    enum class PointerSource { None, Mouse, Touch };
    // Input arrives between frames; it is kept until the next frame has begun its input.
    struct Pending {
        enum class Kind { Down, Move, Up, KeyDown, KeyUp } kind;
        // In CSS pixels from the canvas corner; Deliver converts it. Key events leave it at zero.
        Vec2 css{0.0f};
        Key key = Key::None;
    };

    std::string canvas;
    // Declared before the renderer and so destroyed after it: the context still exists while the
    // renderer is torn down.
    std::unique_ptr<WebGlContext> context;
    std::unique_ptr<GlRenderer> renderer;
    // Null until Run, although the callbacks are registered in Open; they must not use it.
    World* world = nullptr;
    std::function<void()> afterFrame;
    std::function<float(float)> gameStep;
    std::vector<Pending> pending;
    // Who owns the current press, from its Down to its Up. Presses from another source or finger
    // are ignored until then, so the input sees a single pointer.
    PointerSource pointer = PointerSource::None;
    Vec2 lastMouse{0.0f};  // on the canvas
    int touchId = 0;
    bool paused = false;
    double lastTime = 0.0;
    double unscaled = 0.0;  // real time since the last stepped frame, pauses included
    int frames = 0;

    void ListenToInput();
    void SetPaused(bool pause);
    void Frame();
    void Deliver(Input& input);

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent* event, void* self);
    static void OnFrame(void* self) { static_cast<Impl*>(self)->Frame(); }
};

EM_BOOL WebApp::Impl::OnMouse(int type, const EmscriptenMouseEvent* event, void* data) {
    auto& app = *static_cast<Impl*>(data);
    // The release is heard on the whole window, where the target is not the canvas: it ends
    // the press where the pointer was last seen on the canvas.
    if (type != EMSCRIPTEN_EVENT_MOUSEUP)
        app.lastMouse = {static_cast<float>(event->targetX), static_cast<float>(event->targetY)};
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        // Moves without a press are passed on too, but during a touch the mouse must not drag the
        // finger's pointer away.
        if (app.pointer != PointerSource::Touch)
            app.pending.push_back({Pending::Kind::Move, app.lastMouse});
        return EM_FALSE;
    }
    if (event->button != 0) return EM_FALSE;  // the left button only
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && app.pointer == PointerSource::None) {
        app.pointer = PointerSource::Mouse;
        app.pending.push_back({Pending::Kind::Down, app.lastMouse});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && app.pointer == PointerSource::Mouse) {
        app.pointer = PointerSource::None;
        app.pending.push_back({Pending::Kind::Up, app.lastMouse});
    }
    return EM_FALSE;
}

EM_BOOL WebApp::Impl::OnTouch(int type, const EmscriptenTouchEvent* event, void* data) {
    auto& app = *static_cast<Impl*>(data);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        // The list also holds fingers that did not change; this picks the ones the event is about.
        if (!touch.isChanged) continue;
        const Vec2 css{static_cast<float>(touch.targetX), static_cast<float>(touch.targetY)};
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (app.pointer != PointerSource::None) continue;  // only the first finger points
            app.pointer = PointerSource::Touch;
            app.touchId = touch.identifier;
            app.pending.push_back({Pending::Kind::Down, css});
            continue;
        }
        // If the first finger lifts while a second stays down, the second does not take over: only
        // a new touch start can claim the pointer.
        if (app.pointer != PointerSource::Touch || touch.identifier != app.touchId) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            app.pending.push_back({Pending::Kind::Move, css});
        } else {
            app.pointer = PointerSource::None;
            app.pending.push_back({Pending::Kind::Up, css});
        }
    }
    // Handled: the browser then sends no emulated mouse events for the touch.
    return EM_TRUE;
}

EM_BOOL WebApp::Impl::OnKey(int type, const EmscriptenKeyboardEvent* event, void* data) {
    auto& app = *static_cast<Impl*>(data);
    const Key key = KeyFromDom(event->key);
    if (key == Key::None) return EM_FALSE;
    // A held key sends repeats; they are consumed but not queued, so one hold gives one KeyDown.
    if (!event->repeat) {
        app.pending.push_back(
            {type == EMSCRIPTEN_EVENT_KEYDOWN ? Pending::Kind::KeyDown : Pending::Kind::KeyUp,
             Vec2(0.0f), key});
    }
    return EM_TRUE;  // no page scrolling by arrows or space
}

EM_BOOL WebApp::Impl::OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* data) {
    static_cast<Impl*>(data)->SetPaused(event->hidden != 0);
    return EM_FALSE;
}

// Focus is reported on its own and does not pause: a page that is visible but not focused plays
// on.
EM_BOOL WebApp::Impl::OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    AppState::ReportFocus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

void WebApp::Impl::ListenToInput() {
    const char* target = canvas.c_str();
    emscripten_set_mousedown_callback(target, this, EM_TRUE, &OnMouse);
    emscripten_set_mousemove_callback(target, this, EM_TRUE, &OnMouse);
    // A release outside the canvas still ends the drag.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnMouse);
    emscripten_set_touchstart_callback(target, this, EM_TRUE, &OnTouch);
    emscripten_set_touchmove_callback(target, this, EM_TRUE, &OnTouch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, &OnTouch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, &OnTouch);
    // Keys are heard on the window because a canvas gets key events only while it has the focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, &OnVisibility);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnFocus);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnFocus);
}

void WebApp::Impl::SetPaused(bool pause) {
    // Repeated reports of the same state end here, so the sound and AppState are told only of
    // changes.
    if (pause == paused) return;
    paused = pause;
    Audio::SetPaused(pause);
    AppState::Report(pause ? AppLifecycle::Background : AppLifecycle::Foreground);
}

void WebApp::Impl::Deliver(Input& input) {
    input.BeginFrame();
    double width = 0.0, height = 0.0;
    emscripten_get_element_css_size(canvas.c_str(), &width, &height);
    const Vec2 css{static_cast<float>(width), static_cast<float>(height)};
    // UpdateScreenSize has set the screen earlier in the same tick, so the points and the coming
    // picture use one size. Events are converted with the sizes of now, not those of the moment
    // they arrived.
    const Vec2 drawable{static_cast<float>(world->screen.width),
                        static_cast<float>(world->screen.height)};
    for (const Pending& event : pending) {
        const Vec2 point = WindowToScreenPoint(event.css, css, drawable);
        switch (event.kind) {
            case Pending::Kind::Down:
                input.PointerDown(point);
                break;
            case Pending::Kind::Move:
                input.PointerMove(point);
                break;
            case Pending::Kind::Up:
                input.PointerUp(point);
                break;
            case Pending::Kind::KeyDown:
                input.KeyDown(event.key);
                break;
            case Pending::Kind::KeyUp:
                input.KeyUp(event.key);
                break;
        }
    }
    pending.clear();
}

void WebApp::Impl::Frame() {
    const double now = emscripten_get_now() / 1000.0;
    // Time is added before the pause check, so unscaled also gathers the length of a pause and the
    // first step after it reports that time.
    unscaled += now - lastTime;
    lastTime = now;
    if (paused) {
        pending.clear();
        return;
    }
    Deliver(world->input);
    Audio::BeginFrame();
    // After a stall of 0.25 s the step is 0.1, while World::Step still gets 0.25 as its unscaled
    // time. The first frame has no earlier one to measure from and takes 1/60.
    const float step =
        frames == 0 ? FIRST_FRAME_STEP : std::min(static_cast<float>(unscaled), MAX_FRAME_STEP);
    world->Step(gameStep ? gameStep(step) : step, static_cast<float>(unscaled));
    unscaled = 0.0;
    renderer->RenderFrame(*world, world->screen.width, world->screen.height);
    if (afterFrame) afterFrame();
    ++frames;
}

WebApp::WebApp() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
WebApp::~WebApp() = default;

bool WebApp::Open(const char* canvasSelector, std::string* error) {
    Impl& app = *impl_;
    app.canvas = canvasSelector;
    app.context = WebGlContext::Create(canvasSelector, error);
    if (!app.context) return false;
    app.renderer = std::make_unique<GlRenderer>();
    if (!app.renderer->Init(error)) return false;
    app.pending.reserve(64);
    // Comes last, so that a failed Open leaves no callbacks registered.
    app.ListenToInput();
    return true;
}

// Only starts the loop and returns to the caller: rate 0 means the browser's animation frames, and
// EM_FALSE means no simulated endless loop. The world and this object must therefore outlive the
// call, since the loop keeps their addresses.
void WebApp::Run(World& world, std::function<void()> afterFrame) {
    Impl& app = *impl_;
    app.world = &world;
    app.afterFrame = std::move(afterFrame);
    // The clock starts here, so time spent between Open and Run does not count.
    app.lastTime = emscripten_get_now() / 1000.0;
    // The screen size follows the canvas on every frame (window resizes, zoom, rotation).
    const auto frame = [](void* data) {
        auto& self = *static_cast<WebApp*>(data);
        self.UpdateScreenSize(*self.impl_->world);
        Impl::OnFrame(self.impl_.get());
    };
    emscripten_set_main_loop_arg(frame, this, 0, EM_FALSE);
}

void WebApp::SetGameStep(std::function<float(float)> gameStep) {
    impl_->gameStep = std::move(gameStep);
}

Vec2 WebApp::cssSize() const {
    double width = 0.0, height = 0.0;
    emscripten_get_element_css_size(impl_->canvas.c_str(), &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

Vec2 WebApp::drawableSize() const {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(impl_->canvas.c_str(), &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void WebApp::UpdateScreenSize(World& world) {
    const Vec2 css = cssSize();
    const double ratio = emscripten_get_device_pixel_ratio();
    // Rounds to the nearest pixel: 411.4 CSS pixels at a ratio of 2.625 make 1079.925, so 1080. A
    // canvas laid out at zero size still gets one pixel, so the world never sees an empty screen.
    const int width = std::max(1, static_cast<int>(css.x * ratio + 0.5));
    const int height = std::max(1, static_cast<int>(css.y * ratio + 0.5));
    // Setting a canvas's size clears it and renews its buffer even when the size is the same, so
    // this is done only on a change.
    if (Vec2(static_cast<float>(width), static_cast<float>(height)) != drawableSize())
        emscripten_set_canvas_element_size(impl_->canvas.c_str(), width, height);
    world.screen = {width, height};
}

bool WebApp::paused() const {
    return impl_->paused;
}

// Valid only once Open has created the renderer; before that the pointer is null.
GlRenderer& WebApp::renderer() {
    return *impl_->renderer;
}

}  // namespace Engine
