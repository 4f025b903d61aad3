// Components: behaviour attached to a scene object, with the engine's life-cycle calls.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class World;
class FieldReader;
struct InputEvent;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a routine owned by this component; it runs at once up to its first wait.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Life cycle, called by the engine on the main thread.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    // Input and interface events, possibly several per frame, before the updates.
    virtual void OnEvent(const InputEvent&) {}

    // Authored field values from a scene file; report problems through the reader.
    virtual void Deserialize(FieldReader&) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
};

}  // namespace Engine
