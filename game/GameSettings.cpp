/*
 * Reads and writes two on/off flags in the current world's preferences without caching them, so
 * each read goes back to the store. Both setters go through Store, which saves first and then
 * raises one shared event if the value differs from before.
 */
#include "game/GameSettings.h"

#include "engine/core/World.h"

namespace Brisklane {
namespace {

bool ReadFlag(const Engine::Prefs& prefs, const char* key, bool fallback) {
    // GetInt answers its fallback for a missing key or one holding text; two different
    // fallbacks tell such a key from a stored number.
    const int32_t value = prefs.GetInt(key, 0);
    // A missing key answers 0 and then 1, so the fallback applies; a stored 5 answers 5 twice and
    // counts as on.
    if (value != prefs.GetInt(key, 1)) return fallback;
    return value != 0;
}

}  // namespace

SettingsValues GameSettings::Current() {
    SettingsValues values;
    const Engine::World* world = Engine::World::Current();
    if (!world) return values;
    values.soundOn = ReadFlag(world->prefs, SOUND_ON_KEY, values.soundOn);
    values.colorSymbols = ReadFlag(world->prefs, COLOR_SYMBOLS_KEY, values.colorSymbols);
    return values;
}

void GameSettings::SetSoundOn(bool on) {
    Store(SOUND_ON_KEY, on, &SettingsValues::soundOn);
}

void GameSettings::SetColorSymbols(bool on) {
    Store(COLOR_SYMBOLS_KEY, on, &SettingsValues::colorSymbols);
}

void GameSettings::Store(const char* key, bool on, bool SettingsValues::*field) {
    Engine::World* world = Engine::World::Current();
    if (!world) return;
    // Read before SetInt, since afterwards the old value is gone and no change would be seen.
    // Storing a value equal to the default for the first time writes it but raises nothing.
    SettingsValues values = Current();
    const bool changed = values.*field != on;
    world->prefs.SetInt(key, on ? 1 : 0);
    world->prefs.Save();
    if (!changed) return;
    values.*field = on;
    Changed().Invoke(values);
}

Engine::Event<const SettingsValues&>& GameSettings::Changed() {
    static Engine::Event<const SettingsValues&> event;
    return event;
}

}  // namespace Brisklane
