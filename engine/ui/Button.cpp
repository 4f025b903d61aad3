/*
 * Connects click listeners authored in a scene to named actions held in one process-wide table.
 * Deserialize accepts only method names already in that table, so actions must be registered
 * before a scene that uses them is read. Awake then turns target paths into handles, and Press
 * runs the click event when the button is interactable. Tinting is a separate path that copies
 * each button's state colour to its graphic.
 */
#include "engine/ui/Button.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

// A multimap, because several component types can register the same method name. Being a
// function-local static, the table is built on first use, so registration during static
// initialisation works too.
std::multimap<std::string, SceneActions::Action>& Actions() {
    static std::multimap<std::string, SceneActions::Action> actions = [] {
        std::multimap<std::string, SceneActions::Action> builtIn;
        builtIn.emplace("SetActive", [](GameObject& target, const nlohmann::json& argument) {
            // A missing or non-boolean argument activates the target.
            target.SetActive(argument.is_boolean() ? argument.get<bool>() : true);
            return true;
        });
        return builtIn;
    }();
    return actions;
}

GameObject* FindByPath(const World& world, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (GameObject* root : world.RootObjects()) {
        // Root names need not be unique: for "Canvas/Panel", a first "Canvas" without a "Panel"
        // does not end the search.
        if (root->name != first) continue;
        if (slash == std::string::npos) return root;
        if (Transform* t = root->transform.Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace

void SceneActions::Register(const std::string& method, Action action) {
    Actions().emplace(method, std::move(action));
}

bool SceneActions::Has(const std::string& method) {
    return Actions().contains(method);
}

bool SceneActions::Invoke(const std::string& method, GameObject& target,
                          const nlohmann::json& argument) {
    bool applied = false;
    auto [begin, end] = Actions().equal_range(method);
    // The call stands to the left of || so that it runs even after an earlier action has applied.
    // Swapped, the loop would stop calling actions at the first success.
    for (auto it = begin; it != end; ++it)
        applied = it->second(target, argument) || applied;
    return applied;
}

void ClickEvent::RemoveAllListenersIncludingPersistent() {
    persistent_.clear();
    runtime_.RemoveAll();
}

void ClickEvent::Invoke() const {
    // Iterates over a copy, since an action may clear or extend the list while the loop runs.
    const auto persistent = persistent_;
    for (const PersistentListener& listener : persistent) {
        // A listener whose target was not resolved is skipped; the others still run.
        if (GameObject* target = listener.target.Get()) {
            SceneActions::Invoke(listener.method, *target, listener.argument);
        }
    }
    runtime_.Invoke();
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return gameObject().GetComponent<Graphic>();
}

Color Button::CurrentTint() const {
    // The disabled colour wins over the pressed look, so a button disabled while held shows as
    // disabled.
    if (!interactable) return colors.disabledColor;
    return pressedLook_ ? colors.pressedColor : colors.normalColor;
}

void Button::Awake() {
    for (PersistentListener& listener : onClick.persistentListeners()) {
        if (listener.target) continue;
        listener.target = FindByPath(world(), listener.targetPath);
        // The unresolved listener stays in the list and still counts in persistentListenerCount();
        // it just does nothing on a click.
        if (!listener.target) {
            Log::Error("Button " + gameObject().name + ": onClick target '" + listener.targetPath +
                       "' is not in the scene");
        }
    }
}

void Button::Deserialize(FieldReader& reader) {
    reader.Read("interactable", interactable);
    Handle<GameObject> graphicObject;
    reader.Read("targetGraphic", graphicObject);
    if (graphicObject) {
        targetGraphic = graphicObject->GetComponent<Graphic>();
        // The handle is null here, so graphic() falls back to the button's own object.
        if (!targetGraphic) reader.Fail("targetGraphic", "object has no Image or Text");
    }
    const nlohmann::json* listeners = reader.Raw("onClick");
    if (!listeners) return;
    if (!listeners->is_array()) {
        reader.Fail("onClick", "expected a list of {\"target\": path, \"method\": name}");
        return;
    }
    for (const auto& entry : *listeners) {
        if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string() ||
            !entry.contains("method") || !entry["method"].is_string()) {
            // A bad entry is reported and skipped on its own, so the valid listeners around it are
            // kept.
            reader.Fail("onClick", "each listener needs a \"target\" path and a \"method\" name");
            continue;
        }
        const std::string method = entry["method"].get<std::string>();
        // Checked at load so that a misspelled name appears as a field error instead of a click
        // that silently does nothing.
        if (!SceneActions::Has(method)) {
            reader.Fail("onClick", "no scene action named '" + method + "'");
            continue;
        }
        // The values follow the member order of PersistentListener. An absent argument becomes
        // JSON null, and the empty handle waits for Awake.
        onClick.persistentListeners().push_back({entry["target"].get<std::string>(),
                                                 method,
                                                 entry.value("argument", nlohmann::json()),
                                                 {}});
    }
}

void ApplyButtonTints(const World& world) {
    for (Component* c : world.AllComponents()) {
        auto* button = dynamic_cast<Button*>(c);
        if (!button) continue;
        if (Graphic* g = button->graphic()) g->stateTint = button->CurrentTint();
    }
}

}  // namespace Engine
