/*
 * Adds the shell's state to the JSON object its caller is writing. Each call searches the world
 * for the shell's components afresh and keeps no pointer to them, so the scene may change between
 * calls. The same four members are written whichever scene is loaded, with null standing for a
 * component the scene lacks.
 */
#include "apps/tanglehop/ShellTrace.h"

#include "engine/core/World.h"
#include "game/GameSettings.h"
#include "game/HomeScreen.h"
#include "game/LoseWinPanelManager.h"
#include "game/PauseMenu.h"
#include "game/SettingsPanel.h"

namespace TangleHop {
namespace {

void DescribeHome(const Brisklane::HomeScreen& home, Engine::JsonWriter& out) {
    out.Member("page", home.page());
    out.Member("pageCount", home.pageCount());
    out.Member("current", home.current());
    out.Member("reached", home.reached());
    out.Member("levelCount", home.levelCount());
}

}  // namespace

void DescribeShell(const Engine::World& world, Engine::JsonWriter& out) {
    const Brisklane::SettingsValues values = Brisklane::GameSettings::Current();
    const auto* panel = world.FindObjectOfType<Brisklane::SettingsPanel>();
    out.Object("settings", [&] {
        out.Member("soundOn", values.soundOn);
        out.Member("colorSymbols", values.colorSymbols);
        // A closed panel gives false and a scene without a panel gives null, so a reader can tell
        // the two apart.
        out.Member("shown", panel ? std::optional(panel->IsOpen()) : std::nullopt);
    });
    const auto* pause = world.FindObjectOfType<Brisklane::PauseMenu>();
    out.Member("paused", pause ? std::optional(pause->paused()) : std::nullopt);
    const auto* home = world.FindObjectOfType<Brisklane::HomeScreen>();
    if (home) {
        out.Object("home", [&] { DescribeHome(*home, out); });
    } else {
        out.Member("home", nullptr);
    }
    const auto* panels = world.FindObjectOfType<Brisklane::LoseWinPanelManager>();
    out.Member("ending", panels ? std::optional(panels->endingShown()) : std::nullopt);
}

}  // namespace TangleHop
