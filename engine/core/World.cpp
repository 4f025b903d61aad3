/*
 * Owns the objects and runs the game frame by frame. Step advances the clock, delivers events,
 * starts and updates components, resumes routines, and only then frees what was destroyed, so
 * pointers survive the callbacks. Destroy and LoadScene therefore just record a request. The list
 * components_ holds plain pointers in registration order, which is also the order of events, Start
 * and Update. The objects own the components, so an entry has to leave that list before its
 * component is freed.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace Engine {
namespace {
World* g_current = nullptr;
constexpr int kPersistentScene = 0;
// Frame steps and waits are floats summed into a double clock, so three steps of 0.1f fall
// a few nanoseconds short of a 0.3f wait; a wait this close to its end counts as over.
constexpr double kWaitTolerance = 1e-5;
}  // namespace

// The newest world becomes the current one and its destructor brings back the previous one, so
// nested worlds have to be destroyed in reverse order of creation.
World::World() : previous_(g_current) {
    g_current = this;
    components_.reserve(256);
    routines_.reserve(32);
}

World::~World() {
    for (auto& entry : routines_) {
        // Coroutine frames go first, while the components their locals may refer to still exist.
        if (entry.handle) entry.handle.destroy();
    }
    routines_.clear();
    // A copy, because the callbacks run by DestroyTree may add or remove roots.
    const std::vector<GameObject*> roots = roots_;
    for (GameObject* root : roots)
        DestroyTree(root);
    objects_.clear();
    g_current = previous_;
}

World* World::Current() {
    return g_current;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    objects_.push_back(std::move(object));
    if (parent) {
        raw->parent_ = parent;
        raw->sceneId_ = parent->sceneId_;
        parent->children_.push_back(raw);
        raw->RefreshActiveInHierarchy();
    } else {
        raw->sceneId_ = activeSceneId_;
        roots_.push_back(raw);
    }
    return raw;
}

// Only the object itself is marked here; FlushDestroyed extends the mark to its subtree.
void World::Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    object->destroyPending_ = true;
    anyDestroyPending_ = true;
}

void World::Destroy(Component* component) {
    if (!component) return;
    pendingComponentDestroys_.push_back(component);
    anyDestroyPending_ = true;
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->parent_) {
        Log::Warning("DontDestroyOnLoad only works for root objects: " + object->name);
        return;
    }
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // UnloadActiveScene picks roots by the active scene's id, so a different id is what keeps
        // this tree.
        o->sceneId_ = kPersistentScene;
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
}

GameObject* World::Find(std::string_view name) const {
    for (const auto& object : objects_) {
        if (object->name == name && object->activeInHierarchy() && !object->destroyPending_) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> result;
    VisitRootObjects([&result](GameObject* root) {
        result.push_back(root);
        return false;
    });
    return result;
}

void World::RegisterComponent(Component* component, bool awakeNow) {
    components_.push_back(component);
    if (awakeNow && !suppressAwake_ && component->owner_->activeInHierarchy()) {
        AwakeAndEnable(component);
    }
}

// Awake runs once in a component's life, OnEnable on each call that finds it active. The
// conditions are tested after Awake, which may itself disable the component or destroy its object.
void World::AwakeAndEnable(Component* c) {
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->enabled_ && c->owner_->activeInHierarchy() && !c->owner_->destroyPending_) {
        c->OnEnable();
    }
}

void World::LoadScene(const std::string& name) {
    // A second request in the same frame replaces the first.
    pendingScene_ = name;
}

bool World::LoadSceneNow(const std::string& name) {
    const std::string file = "Scenes/" + name + ".json";
    const auto text = assets.ReadText(file);
    if (!text) {
        Log::Error("Scene '" + name + "' not found: cannot read " + assets.Resolve(file).string());
        return false;
    }
    SceneLoader loader(*this, assets.Resolve(file).string());
    auto description = loader.Parse(*text);
    // Nothing has been unloaded yet, so a missing or malformed file leaves the current scene
    // running. A false result from Instantiate below is different: the new scene is then in place
    // with some fields unread.
    if (!description) return false;
    UnloadActiveScene();
    // Set before Instantiate, because CreateObject stamps this id on each new root.
    activeSceneId_ = nextSceneId_++;
    activeSceneName_ = name;
    sceneLoadedThisFrame_ = true;
    return loader.Instantiate(*description);
}

void World::UnloadActiveScene() {
    std::vector<GameObject*> doomed;
    for (GameObject* root : roots_) {
        if (root->sceneId_ == activeSceneId_) doomed.push_back(root);
    }
    for (GameObject* root : doomed)
        root->destroyPending_ = true;
    if (!doomed.empty()) anyDestroyPending_ = true;
    // Frees the old scene now, so nothing of it can be found from the new one.
    FlushDestroyed();
}

void World::Step(float deltaTime, float unscaledDeltaTime) {
    sceneLoadedThisFrame_ = false;
    // With timeScale 0 the step is 0: Update still runs, but game-time waits make no progress.
    time.deltaTime = deltaTime * time.timeScale;
    time.time += time.deltaTime;
    // A negative value means that no separate unscaled step was given.
    time.unscaledTime += unscaledDeltaTime < 0.0f ? deltaTime : unscaledDeltaTime;
    time.frameCount++;
    DispatchEvents();
    StartPending();
    UpdateAll();
    RunRoutines();
    if (onLateUpdate) onLateUpdate();
    FlushDestroyed();
    if (pendingScene_) {
        // Copied and cleared before loading, so a LoadScene call from the new scene's Awake or
        // Start is kept for the end of the next frame.
        const std::string name = *pendingScene_;
        pendingScene_.reset();
        LoadSceneNow(name);
        // Started before the frame is drawn, so no frame shows the scene's authored state.
        StartPending();
        FlushDestroyed();
    }
}

void World::DispatchEvents() {
    for (const InputEvent& event : input.events()) {
        // Components added by a handler miss this event but can get the next one. Access by index
        // survives the vector growing.
        const size_t count = components_.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = components_[i];
            if (c->awoken_ && c->isActiveAndEnabled()) c->OnEvent(event);
        }
    }
}

void World::StartPending() {
    // The size is read again on every turn, so a component added by a Start is started in this
    // same pass.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->started_ && c->awoken_ && c->isActiveAndEnabled() && !c->owner_->destroyPending_) {
            c->started_ = true;
            c->Start();
        }
    }
}

void World::UpdateAll() {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->Update();
    }
}

void World::AddRoutine(Component* owner, Routine routine) {
    Routine::HandleType handle = routine.Release();
    if (!handle) return;
    // A routine runs up to its first wait when it is called, so one without a wait is already
    // finished here.
    if (handle.done()) {
        handle.destroy();
        return;
    }
    routines_.push_back({Handle<Component>(owner), handle});
}

void World::StopRoutines(const Component* owner) {
    // Only forget the owner here: a routine may be stopping itself while it runs, so its frame
    // is destroyed by the next routine pass.
    for (auto& entry : routines_) {
        if (entry.owner.Get() == owner) entry.owner = nullptr;
    }
}

void World::RunRoutines() {
    // Routines added during this pass wait for the next one.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!routines_[i].owner) continue;
        Routine::HandleType handle = routines_[i].handle;
        const auto& p = handle.promise();
        // Both bounds must be met. After WaitSeconds{0.5f} at time 2.0 in frame 10, the routine
        // resumes in the first frame from 11 on whose time is at least 2.49999.
        if (time.frameCount < p.resumeAtFrame || time.time + kWaitTolerance < p.resumeAtTime) {
            continue;
        }
        handle.resume();
        // Looked up by index again, because the resumed routine may have added another and moved
        // the vector's storage.
        if (handle.done()) routines_[i].owner = nullptr;
    }
    std::erase_if(routines_, [](RoutineEntry& entry) {
        if (entry.owner) return false;
        entry.handle.destroy();
        return true;
    });
}

// Runs the callbacks, parents before children, but frees nothing; the memory goes once the whole
// tree has been told.
void World::DestroyTree(GameObject* object) {
    for (auto& component : object->components_) {
        Component* c = component.get();
        StopRoutines(c);
        if (c->awoken_) {
            if (c->enabled_ && object->activeInHierarchy()) c->OnDisable();
            c->OnDestroy();
        }
    }
    const std::vector<GameObject*> children = object->children_;
    for (GameObject* child : children)
        DestroyTree(child);
}

void World::RemoveRoot(GameObject* object) {
    std::erase(roots_, object);
}

void World::FlushDestroyed() {
    // Callbacks below may destroy more. The flag is cleared first, so such a request sets it again
    // and brings another round.
    while (anyDestroyPending_) {
        anyDestroyPending_ = false;
        doomedComponents_.clear();
        // The swap leaves an empty queue for requests made by callbacks, so the list being walked
        // does not change.
        doomedComponents_.swap(pendingComponentDestroys_);
        for (const Handle<Component>& handle : doomedComponents_) {
            Component* c = handle.Get();
            if (!c) continue;
            GameObject* owner = c->owner_;
            auto& list = owner->components_;
            auto it =
                std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it == list.end()) continue;
            StopRoutines(c);
            if (c->awoken_) {
                if (c->isActiveAndEnabled()) c->OnDisable();
                c->OnDestroy();
            }
            std::erase(components_, c);
            // Searched again, because OnDisable or OnDestroy may have added components and made
            // the earlier iterator invalid.
            list.erase(std::find_if(list.begin(), list.end(),
                                    [c](const auto& p) { return p.get() == c; }));
        }
        doomedComponents_.clear();
        // Top-most doomed objects: their whole subtree goes with them.
        std::vector<GameObject*>& doomedRoots = doomedRoots_;
        doomedRoots.clear();
        for (const auto& object : objects_) {
            if (!object->destroyPending_) continue;
            bool ancestorDoomed = false;
            for (GameObject* p = object->parent_; p; p = p->parent_) {
                if (p->destroyPending_) ancestorDoomed = true;
            }
            // If a parent and its child are both marked, only the parent is listed; otherwise the
            // child's callbacks would run twice.
            if (!ancestorDoomed) doomedRoots.push_back(object.get());
        }
        if (doomedRoots.empty()) continue;
        for (GameObject* root : doomedRoots) {
            if (!root->components_.empty() || !root->children_.empty()) DestroyTree(root);
        }
        // Mark whole subtrees, detach the roots, then free everything marked.
        for (GameObject* root : doomedRoots) {
            std::vector<GameObject*>& stack = doomedStack_;
            stack.assign(1, root);
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                o->destroyPending_ = true;
                stack.insert(stack.end(), o->children_.begin(), o->children_.end());
            }
            if (root->parent_) {
                // A surviving parent must not keep a pointer to the freed child.
                std::erase(root->parent_->children_, root);
            } else {
                RemoveRoot(root);
            }
        }
        // Has to come before the objects are erased, since the test reads each component's owner.
        std::erase_if(components_, [](Component* c) { return c->owner_->destroyPending_; });
        std::erase_if(objects_, [](const auto& o) { return o->destroyPending_; });
    }
    // Removes the routines that StopRoutines cut off from their owners above.
    std::erase_if(routines_, [](RoutineEntry& entry) {
        if (entry.owner) return false;
        entry.handle.destroy();
        return true;
    });
}

}  // namespace Engine
