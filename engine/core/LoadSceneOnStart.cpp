/*
 * Asks the world to load the scene named in the component's data; an empty name is logged as an
 * error and loads nothing.
 */
#include "engine/core/LoadSceneOnStart.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Engine {

void LoadSceneOnStart::Start() {
    if (sceneName.empty()) {
        Log::Error("LoadSceneOnStart on '" + gameObject().name + "' has no scene name");
        return;
    }
    world().LoadScene(sceneName);
}

void LoadSceneOnStart::Deserialize(FieldReader& reader) {
    reader.Read("sceneName", sceneName);
}

}  // namespace Engine
