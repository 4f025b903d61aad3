/*
 * Builds the level menu once, from the stored progress, and afterwards only changes what is
 * visible and pressable. Start works out the current and furthest indices first, because the
 * button colours, the locks and the opening page all derive from them; then it makes the title and
 * grid, binds the clicks and shows the page holding the current level. The buttons of all pages
 * exist at once and share the same slots, so ShowPage keeps just one page active. A click on a
 * level stores its index and loads the game scene, while the play button loads that scene without
 * storing anything.
 */
#include "game/HomeScreen.h"

#include <algorithm>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "game/LevelManager.h"
#include "game/SettingsPanel.h"
#include "game/TangleColors.h"
#include "game/UiLookup.h"

namespace Brisklane {
namespace {

constexpr Engine::Color LOCKED_COLOR{0.36f, 0.42f, 0.56f, 1.0f};
constexpr Engine::Color LOCKED_LABEL{0.75f, 0.8f, 0.9f, 1.0f};
constexpr Engine::Color DARK_LABEL{0.09f, 0.12f, 0.19f, 1.0f};
constexpr Engine::Color TITLE_SHADOW{0.0f, 0.0f, 0.0f, 0.45f};
constexpr float BUTTON_GAP = 0.06f;  // fraction of a grid cell left free on each side
constexpr int LEVEL_FONT = 60;
constexpr int TITLE_FONT = 170;

// With sizeDelta at zero the rectangle spans exactly the area between its two anchors, which are
// fractions of the parent, so the layout follows the parent's size. The offset then shifts it
// without resizing.
Engine::RectTransform* Place(Engine::GameObject& object, Engine::Vec2 anchorMin,
                             Engine::Vec2 anchorMax, Engine::Vec2 offset = Engine::Vec2(0.0f)) {
    auto* rect = object.AddComponent<Engine::RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->sizeDelta = Engine::Vec2(0.0f);
    rect->anchoredPosition = offset;
    return rect;
}

Engine::Text* AddLabel(Engine::GameObject& object, const std::string& text, int size,
                       Engine::Color color) {
    auto* label = object.AddComponent<Engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->alignment = Engine::TextAnchor::MiddleCenter;
    return label;
}

// Accepts null because the lookups are passed straight in and the authored labels are optional.
void SetText(Engine::GameObject* object, const std::string& text) {
    if (!object) return;
    if (auto* label = object->GetComponent<Engine::Text>()) label->text = text;
}

}  // namespace

// The current level is tested first, since it also satisfies index <= reached. With current 3 and
// reached 5, index 3 is Current, 5 is Playable and 6 is Locked.
LevelButtonState HomeScreen::StateOf(int index, int current, int reached) {
    if (index == current) return LevelButtonState::Current;
    return index <= reached ? LevelButtonState::Playable : LevelButtonState::Locked;
}

// Rounds up: 40 levels give 59 / 20 = 2 pages and 41 give 60 / 20 = 3. No levels would give 0, and
// the minimum of 1 keeps the bounds in ShowPage's clamp in order.
int HomeScreen::PageCount(int levelCount) {
    return std::max(1, (levelCount + LEVELS_PER_PAGE - 1) / LEVELS_PER_PAGE);
}

// The early return is needed because clamp requires its upper bound not to be below the lower one.
// A stored 12 and a current 30 with 25 levels give 24.
int HomeScreen::ReachedIndex(int storedReached, int current, int levelCount) {
    if (levelCount <= 0) return 0;
    return std::clamp(std::max(storedReached, current), 0, levelCount - 1);
}

void HomeScreen::Start() {
    const int count = LevelManager::LevelCount();
    current_ = LevelManager::CurrentLevelIndex();
    Engine::Prefs& prefs = world().prefs;
    const int stored = prefs.GetInt(REACHED_KEY, 0);
    reached_ = ReachedIndex(stored, current_, count);
    // Writes only when something changes. The key test covers a first run, where the default 0 may
    // equal reached_ and the comparison alone would never create the key. With an empty catalogue
    // nothing is written, so a stored mark of 12 is not replaced by 0.
    if (count > 0 && (reached_ != stored || !prefs.HasKey(REACHED_KEY))) {
        prefs.SetInt(REACHED_KEY, reached_);
        prefs.Save();
    }
    pageCount_ = PageCount(count);
    settings_ = world().FindObjectOfType<SettingsPanel>();
    if (Engine::GameObject* title = FindDescendant(gameObject(), "HomeTitle")) BuildTitle(*title);
    if (Engine::GameObject* grid = FindDescendant(gameObject(), "LevelGrid")) BuildGrid(*grid);
    SetText(FindDescendant(gameObject(), "PlayLevelText"), "Level " + std::to_string(current_ + 1));
    BindButtons();
    // Must follow BuildGrid, which fills the list that ShowPage switches on and off, and the
    // setting of pageCount_. Current index 45 of 60 opens page 45 / 20 = 2, labelled "Page 3 / 3".
    // The inner max keeps the clamp valid with no levels.
    ShowPage(std::clamp(current_, 0, std::max(count - 1, 0)) / LEVELS_PER_PAGE);
}

// One letter per palette colour in turn, each over a soft shadow, as the snakes lie on the board.
void HomeScreen::BuildTitle(Engine::GameObject& title) {
    const std::string name = TITLE;
    const TangleColors::Palette& palette = TangleColors::All();
    // The ten characters of the title get a tenth of the width each, so "H" at index 7 spans 0.7
    // to 0.8.
    const float width = 1.0f / static_cast<float>(name.size());
    size_t colour = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // A space leaves its strip empty and uses up no colour: "H" takes the seventh colour, not
        // the eighth.
        if (name[i] == ' ') continue;
        const std::string letter(1, name[i]);
        const Engine::Vec2 min(width * static_cast<float>(i), 0.0f);
        const Engine::Vec2 max(width * static_cast<float>(i + 1), 1.0f);
        Engine::GameObject* shadow = world().CreateObject("TitleShadow_" + letter, &title);
        Place(*shadow, min, max, Engine::Vec2(6.0f, -10.0f));
        AddLabel(*shadow, letter, TITLE_FONT, TITLE_SHADOW);
        Engine::GameObject* glyph = world().CreateObject("TitleLetter_" + letter, &title);
        Place(*glyph, min, max);
        AddLabel(*glyph, letter, TITLE_FONT, palette[colour++ % palette.size()].second);
    }
}

void HomeScreen::BuildGrid(Engine::GameObject& grid) {
    const int count = LevelManager::LevelCount();
    // Buttons are added in level order, so a position in levelButtons_ is also the level index;
    // ShowPage relies on this.
    levelButtons_.reserve(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
        levelButtons_.emplace_back(MakeLevelButton(grid, index));
}

Engine::GameObject* HomeScreen::MakeLevelButton(Engine::GameObject& grid, int index) {
    // Index 26 has slot 6, so column 2 and row 1. Its anchors run from 0.25 * 2.06 = 0.515 to 0.25
    // * 2.94 = 0.735 across, and from 1 - 0.2 * 1.94 = 0.612 to 1 - 0.2 * 1.06 = 0.788 in height.
    // Subtracting from 1 gives row 0 the highest values.
    const int slot = index % LEVELS_PER_PAGE;
    const float column = static_cast<float>(slot % GRID_COLUMNS);
    const float row = static_cast<float>(slot / GRID_COLUMNS);
    const float w = 1.0f / GRID_COLUMNS;
    const float h = 1.0f / GRID_ROWS;
    Engine::GameObject* object =
        world().CreateObject("LevelButton_" + std::to_string(index + 1), &grid);
    Place(*object, {w * (column + BUTTON_GAP), 1.0f - h * (row + 1.0f - BUTTON_GAP)},
          {w * (column + 1.0f - BUTTON_GAP), 1.0f - h * (row + BUTTON_GAP)});
    auto* image = object->AddComponent<Engine::Image>();
    auto* button = object->AddComponent<Engine::Button>();
    Engine::GameObject* labelObject = world().CreateObject("Label", object);
    Place(*labelObject, {0.0f, 0.0f}, {1.0f, 1.0f});
    Engine::Text* label =
        AddLabel(*labelObject, std::to_string(index + 1), LEVEL_FONT, Engine::Color(1.0f));
    switch (StateOf(index, current_, reached_)) {
        case LevelButtonState::Current:
            image->color = TangleColors::GetColor("yellow");
            label->color = DARK_LABEL;
            break;
        case LevelButtonState::Playable:
            image->color = TangleColors::GetColor("green");
            label->color = DARK_LABEL;
            break;
        case LevelButtonState::Locked:
            image->color = LOCKED_COLOR;
            label->color = LOCKED_LABEL;
            // The lock rests on this flag: Pick itself does not compare the index with reached_.
            button->interactable = false;
            break;
    }
    // The listener keeps a handle instead of `this` and looks the screen up at each click, doing
    // nothing when there is none. The index is copied because the parameter is gone by then.
    const Engine::Handle<HomeScreen> self(this);
    button->onClick.AddListener([self, index] {
        if (HomeScreen* home = self.Get()) home->Pick(index);
    });
    return object;
}

// The page listeners may ask for a page one step beyond either end, since ShowPage clamps the
// number.
void HomeScreen::BindButtons() {
    const Engine::Handle<HomeScreen> self(this);
    OnClick(FindButton(gameObject(), "PlayButton"), [self] {
        if (HomeScreen* home = self.Get()) home->Play();
    });
    OnClick(FindButton(gameObject(), "PagePrevButton"), [self] {
        if (HomeScreen* home = self.Get()) home->ShowPage(home->page_ - 1);
    });
    OnClick(FindButton(gameObject(), "PageNextButton"), [self] {
        if (HomeScreen* home = self.Get()) home->ShowPage(home->page_ + 1);
    });
    OnClick(FindButton(gameObject(), "SettingsButton"), [self] {
        HomeScreen* home = self.Get();
        if (SettingsPanel* settings = home ? home->settings_.Get() : nullptr) settings->Open();
    });
}

void HomeScreen::ShowPage(int page) {
    page_ = std::clamp(page, 0, pageCount_ - 1);
    for (size_t i = 0; i < levelButtons_.size(); ++i) {
        // Integer division gives the button's page: index 19 is on page 0 and index 20 on page 1.
        if (Engine::GameObject* button = levelButtons_[i].Get())
            button->SetActive(static_cast<int>(i) / LEVELS_PER_PAGE == page_);
    }
    SetText(FindDescendant(gameObject(), "PageLabel"),
            "Page " + std::to_string(page_ + 1) + " / " + std::to_string(pageCount_));
    if (Engine::Button* prev = FindButton(gameObject(), "PagePrevButton"))
        prev->interactable = page_ > 0;
    if (Engine::Button* next = FindButton(gameObject(), "PageNextButton"))
        next->interactable = page_ < pageCount_ - 1;
}

void HomeScreen::OnEvent(const Engine::InputEvent& event) {
    if (event.type != Engine::InputEvent::Type::KeyDown || event.key != Engine::Key::Escape) return;
    if (SettingsPanel* settings = settings_.Get()) settings->Close();
}

void HomeScreen::Pick(int index) {
    // The index has to be stored before the scene is loaded, or the game would open on the level
    // stored earlier.
    LevelManager::GoToLevel(index);
    world().LoadScene(GAME_SCENE);
}

void HomeScreen::Play() {
    world().LoadScene(GAME_SCENE);
}

}  // namespace Brisklane
