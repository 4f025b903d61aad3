// Scene files: JSON descriptions of objects, their hierarchy and components with field values,
// turned into live objects through a registry from component type name to C++ type.
//
//   {"objects": [{"name": "Board", "active": true, "tag": "", "position": [0, 0, 0],
//                 "rotation": [0, 0, 0], "scale": [1, 1, 1], "dontDestroyOnLoad": false,
//                 "components": [{"type": "TangleHopGame", "someField": 1}],
//                 "children": [ ...objects... ]}]}
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace Engine {

class World;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    static void Register(const std::string& typeName) {
        Add(typeName, [] { return std::make_unique<T>(); });
    }
    static void Add(const std::string& typeName, Factory factory);
    static bool Has(const std::string& typeName);
    static std::unique_ptr<Component> Create(const std::string& typeName);
};

// Registers the components of the engine core ("Camera", "LoadSceneOnStart").
void RegisterCoreComponents();

// Typed access to one component's authored fields. A field that is missing keeps the value
// the component already has; a field of the wrong type is reported and also keeps it.
class FieldReader {
public:
    using Resolver = std::function<GameObject*(const std::string& path)>;

    FieldReader(const nlohmann::json& fields, std::string where, Resolver resolver);

    bool Has(const char* name) const;
    void Read(const char* name, bool& out);
    void Read(const char* name, int& out);
    void Read(const char* name, float& out);
    void Read(const char* name, std::string& out);
    void Read(const char* name, Vec2& out);
    void Read(const char* name, Vec3& out);
    void Read(const char* name, Color& out);  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb[aa]"
    // A scene object given by its path from a root of the scene ("Canvas/WinPanel").
    void Read(const char* name, Handle<GameObject>& out);
    // A list of scene objects given by their paths, in order. When an entry is not a path of
    // the scene the whole list is reported and `out` keeps its value.
    void Read(const char* name, std::vector<Handle<GameObject>>& out);
    template <class T>
    void ReadComponent(const char* name, Handle<T>& out) {
        Handle<GameObject> object;
        Read(name, object);
        if (!object) return;
        T* component = object->GetComponent<T>();
        if (!component) {
            Fail(name, "object has no component of the expected type");
            return;
        }
        out = component;
    }
    // The raw value (marked as read), or null when missing.
    const nlohmann::json* Raw(const char* name);

    void Fail(const char* name, const std::string& problem);
    const std::string& where() const { return where_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // Members that no Read asked for (typos in the scene file).
    std::vector<std::string> UnreadFields() const;

private:
    const nlohmann::json* Take(const char* name);

    const nlohmann::json& fields_;
    std::string where_;
    Resolver resolver_;
    std::set<std::string> read_;
    std::vector<std::string> errors_;
};

struct ObjectDescription;

class SceneLoader {
public:
    SceneLoader(World& world, std::string fileLabel) : world_(world), file_(std::move(fileLabel)) {}

    // Files beyond these are refused before parsing; objects nest at most MAX_OBJECT_DEPTH deep
    // (a root counting 1), so that every walk over a scene stays shallow.
    static constexpr size_t MAX_FILE_BYTES = 16u << 20;
    static constexpr int MAX_JSON_NESTING = 256;
    static constexpr int MAX_OBJECT_DEPTH = 64;

    // Checks the file's structure; none (with a log line naming the file) when it is invalid.
    std::optional<nlohmann::json> Parse(const std::string& text);
    // Creates the objects, reads component fields, then wakes everything in scene order.
    // False when a field could not be read (each problem is logged; defaults stay).
    bool Instantiate(const nlohmann::json& scene);

private:
    std::optional<nlohmann::json> Check(nlohmann::json doc);
    bool CheckObject(const nlohmann::json& object, const std::string& path, int depth);
    void Create(const nlohmann::json& object, GameObject* parent);
    GameObject* ResolvePath(const std::string& path) const;

    struct Pending {
        Component* component;
        const nlohmann::json* fields;
        std::string where;
    };

    World& world_;
    std::string file_;
    std::string error_;
    std::vector<GameObject*> sceneRoots_;
    std::vector<Pending> pending_;
};

}  // namespace Engine
