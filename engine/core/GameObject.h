// Scene objects: a name, a transform in a parent/child hierarchy, activation and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace Engine {

class Component;
class GameObject;
class World;

// Local position, rotation and scale relative to the parent; world values follow the chain.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    Vec3 localPosition{0.0f};
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};

    void SetLocalEulerAngles(const Vec3& degrees) { localRotation = QuatFromEuler(degrees); }

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorldMatrix() const;
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    // The child at a slash-separated path of names ("MainPanel/Header/Label"), or null.
    Transform* Find(std::string_view path) const;
    size_t childCount() const;
    Transform* GetChild(size_t index) const;

private:
    GameObject& owner_;
};

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return world_; }
    std::string name;
    std::string tag;
    Transform transform{*this};

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activation change; components below get their enable/disable calls.
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Re-parents keeping the local transform values; null makes it a root of its scene.
    void SetParent(GameObject* parent);

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool destroyPending() const { return destroyPending_; }

private:
    friend class World;
    friend class SceneLoader;
    Component* AttachComponent(std::unique_ptr<Component> component);
    void PropagateActivation(bool nowActive);

    World& world_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    int sceneId_ = 0;
};

}  // namespace Engine

#include "engine/core/Component.h"

namespace Engine {

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (GameObject* child : children_) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_) {
        if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    }
    for (GameObject* child : children_)
        child->GetComponentsInChildren(out, includeInactive);
}

}  // namespace Engine
