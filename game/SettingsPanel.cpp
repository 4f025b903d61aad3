/*
 * Finds the panel and its parts by name at start, then keeps the two labels in step with
 * GameSettings. A click on a switch only writes the flipped setting; the caption changes through
 * the listener, so changes made elsewhere take the same path.
 */
#include "game/SettingsPanel.h"

#include "engine/core/World.h"
#include "game/UiLookup.h"

namespace Brisklane {

const char* SettingsPanel::SoundCaption(bool on) {
    return on ? "Sound: On" : "Sound: Off";
}

const char* SettingsPanel::SymbolsCaption(bool on) {
    return on ? "Colour symbols: On" : "Colour symbols: Off";
}

void SettingsPanel::Start() {
    panel_ = FindDescendant(gameObject(), PANEL);
    // Without the panel nothing is bound or listened to, and Open, Close and IsOpen do nothing or
    // report closed.
    if (!panel_) return;
    soundLabel_ = FindButtonLabel(*panel_, "SoundToggle");
    symbolsLabel_ = FindButtonLabel(*panel_, "SymbolsToggle");
    OnClick(FindButton(*panel_, "SoundToggle"),
            [] { GameSettings::SetSoundOn(!GameSettings::SoundOn()); });
    OnClick(FindButton(*panel_, "SymbolsToggle"),
            [] { GameSettings::SetColorSymbols(!GameSettings::ColorSymbols()); });
    const Engine::Handle<SettingsPanel> self(this);
    OnClick(FindButton(*panel_, "SettingsCloseButton"), [self] {
        if (SettingsPanel* settings = self.Get()) settings->Close();
    });
    listener_ = GameSettings::Changed().Add([self](const SettingsValues& values) {
        if (SettingsPanel* settings = self.Get()) settings->ShowValues(values);
    });
    // The listener serves later changes, so the captions are filled once here from the present
    // values.
    ShowValues(GameSettings::Current());
    panel_->SetActive(false);
}

void SettingsPanel::OnDestroy() {
    // Zero means Start left early and registered no listener.
    if (listener_ != 0) GameSettings::Changed().Remove(listener_);
}

void SettingsPanel::Open() {
    if (panel_) panel_->SetActive(true);
}

void SettingsPanel::Close() {
    if (panel_) panel_->SetActive(false);
}

bool SettingsPanel::IsOpen() const {
    // Also false when a parent of the panel is hidden, even if the panel itself is switched on.
    return panel_ && panel_->activeInHierarchy();
}

void SettingsPanel::ShowValues(const SettingsValues& values) {
    if (Engine::Text* label = soundLabel_.Get()) label->text = SoundCaption(values.soundOn);
    if (Engine::Text* label = symbolsLabel_.Get())
        label->text = SymbolsCaption(values.colorSymbols);
}

}  // namespace Brisklane
