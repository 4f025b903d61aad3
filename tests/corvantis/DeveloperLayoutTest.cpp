// The developer button and the open panel as laid out on every portrait screen the game
// supports: the button stays in the top bar clear of its labels, and the panel's buttons fit.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "apps/tanglehop/GameSetup.h"
#include "corvantis/DeveloperModeButton.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiLayout.h"
#include "tests/core/TestSupport.h"
#include "tests/ui/LayoutSupport.h"

namespace {

using LayoutSupport::Aspect;
using LayoutSupport::Overlap;
using LayoutSupport::ScreenRect;

// Two opposite corners are enough because both rectangles are aligned to the axes.
bool Inside(const Engine::UiRect& inner, const Engine::UiRect& outer) {
    return outer.Contains(inner.min) && outer.Contains(inner.max);
}

class DeveloperLayout : public ::testing::TestWithParam<Aspect> {
protected:
    // Components are registered before the scene that uses them is loaded, and the screen size is
    // set before the world is configured. Preferences go to the scratch directory, so each case
    // starts without stored ones. The single step gives the scene one frame before anything is
    // measured.
    DeveloperLayout() {
        TangleHop::RegisterAllComponents();
        world.screen = {GetParam().width, GetParam().height};
        TangleHop::ConfigureWorld(world, std::string(TANGLEHOP_SOURCE_DIR) + "/assets",
                                  (dir / "prefs.json").string());
        EXPECT_TRUE(world.LoadSceneNow("Game"));
        world.Step(1.0f / 60.0f);
    }
    // Builds the layout anew on every call, so a rectangle reflects changes such as a panel opened
    // since the last call. An object without a graphic fails the test but still yields a default
    // rectangle, so the remaining checks run.
    Engine::UiRect RectOf(const Engine::GameObject* object, const std::string& name) {
        layout.Build(world);
        const auto rect = ScreenRect(layout, object);
        EXPECT_TRUE(rect) << name << " has no graphic on screen";
        return rect.value_or(Engine::UiRect{});
    }
    Engine::UiRect RectOf(const char* name) { return RectOf(world.Find(name), name); }

    // Members are destroyed in reverse order, so the directory and the log listener outlive the
    // world that may still use them.
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Engine::World world;
    Engine::UiLayout layout;
};

TEST_P(DeveloperLayout, TheDeveloperButtonStaysInTheTopBarClearOfItsLabels) {
    const Engine::UiRect button = RectOf("DeveloperButton");
    EXPECT_TRUE(Inside(button, RectOf("TopBar")));
    for (const char* label : {"CurrentLevelText", "TimerBack", "Hint", "HintButton"})
        EXPECT_FALSE(Overlap(button, RectOf(label))) << label;
    // The home button joins the top bar from another branch; checked wherever it is there.
    if (const Engine::GameObject* home = world.Find("HomeButton")) {
        EXPECT_FALSE(Overlap(button, RectOf(home, "HomeButton")));
    }
}

TEST_P(DeveloperLayout, TheOpenPanelShowsEveryButtonOnScreenBesideTheDeveloperButton) {
    auto* developerButton = world.FindObjectOfType<Corvantis::DeveloperModeButton>();
    ASSERT_NE(developerButton, nullptr);
    // Toggled directly instead of by a click. No step is needed afterwards, because the next
    // RectOf call rebuilds the layout with the panel open.
    developerButton->TogglePanel();
    const Engine::UiRect screen{
        {0.0f, 0.0f},
        {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)}};
    const Engine::UiRect window = RectOf("Window");
    EXPECT_TRUE(Inside(window, screen));
    EXPECT_FALSE(Overlap(window, RectOf("DeveloperButton"))) << "the button closes the panel";

    std::vector<Engine::Button*> buttons;
    world.Find("DeveloperSettingsPanel")->GetComponentsInChildren(buttons);
    // An exact count, so a button added to or removed from the panel has to be matched here. With
    // the four labels below, 17 rectangles are compared.
    EXPECT_EQ(buttons.size(), 13u);
    std::vector<std::pair<std::string, Engine::UiRect>> rects;
    for (const Engine::Button* button : buttons) {
        const std::string& name = button->gameObject().name;
        rects.emplace_back(name, RectOf(&button->gameObject(), name));
        EXPECT_TRUE(Inside(rects.back().second, window)) << name;
    }
    for (const char* label :
         {"LevelControlHeading", "VisualThemeHeading", "AdControlHeading", "VisualsIndexText"}) {
        rects.emplace_back(label, RectOf(label));
    }
    // Starting j at i + 1 compares each pair once and never a rectangle with itself: 17 rectangles
    // give 136 pairs.
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size(); ++j) {
            EXPECT_FALSE(Overlap(rects[i].second, rects[j].second))
                << rects[i].first << " and " << rects[j].first;
        }
    }
}

// The widths run from 3/7 of the height (540 / 1260) to 3/4 of it (720 / 960), so both the
// narrowest and the widest case are laid out.
INSTANTIATE_TEST_SUITE_P(Portrait, DeveloperLayout,
                         ::testing::Values(Aspect{"Tall9x21", 540, 1260},
                                           Aspect{"Phone9x16", 540, 960},
                                           Aspect{"Tablet3x4", 720, 960}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
