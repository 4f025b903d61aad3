/*
 * Keeps the life-cycle state and the focus flag as two independent values and turns reports that
 * differ from them into events.
 */
#include "engine/core/AppState.h"

namespace Engine {
namespace {

AppLifecycle current = AppLifecycle::Foreground;
bool focus = true;

}  // namespace

const char* AppLifecycleName(AppLifecycle state) {
    return state == AppLifecycle::Background ? "background" : "foreground";
}

AppLifecycle AppState::Current() {
    return current;
}

void AppState::Report(AppLifecycle state) {
    if (state == current) return;
    // Stored before the event is raised, so a listener that calls Current() sees the new state,
    // and one that reports the same state again stops at the check above.
    current = state;
    Changed().Invoke(state);
}

Event<AppLifecycle>& AppState::Changed() {
    // Built on first use, so listeners can be added during static initialisation, whatever the
    // order of source files.
    static Event<AppLifecycle> event;
    return event;
}

bool AppState::HasFocus() {
    return focus;
}

void AppState::ReportFocus(bool focused) {
    if (focused == focus) return;
    focus = focused;
    FocusChanged().Invoke(focused);
}

Event<bool>& AppState::FocusChanged() {
    static Event<bool> event;
    return event;
}

}  // namespace Engine
