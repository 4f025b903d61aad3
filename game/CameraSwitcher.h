// Moves the object it sits on (normally the camera) between authored mount points and keeps
// the chosen mount in the preferences store, so the next run starts on it. NextGame and
// PreviousGame are meant for buttons ("NextGame", "PreviousGame" scene actions).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace Brisklane {

class CameraSwitcher : public Engine::Component {
public:
    static constexpr const char* PREFS_KEY = "CurrentGameIndex";

    // The mount points, in order; scene field "cameraParents": a list of object paths.
    std::vector<Engine::Handle<Engine::GameObject>> cameraParents;

    // Step to the next or previous mount, wrapping around; nothing without mounts.
    void NextGame();
    void PreviousGame();

    // The mount the object was last put on, or found on at start. May lie outside the list
    // when the stored index did and the object's parent is not a mount.
    int32_t currentIndex() const { return currentIndex_; }

    // Restores the stored mount, or else takes the mount the object is authored under.
    void Start() override;
    void Deserialize(Engine::FieldReader& reader) override;

private:
    int32_t MountCount() const { return static_cast<int32_t>(cameraParents.size()); }
    bool IsMountIndex(int64_t index) const { return index >= 0 && index < MountCount(); }
    // Makes the object a child of that mount with the mount's exact pose, and stores the index
    // at once. Needs 0 <= index < the number of mounts.
    void SwitchCamera(int32_t index);

    int32_t currentIndex_ = 0;
};

}  // namespace Brisklane
