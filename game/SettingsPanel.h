// The settings panel: two switches, sound effects and colour symbols, and a close button. The
// component sits on an always-active object; its panel is the child "SettingsPanel", hidden at
// start. The switches are the buttons "SoundToggle" and "SymbolsToggle" (each with a "Label"
// child that names the setting and its state) and "SettingsCloseButton" hides the panel again.
// A click stores the setting at once (GameSettings); the labels follow every change, wherever
// it came from.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/GameSettings.h"

namespace Brisklane {

class SettingsPanel : public Engine::Component {
public:
    static constexpr const char* PANEL = "SettingsPanel";

    void Start() override;
    void OnDestroy() override;

    void Open();
    void Close();
    bool IsOpen() const;

    // "Sound: On", "Colour symbols: Off" and so on.
    static const char* SoundCaption(bool on);
    static const char* SymbolsCaption(bool on);

private:
    void ShowValues(const SettingsValues& values);

    Engine::Handle<Engine::GameObject> panel_;
    Engine::Handle<Engine::Text> soundLabel_;
    Engine::Handle<Engine::Text> symbolsLabel_;
    int listener_ = 0;
};

}  // namespace Brisklane
