// The engine's run-time state: every scene object, the active scene, the frame loop and the
// process services (clock, input, random numbers, preferences, assets, screen size).
// One World is current at a time; it is what static services and routines talk to.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace Engine {

class SceneLoader;

struct ScreenSize {
    int width = 540;
    int height = 960;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that engine services talk to; set while a World exists.
    static World* Current();

    Time time;
    Input input;
    Random random;
    Prefs prefs;
    Assets assets;
    ScreenSize screen;

    // Objects. A new object is a root of the active scene unless a parent is given.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Deferred to the end of the frame; the object's children go with it.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Moves a root object out of the active scene so that scene loads keep it.
    void DontDestroyOnLoad(GameObject* object);

    // The first object active in the hierarchy whose name is exactly `name`, in creation order.
    GameObject* Find(std::string_view name) const;
    // The first enabled component of type T on an active object, in creation order.
    template <class T>
    T* FindObjectOfType() const;
    // Root objects of the active scene, in their order (active or not).
    std::vector<GameObject*> RootObjects() const;
    // Calls `visit(root)` with the same roots in the same order until a call returns true.
    template <class Visit>
    void VisitRootObjects(Visit visit) const;
    const std::vector<Component*>& AllComponents() const { return components_; }

    // Scenes. LoadScene takes effect at the end of the current frame (asked for between frames,
    // at the end of the next one); everything of the old scene is destroyed except objects kept
    // across loads, and the new scene's components start in that same frame, before it is
    // drawn. A scene loaded with LoadSceneNow starts in the next frame, before its updates.
    void LoadScene(const std::string& name);
    // Loads the scene now; false with a log line when it cannot be read.
    bool LoadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return activeSceneName_; }
    // True in the frame in which a scene was loaded (for the trace).
    bool sceneLoadedThisFrame() const { return sceneLoadedThisFrame_; }
    std::optional<std::string> pendingSceneLoad() const { return pendingScene_; }

    // One frame: clock, events, starts, updates, routines, destroys, scene load and its starts.
    void Step(float deltaTime, float unscaledDeltaTime = -1.0f);

    // Routine bookkeeping used by Component.
    void AddRoutine(Component* owner, Routine routine);
    void StopRoutines(const Component* owner);
    size_t routineCount() const { return routines_.size(); }

    // Hook for platform layers: called after the updates and routines of every frame.
    std::function<void()> onLateUpdate;

private:
    friend class GameObject;
    friend class Component;
    friend class SceneLoader;

    struct RoutineEntry {
        Handle<Component> owner;
        Routine::HandleType handle;
    };

    void RegisterComponent(Component* component, bool awakeNow);
    void AwakeAndEnable(Component* component);
    void DispatchEvents();
    void StartPending();
    void UpdateAll();
    void RunRoutines();
    void FlushDestroyed();
    void DestroyTree(GameObject* object);
    void UnloadActiveScene();
    void RemoveRoot(GameObject* object);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;
    std::vector<Handle<Component>> pendingComponentDestroys_;
    // Kept between frames, so that freeing objects at the end of a frame allocates nothing.
    std::vector<Handle<Component>> doomedComponents_;
    std::vector<GameObject*> doomedRoots_;
    std::vector<GameObject*> doomedStack_;
    std::vector<RoutineEntry> routines_;
    std::string activeSceneName_;
    int activeSceneId_ = 1;
    int nextSceneId_ = 2;
    std::optional<std::string> pendingScene_;
    bool sceneLoadedThisFrame_ = false;
    bool suppressAwake_ = false;
    bool anyDestroyPending_ = false;
    World* previous_ = nullptr;
};

template <class Visit>
void World::VisitRootObjects(Visit visit) const {
    for (GameObject* root : roots_) {
        if (root->sceneId_ == activeSceneId_ && visit(root)) return;
    }
}

template <class T>
T* World::FindObjectOfType() const {
    for (Component* c : components_) {
        if (!c->isActiveAndEnabled() || c->gameObject().destroyPending()) continue;
        if (auto* typed = dynamic_cast<T*>(c)) return typed;
    }
    return nullptr;
}

}  // namespace Engine
