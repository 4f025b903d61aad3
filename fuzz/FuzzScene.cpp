// The scene loader on any text: the structure check, and for scenes that pass, the objects
// built with their fields read, and two frames run.
#include "FuzzSupport.h"
#include "engine/core/Component.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace {

// A component with a field of every kind the field reader knows.
class AllFields final : public Engine::Component {
public:
    void Deserialize(Engine::FieldReader& fields) override {
        fields.Read("flag", flag);
        fields.Read("count", count);
        fields.Read("amount", amount);
        fields.Read("label", label);
        fields.Read("point", point);
        fields.Read("place", place);
        fields.Read("tint", tint);
        fields.Read("target", target);
        fields.Read("targets", targets);
    }

    bool flag = false;
    int count = 0;
    float amount = 0.0f;
    std::string label;
    Engine::Vec2 point{0.0f};
    Engine::Vec3 place{0.0f};
    Engine::Color tint{1.0f};
    Engine::Handle<Engine::GameObject> target;
    std::vector<Engine::Handle<Engine::GameObject>> targets;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::RegisterCoreComponents();
    Engine::ComponentRegistry::Register<AllFields>("AllFields");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::ScratchFolder();  // quiets the log
    Engine::World world;
    world.assets.SetRoot(Fuzz::ScratchFolder());  // scenes loaded by a scene find nothing
    Engine::SceneLoader loader(world, "fuzz.json");
    if (const auto scene = loader.Parse(Fuzz::Text(data, size))) {
        loader.Instantiate(*scene);
        world.Step(0.02f);
        world.Step(0.02f);
    }
    return 0;
}
