#include "engine/core/AppState.h"

namespace Engine {
namespace {

AppLifecycle current = AppLifecycle::Foreground;

}  // namespace

const char* AppLifecycleName(AppLifecycle state) {
    return state == AppLifecycle::Background ? "background" : "foreground";
}

AppLifecycle AppState::Current() {
    return current;
}

void AppState::Report(AppLifecycle state) {
    if (state == current) return;
    current = state;
    Changed().Invoke(state);
}

Event<AppLifecycle>& AppState::Changed() {
    static Event<AppLifecycle> event;
    return event;
}

}  // namespace Engine
