// Spins the object it sits on about its own z axis at a constant rate, whatever the frame rate.
#pragma once

#include "engine/core/Component.h"

namespace Brisklane {

class InfiniteRotator : public Engine::Component {
public:
    float degreesPerSecond = 90.0f;  // scene field "degreesPerSecond"

    void Update() override;
    void Deserialize(Engine::FieldReader& reader) override;
};

}  // namespace Brisklane
