/*
 * Searches a screen's object tree by name and hands a null on at every stage, so a lookup's result
 * can go straight to OnClick even when the piece is missing.
 */
#include "game/UiLookup.h"

namespace Brisklane {

Engine::GameObject* FindDescendant(const Engine::GameObject& root, std::string_view name) {
    for (Engine::GameObject* child : root.children()) {
        // With duplicate names the first in child order wins, though a match deep under an earlier
        // child comes before a later sibling.
        if (child->name == name) return child;
        if (Engine::GameObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

Engine::Button* FindButton(const Engine::GameObject& root, std::string_view name) {
    Engine::GameObject* object = FindDescendant(root, name);
    return object ? object->GetComponent<Engine::Button>() : nullptr;
}

Engine::Text* FindButtonLabel(const Engine::GameObject& root, std::string_view name) {
    Engine::GameObject* object = FindDescendant(root, name);
    Engine::GameObject* label = object ? FindDescendant(*object, "Label") : nullptr;
    return label ? label->GetComponent<Engine::Text>() : nullptr;
}

void OnClick(Engine::Button* button, std::function<void()> action) {
    if (button) button->onClick.AddListener(std::move(action));
}

}  // namespace Brisklane
