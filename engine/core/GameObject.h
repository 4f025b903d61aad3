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

class Transform;

// A local value of a transform. It reads as the value itself; every assignment marks the world
// values of its transform and of the transforms below stale, so they are worked out again on the
// next query and not on every one.
template <class T>
class LocalValue {
public:
    LocalValue(Transform& owner, const T& initial) : owner_(owner), value_(initial) {}
    LocalValue(const LocalValue&) = delete;
    LocalValue& operator=(const LocalValue& other) { return *this = other.value_; }
    inline LocalValue& operator=(const T& value);

    operator const T&() const { return value_; }
    const T& value() const { return value_; }
    friend bool operator==(const LocalValue& a, const T& b) { return a.value_ == b; }

private:
    Transform& owner_;
    T value_;
};

// Local position, rotation and scale relative to the parent; world values follow the chain.
// The world matrix, rotation and scale are kept from the last query until a local value of
// this transform or of one above it changes, or the transform is moved to another parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    LocalValue<Vec3> localPosition{*this, Vec3(0.0f)};
    LocalValue<Quat> localRotation{*this, Quat(1.0f, 0.0f, 0.0f, 0.0f)};
    LocalValue<Vec3> localScale{*this, Vec3(1.0f)};

    void SetLocalEulerAngles(const Vec3& degrees) { localRotation = QuatFromEuler(degrees); }

    Mat4 LocalMatrix() const;
    const Mat4& LocalToWorldMatrix() const;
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

    // Marks the world values of this transform and of every transform below it stale.
    void MarkWorldStale();

private:
    // Works the world values out again from the parent's, when they are stale.
    void Refresh() const;
    const Mat4& WorldToLocalMatrix() const;

    GameObject& owner_;
    mutable Mat4 localToWorld_{1.0f};
    mutable Mat4 worldToLocal_{1.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
    // A stale transform has only stale transforms below it, so marking stops at one.
    mutable bool worldStale_ = true;
    mutable bool inverseStale_ = true;
};

template <class T>
LocalValue<T>& LocalValue<T>::operator=(const T& value) {
    value_ = value;
    owner_.MarkWorldStale();
    return *this;
}

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return world_; }
    std::string name;
    std::string tag;
    Transform transform{*this};

    bool activeSelf() const { return activeSelf_; }
    // Active itself and below active parents; kept up to date by SetActive and SetParent.
    bool activeInHierarchy() const { return activeInHierarchy_; }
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
    // Works activeInHierarchy out again for this object and everything below it.
    void RefreshActiveInHierarchy();

    World& world_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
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
