// The home screen: the game's name in the snakes' colours, "PlayButton" (continues at the stored
// level), and a level-select grid of every shipped level in pages. Levels up to the furthest one
// reached are playable, the current one is marked and the rest are locked; picking a level
// stores it as the current level and loads the game scene on it. "SettingsButton" opens the
// scene's SettingsPanel, which Escape (a phone's Back) closes again.
//
// Authored objects below the component's object, all optional: "HomeTitle" (the letters are
// made in code), "PlayButton" with a "PlayLevelText" label, "LevelGrid" (the level buttons
// "LevelButton_N" are made in code, N counted from 1), "PagePrevButton", "PageNextButton",
// "PageLabel" and "SettingsButton".
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace Brisklane {

class SettingsPanel;

enum class LevelButtonState { Locked, Playable, Current };

class HomeScreen : public Engine::Component {
public:
    static constexpr int GRID_COLUMNS = 4;
    static constexpr int GRID_ROWS = 5;
    static constexpr int LEVELS_PER_PAGE = GRID_COLUMNS * GRID_ROWS;
    // The furthest level index reached, so that going back to an early level locks nothing.
    static constexpr const char* REACHED_KEY = "TangleHop_ReachedLevel";
    static constexpr const char* GAME_SCENE = "Game";
    static constexpr const char* TITLE = "Tangle Hop";

    // The state of level `index` on the grid for these stored indices.
    static LevelButtonState StateOf(int index, int current, int reached);
    // Pages needed for `levelCount` levels; at least one.
    static int PageCount(int levelCount);
    // The furthest level reached: the larger of the stored mark and the current index, kept
    // inside the catalogue (0 with no levels).
    static int ReachedIndex(int storedReached, int current, int levelCount);

    void Start() override;
    void OnEvent(const Engine::InputEvent& event) override;

    void ShowPage(int page);
    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    int current() const { return current_; }
    int reached() const { return reached_; }
    int levelCount() const { return static_cast<int>(levelButtons_.size()); }

private:
    void BuildTitle(Engine::GameObject& title);
    void BuildGrid(Engine::GameObject& grid);
    Engine::GameObject* MakeLevelButton(Engine::GameObject& grid, int index);
    void BindButtons();
    void Pick(int index);
    void Play();

    std::vector<Engine::Handle<Engine::GameObject>> levelButtons_;
    Engine::Handle<SettingsPanel> settings_;
    int page_ = 0;
    int pageCount_ = 1;
    int current_ = 0;
    int reached_ = 0;
};

}  // namespace Brisklane
