// Loads another scene when it starts: the first scene's hand-over to the game scene, so that
// start-up work in the first scene runs once per process.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace Engine {

class LoadSceneOnStart : public Component {
public:
    std::string sceneName;

    void Start() override;
    void Deserialize(FieldReader& reader) override;
};

}  // namespace Engine
