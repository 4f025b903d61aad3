// The app's life-cycle state as the platform layer reports it: in the foreground, or in the
// background (sent away by the system, or its window minimised). The SDL back end reports the
// real app's changes, the headless runner those its script asks for. Main thread only.
#pragma once

#include "engine/core/Event.h"

namespace Engine {

enum class AppLifecycle { Foreground, Background };

// "foreground" or "background".
const char* AppLifecycleName(AppLifecycle state);

class AppState {
public:
    AppState() = delete;

    // The state last reported; Foreground until a platform layer reports otherwise.
    static AppLifecycle Current();
    // Raises Changed with `state` when it differs from the current state; otherwise nothing.
    static void Report(AppLifecycle state);
    // Listeners hear each change once. The SDL back end has already paused (or resumed) sound
    // and the frame loop when it reports.
    static Event<AppLifecycle>& Changed();

    // Whether the app's window has the input focus; true until a platform layer reports a loss.
    static bool HasFocus();
    // Raises FocusChanged with `focused` when it differs from the current focus.
    static void ReportFocus(bool focused);
    static Event<bool>& FocusChanged();
};

}  // namespace Engine
