// A component that writes each life-cycle call it receives into a shared journal, as
// "<object>.<call>", so that tests can read the order in which the engine called them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"

namespace TestSupport {

struct Journal {
    std::vector<std::string> calls;

    size_t IndexOf(const std::string& call) const {
        return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }
    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
    bool Has(const std::string& call) const { return Count(call) > 0; }
};

class Recorder : public Engine::Component {
public:
    // Every Recorder writes here; tests point it at their own journal.
    static inline Journal* journal = nullptr;

    // Authored fields, read from scene files.
    int count = 0;
    float speed = 0.0f;
    std::string label;
    bool flag = false;
    Engine::Vec3 offset{0.0f};
    Engine::Color tint{1.0f};
    Engine::Handle<Engine::GameObject> target;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Deserialize(Engine::FieldReader& reader) override {
        reader.Read("count", count);
        reader.Read("speed", speed);
        reader.Read("label", label);
        reader.Read("flag", flag);
        reader.Read("offset", offset);
        reader.Read("tint", tint);
        reader.Read("target", target);
    }

private:
    void Note(const char* call) {
        if (journal) journal->calls.push_back(gameObject().name + "." + call);
    }
};

inline void RegisterRecorder() {
    Engine::ComponentRegistry::Register<Recorder>("Recorder");
}

}  // namespace TestSupport
