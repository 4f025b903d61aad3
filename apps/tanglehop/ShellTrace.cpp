#include "apps/tanglehop/ShellTrace.h"

#include "engine/core/World.h"
#include "game/GameSettings.h"
#include "game/HomeScreen.h"
#include "game/LoseWinPanelManager.h"
#include "game/PauseMenu.h"
#include "game/SettingsPanel.h"

namespace TangleHop {
namespace {

using nlohmann::json;

json DescribeHome(const Brisklane::HomeScreen& home) {
    return {{"page", home.page()},
            {"pageCount", home.pageCount()},
            {"current", home.current()},
            {"reached", home.reached()},
            {"levelCount", home.levelCount()}};
}

}  // namespace

void DescribeShell(const Engine::World& world, json& line) {
    const Brisklane::SettingsValues values = Brisklane::GameSettings::Current();
    const auto* panel = world.FindObjectOfType<Brisklane::SettingsPanel>();
    line["settings"] = {{"soundOn", values.soundOn},
                        {"colorSymbols", values.colorSymbols},
                        {"shown", panel ? json(panel->IsOpen()) : json()}};
    const auto* pause = world.FindObjectOfType<Brisklane::PauseMenu>();
    line["paused"] = pause ? json(pause->paused()) : json();
    const auto* home = world.FindObjectOfType<Brisklane::HomeScreen>();
    line["home"] = home ? DescribeHome(*home) : json();
    const auto* panels = world.FindObjectOfType<Brisklane::LoseWinPanelManager>();
    line["ending"] = panels ? json(panels->endingShown()) : json();
}

}  // namespace TangleHop
