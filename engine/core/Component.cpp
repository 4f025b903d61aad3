/*
 * Connects a component to its owning object and World; owner_ is null until the component is
 * attached, so reaching either needs an attached component.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Engine {

Transform& Component::transform() const {
    return owner_->transform;
}
World& Component::world() const {
    return owner_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake, or on an inactive object, only the flag changes.
    if (!awoken_ || !owner_->activeInHierarchy()) return;
    if (enabled) {
        OnEnable();
    } else {
        OnDisable();
    }
}

void Component::StartRoutine(Routine routine) {
    world().AddRoutine(this, std::move(routine));
}

void Component::StopAllRoutines() {
    world().StopRoutines(this);
}

}  // namespace Engine
