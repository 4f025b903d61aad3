// Scripts for the headless runner: a time step, a frame count, a seed and input events.
//   {"dt": 0.0166667, "frames": 300, "seed": 1, "events": [
//      {"frame": 1, "pointer": "down", "cell": [2, 3]},
//      {"frame": 5, "pointer": "move", "screen": [270, 480]},
//      {"frame": 9, "key": "RightArrow"},
//      {"frame": 12, "click": "WinPanelNextButton"},
//      {"frame": 20, "ads": "ShowInterstitial", "ignoreConditions": true},
//      {"frame": 30, "app": "background"}]}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/AppState.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace TangleHop {

// The ads manager's operations a script can call, by their names in the script.
enum class AdsOperation {
    RequestInterstitial,
    ShowInterstitial,
    RequestRewardedVideo,
    ShowRewardedVideo,
    ShowBanner,
    HideBanner,
    DestroyBanner,
    DisableForcedAd,
    ResetConsentState,
};

struct ScriptEvent {
    enum class Kind { Pointer, Key, Click, Ads, App };
    enum class Pointer { Down, Move, Up };

    int frame = 1;  // the frame in whose input the event arrives; 1 = first frame after set-up
    Kind kind = Kind::Pointer;
    Pointer pointer = Pointer::Down;
    std::optional<Engine::Cell> cell;    // the screen point of this cell's centre
    std::optional<Engine::Vec2> screen;  // pixels from the top-left corner
    Engine::Key key = Engine::Key::None;
    std::string click;  // object name of the button to press
    AdsOperation ads = AdsOperation::RequestInterstitial;
    bool ignoreConditions = false;  // ShowInterstitial only
    bool showErrorMessage = false;  // ShowRewardedVideo only
    Engine::AppLifecycle app = Engine::AppLifecycle::Foreground;
    std::optional<bool> focus;  // app events "focusLost" (false) and "focusGained" (true)
};

struct Script {
    float dt = 1.0f / 60.0f;
    int frames = 300;
    uint64_t seed = 1;
    std::vector<ScriptEvent> events;  // sorted by frame, file order within a frame
};

// Parses a script's text; none with "<label>: <problem>" in `error` when it is invalid.
std::optional<Script> ParseScript(const std::string& text, const std::string& label,
                                  std::string* error);

}  // namespace TangleHop
