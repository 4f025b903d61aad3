// Finding the authored pieces of a screen by name below its root, active or not.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"

namespace Brisklane {

// Depth first below `root` (root excluded), each child before its own children; null when none.
Engine::GameObject* FindDescendant(const Engine::GameObject& root, std::string_view name);
// The button of the named descendant, or null.
Engine::Button* FindButton(const Engine::GameObject& root, std::string_view name);
// The text of the "Label" child of the named descendant, or null.
Engine::Text* FindButtonLabel(const Engine::GameObject& root, std::string_view name);
// Adds a click listener when the button exists.
void OnClick(Engine::Button* button, std::function<void()> action);

}  // namespace Brisklane
