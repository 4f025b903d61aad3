#include "game/CameraSwitcher.h"

#include <cassert>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace Brisklane {
namespace {

// `index` taken into 0..count-1 the way a ring of mounts would, for any index.
int32_t WrapIndex(int64_t index, int32_t count) {
    const int64_t r = index % count;
    return static_cast<int32_t>(r < 0 ? r + count : r);
}

// The stored mount index; a value that is not an integer counts as none.
std::optional<int32_t> StoredIndex(const Engine::Prefs& prefs) {
    const auto& values = prefs.values();
    const auto it = values.find(CameraSwitcher::PREFS_KEY);
    if (it == values.end()) return std::nullopt;
    if (const auto* index = std::get_if<int32_t>(&it->second)) return *index;
    Engine::Log::Warning(std::string("Preferences: ") + CameraSwitcher::PREFS_KEY +
                         " is not an integer; the camera stays where it is");
    return std::nullopt;
}

}  // namespace

void CameraSwitcher::Start() {
    if (const auto stored = StoredIndex(world().prefs)) {
        currentIndex_ = *stored;
        if (IsMountIndex(currentIndex_)) {
            SwitchCamera(currentIndex_);
            return;
        }
    }
    // First run, or a stored index outside the list: the object stays where it was authored
    // and nothing is stored until the first switch.
    const Engine::GameObject* parent = gameObject().parent();
    if (!parent) return;
    for (int32_t i = 0; i < MountCount(); ++i) {
        if (cameraParents[static_cast<size_t>(i)] == parent) {
            currentIndex_ = i;
            return;
        }
    }
}

void CameraSwitcher::NextGame() {
    if (cameraParents.empty()) return;
    currentIndex_ = WrapIndex(static_cast<int64_t>(currentIndex_) + 1, MountCount());
    SwitchCamera(currentIndex_);
}

void CameraSwitcher::PreviousGame() {
    if (cameraParents.empty()) return;
    // Inside the list this is the mount before, or the last one from the first. A stored index
    // outside the list can survive the start (when the object's parent is no mount), and one
    // step back from it can still be outside; it is taken into the list the way the forward
    // step's modulo does, so 7 with three mounts goes to 0 (and Next from 7 to 2).
    currentIndex_ = WrapIndex(static_cast<int64_t>(currentIndex_) - 1, MountCount());
    SwitchCamera(currentIndex_);
}

void CameraSwitcher::SwitchCamera(int32_t index) {
    assert(IsMountIndex(index) && "SwitchCamera: index must be inside cameraParents");
    Engine::GameObject* mount = cameraParents[static_cast<size_t>(index)].Get();
    if (!mount) {
        Engine::Log::Warning("CameraSwitcher: camera mount " + std::to_string(index) +
                             " is gone; the camera stays where it is");
        return;
    }
    gameObject().SetParent(mount);
    transform().localPosition = Engine::Vec3(0.0f);
    transform().localRotation = Engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
    Engine::Prefs& prefs = world().prefs;
    prefs.SetInt(PREFS_KEY, index);
    prefs.Save();
}

void CameraSwitcher::Deserialize(Engine::FieldReader& reader) {
    reader.Read("cameraParents", cameraParents);
}

}  // namespace Brisklane
