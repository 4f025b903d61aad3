/*
 * Keeps the scene tree, with world transforms cached from local ones and activation passed down to
 * components. A changed local value or a new parent marks the caches stale down the tree, and the
 * next query refreshes them through the parents. An activation change first updates
 * activeInHierarchy for the whole subtree and only then calls the components, so their hooks
 * already see the new state.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"

namespace Engine {

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform : nullptr;
}

Mat4 Transform::LocalMatrix() const {
    // A point is scaled first, then rotated, then moved.
    Mat4 m = glm::translate(Mat4(1.0f), localPosition.value());
    m *= glm::mat4_cast(localRotation.value());
    return glm::scale(m, localScale.value());
}

void Transform::MarkWorldStale() {
    if (worldStale_) return;
    worldStale_ = true;
    inverseStale_ = true;
    for (GameObject* child : owner_.children())
        child->transform.MarkWorldStale();
}

void Transform::Refresh() const {
    if (!worldStale_) return;
    if (const Transform* p = parent()) {
        // The parent's LocalToWorldMatrix call refreshes the parent first; only after it may the
        // parent's cached rotation and scale be read directly below.
        localToWorld_ = p->LocalToWorldMatrix() * LocalMatrix();
        worldRotation_ = p->worldRotation_ * localRotation.value();
        // Multiplied axis by axis, so below a rotated and unevenly scaled parent this only
        // approximates what the matrix does.
        worldScale_ = p->worldScale_ * localScale.value();
    } else {
        localToWorld_ = LocalMatrix();
        worldRotation_ = localRotation;
        worldScale_ = localScale;
    }
    worldStale_ = false;
}

const Mat4& Transform::LocalToWorldMatrix() const {
    Refresh();
    return localToWorld_;
}

const Mat4& Transform::WorldToLocalMatrix() const {
    Refresh();
    // The inverse has its own flag, so it is computed only when asked for and not on every
    // refresh.
    if (inverseStale_) {
        worldToLocal_ = glm::inverse(localToWorld_);
        inverseStale_ = false;
    }
    return worldToLocal_;
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    // Goes through the parent's matrix alone, so reading a position leaves this transform's own
    // cache as it is.
    return p ? p->TransformPoint(localPosition) : localPosition.value();
}

Quat Transform::rotation() const {
    Refresh();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    Refresh();
    return worldScale_;
}

void Transform::SetPosition(const Vec3& world) {
    const Transform* p = parent();
    // Below an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local x = 2.
    localPosition = p ? Vec3(p->WorldToLocalMatrix() * Vec4(world, 1.0f)) : world;
}

void Transform::SetRotation(const Quat& world) {
    const Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse must be multiplied from the
    // left.
    localRotation = p ? glm::inverse(p->rotation()) * world : world;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorldMatrix() * Vec4(local, 1.0f));
}

// An empty path gives this transform. The first child with a matching name is followed without
// going back, so a later sibling of the same name is not searched. Inactive objects are found too.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* current = &owner_;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view piece = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (const GameObject* child : current->children()) {
            if (child->name == piece) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(&current->transform);
}

size_t Transform::childCount() const {
    return owner_.children().size();
}

Transform* Transform::GetChild(size_t index) const {
    const auto& kids = owner_.children();
    return index < kids.size() ? &kids[index]->transform : nullptr;
}

GameObject::GameObject(World& world, std::string objectName)
    : name(std::move(objectName)), world_(world) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActiveInHierarchy() {
    // Reads the parent's stored flag, so parents must be worked out before their children.
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (GameObject* child : children_)
        child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    // Below an inactive parent the effective state does not change, so no component is called.
    if (parentActive) PropagateActivation(active);
}

void GameObject::PropagateActivation(bool nowActive) {
    // Indexed, with the size read again each round, because a hook may add components and
    // invalidate iterators.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (nowActive) {
            if (!world_.suppressAwake_) world_.AwakeAndEnable(c);
        } else {
            world_.StopRoutines(c);
            // OnDisable goes only to components that are enabled and have had Awake, while
            // routines stop for disabled ones as well.
            if (c->enabled_ && c->awoken_) c->OnDisable();
        }
        // Awake may have deactivated this object again; its children keep their state then.
        if (activeInHierarchy() != nowActive) return;
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        // A child switched off itself stays inactive either way, so its whole branch is skipped.
        if (children_[i]->activeSelf_) children_[i]->PropagateActivation(nowActive);
    }
}

void GameObject::SetParent(GameObject* newParent) {
    if (newParent == parent_) return;
    for (const GameObject* p = newParent; p; p = p->parent_) {
        assert(p != this && "SetParent: an object cannot become its own descendant");
        // Without assertions a move that would form a cycle leaves the tree unchanged.
        if (p == this) return;
    }
    // Taken before the move, to compare with the state under the new parent.
    const bool wasActive = activeInHierarchy();
    if (parent_) {
        std::erase(parent_->children_, this);
    } else {
        world_.RemoveRoot(this);
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        sceneId_ = parent_->sceneId_;
    } else {
        world_.roots_.push_back(this);
    }
    RefreshActiveInHierarchy();
    transform.MarkWorldStale();
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive && activeSelf_) PropagateActivation(nowActive);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner is set and the component stored before registration, so code called from there can
    // already reach its object and World.
    raw->owner_ = this;
    components_.push_back(std::move(component));
    world_.RegisterComponent(raw, true);
    return raw;
}

}  // namespace Engine
