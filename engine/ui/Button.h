// Buttons and their click event. Listeners come in two kinds kept apart: persistent ones,
// authored in the scene file, and runtime ones, added in code.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Graphics.h"

namespace Engine {

// Named operations a persistent listener may call on its target object, e.g. a component's
// click handler: SceneActions::RegisterMethod<LoseWinPanelManager>("OnRetryClicked",
// &LoseWinPanelManager::OnRetryClicked). "SetActive" (argument true/false) is built in.
class SceneActions {
public:
    // Runs the action on `target`; false when it does not apply to that object.
    using Action = std::function<bool(GameObject& target, const nlohmann::json& argument)>;

    static void Register(const std::string& method, Action action);
    static bool Has(const std::string& method);
    // Calls every registered action of that name on the target; false when none applied.
    static bool Invoke(const std::string& method, GameObject& target, const nlohmann::json& arg);

    // Calls `method` on the first component of type T on the target.
    template <class T>
    static void RegisterMethod(const std::string& method, void (T::*member)()) {
        Register(method, [member](GameObject& target, const nlohmann::json&) {
            T* component = target.GetComponent<T>();
            if (!component) return false;
            (component->*member)();
            return true;
        });
    }
};

// An authored listener: a method name called on an object of the scene.
struct PersistentListener {
    std::string targetPath;  // from a root of the scene, "Canvas/Panel"
    std::string method;
    nlohmann::json argument;
    Handle<GameObject> target;  // resolved when the button wakes
};

class ClickEvent {
public:
    // Adds a runtime listener; returns an id for RemoveListener.
    int AddListener(std::function<void()> listener) { return runtime_.Add(std::move(listener)); }
    void RemoveListener(int id) { runtime_.Remove(id); }
    // Removes the runtime listeners; the authored ones stay.
    void RemoveAllListeners() { runtime_.RemoveAll(); }
    // Removes both kinds.
    void RemoveAllListenersIncludingPersistent();

    size_t runtimeListenerCount() const { return runtime_.Count(); }
    size_t persistentListenerCount() const { return persistent_.size(); }
    // Persistent listeners first, in authored order, then runtime ones in the order added.
    void Invoke() const;

    std::vector<PersistentListener>& persistentListeners() { return persistent_; }

private:
    std::vector<PersistentListener> persistent_;
    Event<> runtime_;
};

// Tints applied to the target graphic per state; the disabled one dims it.
struct ColorBlock {
    Color normalColor{1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Button : public Component {
public:
    bool interactable = true;
    // The graphic tinted by state; null uses the Graphic on the button's own object.
    Handle<Graphic> targetGraphic;
    ColorBlock colors;
    ClickEvent onClick;

    // A click as a pointer would deliver it: nothing unless the button is active, enabled
    // and interactable; then onClick runs.
    // Returns whether the click was delivered.
    bool Press();
    bool IsInteractable() const;
    // The graphic that shows the button's state (targetGraphic or the own object's).
    Graphic* graphic() const;
    // The tint for the current state; set on the target graphic before each draw.
    Color CurrentTint() const;
    void SetPressedLook(bool pressed) { pressedLook_ = pressed; }

    // Resolves the authored listeners' targets. The whole scene exists by then, and a button
    // shown in one frame can be clicked before the next frame's start calls.
    void Awake() override;
    // Scene fields: "interactable", "targetGraphic" (object path), "onClick":
    // [{"target": "Path/To/Object", "method": "Name", "argument": <optional>}].
    void Deserialize(FieldReader& reader) override;

private:
    bool pressedLook_ = false;
};

// Sets every button's state tint on its target graphic (called once per frame before drawing).
void ApplyButtonTints(const World& world);

}  // namespace Engine
