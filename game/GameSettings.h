// The player's settings: sound effects on or off and colour symbols on or off, kept in the
// preferences store of the current world. A change is saved at once and announced through
// Changed(), so that whatever depends on a setting (the sound component, the drawing of colour
// symbols) applies it in the same frame. Main thread only.
#pragma once

#include "engine/core/Event.h"

namespace Engine {
class Prefs;
}

namespace Brisklane {

struct SettingsValues {
    bool soundOn = true;
    bool colorSymbols = false;
};

class GameSettings {
public:
    GameSettings() = delete;

    static constexpr const char* SOUND_ON_KEY = "Settings_SoundOn";
    static constexpr const char* COLOR_SYMBOLS_KEY = "Settings_ColorSymbols";

    // Both settings as stored; the defaults (sound on, symbols off) when nothing is stored,
    // there is no world, or a stored value is not a number.
    static SettingsValues Current();
    static bool SoundOn() { return Current().soundOn; }
    static bool ColorSymbols() { return Current().colorSymbols; }

    // Store the setting and save the preferences; Changed() is raised only when the value
    // actually changes.
    static void SetSoundOn(bool on);
    static void SetColorSymbols(bool on);

    // Raised with the new values after every change. Listeners that live shorter than the
    // process (components) remove themselves with the id Add returned.
    static Engine::Event<const SettingsValues&>& Changed();

private:
    static void Store(const char* key, bool on, bool SettingsValues::*field);
};

}  // namespace Brisklane
