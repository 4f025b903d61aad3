/*
 * Turns scene text into live objects in two stages. Parse checks size, nesting and structure down
 * to the component types, and Instantiate relies on that, indexing the JSON without checking
 * again. Instantiate first creates the whole hierarchy and queues each component with a pointer to
 * its JSON. It then lets the components read their fields through FieldReader, so a field can name
 * an object that comes later in the file, and finally wakes them. A structural error rejects the
 * scene, while a bad field is logged and the rest still loads.
 */
#include "engine/core/SceneLoader.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Camera.h"
#include "engine/core/Files.h"
#include "engine/core/LoadSceneOnStart.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

// The map is built on first use, so registering works even from a static initializer in another
// source file.
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory> factories;
    return factories;
}

// A number that a float holds without overflow.
bool IsFloat(const nlohmann::json& v) {
    // Compared as a double: 1e39 is a valid JSON number but lies above the largest float, about
    // 3.4e38, and is refused.
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

// The buffer needs room for maxCount floats. On failure count is untouched but the buffer may be
// partly overwritten, so callers use its content only after a true result.
bool ReadFloats(const nlohmann::json& v, float* out, size_t minCount, size_t maxCount,
                size_t* count) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!IsFloat(v[i])) return false;
        out[i] = v[i].get<float>();
    }
    *count = v.size();
    return true;
}

// Expects a value already known to be an integer. Unsigned values are compared as uint64_t,
// because 18446744073709551615 would turn into -1 as int64_t and pass.
bool FitsInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) {
        return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    }
    const auto n = v.get<int64_t>();
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

bool ParseHexColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    unsigned int channels[4] = {0, 0, 0, 255};
    // Seven characters give (7 - 1) / 2 = 3 channels and leave alpha at its preset 255; nine give
    // 4. "#ff8000" becomes 255, 128, 0, 255 and, after the division, about (1, 0.5, 0, 1).
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        if (std::sscanf(text.c_str() + 1 + 2 * i, "%2x", &channels[i]) != 1) return false;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]) / 255.0f;
    return true;
}

// CheckObject rejects a scene with any other key, so a new object member has to be added here as
// well as in Create.
const std::set<std::string> kObjectMembers = {"name",     "active",     "tag",
                                              "position", "rotation",   "scale",
                                              "children", "components", "dontDestroyOnLoad"};

}  // namespace

void ComponentRegistry::Add(const std::string& typeName, Factory factory) {
    // Registering a name again replaces its earlier factory.
    Factories()[typeName] = std::move(factory);
}

bool ComponentRegistry::Has(const std::string& typeName) {
    return Factories().contains(typeName);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Factories().find(typeName);
    return it == Factories().end() ? nullptr : it->second();
}

// Has to run before a scene using these types is parsed, since CheckObject refuses unregistered
// type names.
void RegisterCoreComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<LoadSceneOnStart>("LoadSceneOnStart");
}

// Only a reference to the JSON is kept, so the JSON has to outlive the reader.
FieldReader::FieldReader(const nlohmann::json& fields, std::string where, Resolver resolver)
    : fields_(fields), where_(std::move(where)), resolver_(std::move(resolver)) {}

// Does not mark the field as read: one that is tested here but not read afterwards is still
// reported as unknown.
bool FieldReader::Has(const char* name) const {
    return fields_.contains(name);
}

// The name is recorded once the field is found, before its type is checked, so a value of the
// wrong type gives one error and not a second one for being unread.
const nlohmann::json* FieldReader::Take(const char* name) {
    auto it = fields_.find(name);
    if (it == fields_.end()) return nullptr;
    read_.insert(name);
    return &*it;
}

const nlohmann::json* FieldReader::Raw(const char* name) {
    return Take(name);
}

// Only collects the message; SceneLoader::Instantiate logs it later and returns false because of
// it.
void FieldReader::Fail(const char* name, const std::string& problem) {
    errors_.push_back(where_ + ", field '" + name + "': " + problem);
}

void FieldReader::Read(const char* name, bool& out) {
    if (const auto* v = Take(name)) {
        if (v->is_boolean()) {
            out = v->get<bool>();
        } else {
            Fail(name, "expected true or false");
        }
    }
}

void FieldReader::Read(const char* name, int& out) {
    if (const auto* v = Take(name)) {
        // A number written as 3.0 is stored as floating point and is refused here. This test also
        // has to come before FitsInt, which assumes an integer.
        if (!v->is_number_integer()) {
            Fail(name, "expected an integer");
        } else if (!FitsInt(*v)) {
            Fail(name, "expected a 32-bit integer");
        } else {
            out = v->get<int>();
        }
    }
}

void FieldReader::Read(const char* name, float& out) {
    if (const auto* v = Take(name)) {
        if (IsFloat(*v)) {
            out = v->get<float>();
        } else {
            Fail(name,
                 v->is_number() ? "expected a number that fits a float" : "expected a number");
        }
    }
}

void FieldReader::Read(const char* name, std::string& out) {
    if (const auto* v = Take(name)) {
        if (v->is_string()) {
            out = v->get<std::string>();
        } else {
            Fail(name, "expected a string");
        }
    }
}

void FieldReader::Read(const char* name, Vec2& out) {
    if (const auto* v = Take(name)) {
        float f[2];
        size_t n = 0;
        if (ReadFloats(*v, f, 2, 2, &n)) {
            out = Vec2(f[0], f[1]);
        } else {
            Fail(name, "expected an array of 2 numbers");
        }
    }
}

void FieldReader::Read(const char* name, Vec3& out) {
    if (const auto* v = Take(name)) {
        float f[3];
        size_t n = 0;
        if (ReadFloats(*v, f, 3, 3, &n)) {
            out = Vec3(f[0], f[1], f[2]);
        } else {
            Fail(name, "expected an array of 3 numbers");
        }
    }
}

void FieldReader::Read(const char* name, Color& out) {
    if (const auto* v = Take(name)) {
        // Alpha stays 1 when the array has only three entries.
        float f[4] = {0, 0, 0, 1};
        size_t n = 0;
        // A string that is not a valid colour falls through to ReadFloats, which refuses anything
        // but an array, so both kinds of mistake end in the same message.
        if (v->is_string() && ParseHexColor(v->get<std::string>(), out)) return;
        if (ReadFloats(*v, f, 3, 4, &n)) {
            out = Color(f[0], f[1], f[2], f[3]);
        } else {
            Fail(name, "expected [r, g, b], [r, g, b, a] or \"#rrggbb\"");
        }
    }
}

void FieldReader::Read(const char* name, Handle<GameObject>& out) {
    if (const auto* v = Take(name)) {
        // An explicit null clears the handle, whereas a missing field leaves it as it was.
        if (v->is_null()) {
            out = nullptr;
        } else if (!v->is_string()) {
            Fail(name, "expected an object path string");
        } else if (GameObject* target = resolver_(v->get<std::string>())) {
            out = target;
        } else {
            Fail(name, "no object at path '" + v->get<std::string>() + "'");
        }
    }
}

void FieldReader::Read(const char* name, std::vector<Handle<GameObject>>& out) {
    const auto* v = Take(name);
    if (!v) return;
    if (!v->is_array()) {
        Fail(name, "expected a list of object path strings");
        return;
    }
    std::vector<Handle<GameObject>> objects;
    for (const auto& entry : *v) {
        // Null counts as a bad entry in a list, unlike in the single-object overload.
        GameObject* target = entry.is_string() ? resolver_(entry.get<std::string>()) : nullptr;
        if (!target) {
            Fail(name, entry.is_string() ? "no object at path '" + entry.get<std::string>() + "'"
                                         : "expected a list of object path strings");
            return;
        }
        objects.emplace_back(target);
    }
    out = std::move(objects);
}

std::vector<std::string> FieldReader::UnreadFields() const {
    std::vector<std::string> unread;
    for (const auto& [key, value] : fields_.items()) {
        // SceneLoader uses "type" itself to pick the factory, so it does not count as a field the
        // component missed.
        if (key != "type" && !read_.contains(key)) unread.push_back(key);
    }
    return unread;
}

std::optional<nlohmann::json> SceneLoader::Parse(const std::string& text) {
    const std::string tooBig = JsonLimitProblem(text, {MAX_FILE_BYTES, MAX_JSON_NESTING});
    if (!tooBig.empty()) {
        Log::Error("Scene file " + file_ + ": the file " + tooBig);
        return std::nullopt;
    }
    try {
        // With exceptions turned off a syntax error yields a discarded value, which Check reports.
        // The catch is for library exceptions raised in spite of that.
        return Check(nlohmann::json::parse(text, nullptr, false));
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Scene file " + file_ + ": cannot be read: " + e.what());
        return std::nullopt;
    }
}

std::optional<nlohmann::json> SceneLoader::Check(nlohmann::json doc) {
    if (doc.is_discarded()) {
        Log::Error("Scene file " + file_ + ": not valid JSON");
        return std::nullopt;
    }
    // The tests build on each other: the lookup of "objects" is reached only once the document is
    // known to be an object that has that key.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        Log::Error("Scene file " + file_ + ": expected an object with an \"objects\" array");
        return std::nullopt;
    }
    for (size_t i = 0; i < doc["objects"].size(); ++i) {
        if (!CheckObject(doc["objects"][i], "objects[" + std::to_string(i) + "]", 1)) {
            Log::Error("Scene file " + file_ + ": " + error_);
            return std::nullopt;
        }
    }
    return doc;
}

// Leaves the first problem in error_ and returns false, which the recursion passes straight up.
// The depth test comes before anything else and so bounds the recursion here and later in Create.
// Each key is tested with contains before it is looked up, because operator[] on a const json
// object is undefined for a missing key.
bool SceneLoader::CheckObject(const nlohmann::json& object, const std::string& path, int depth) {
    if (depth > MAX_OBJECT_DEPTH) {
        error_ =
            path + ": objects nest deeper than " + std::to_string(MAX_OBJECT_DEPTH) + " levels";
        return false;
    }
    if (!object.is_object()) {
        error_ = path + " is not an object";
        return false;
    }
    if (!object.contains("name") || !object["name"].is_string()) {
        error_ = path + " has no \"name\" string";
        return false;
    }
    // Children extend this text, so a message can point to "objects[0] ('Board').children[2]".
    const std::string where = path + " ('" + object["name"].get<std::string>() + "')";
    for (const auto& [key, value] : object.items()) {
        if (!kObjectMembers.contains(key)) {
            error_ = where + ": unknown member \"" + key + "\"";
            return false;
        }
    }
    for (const char* flag : {"active", "dontDestroyOnLoad"}) {
        if (object.contains(flag) && !object[flag].is_boolean()) {
            error_ = where + ": \"" + flag + "\" must be true or false";
            return false;
        }
    }
    if (object.contains("tag") && !object["tag"].is_string()) {
        error_ = where + ": \"tag\" must be a string";
        return false;
    }
    for (const char* vec : {"position", "rotation", "scale"}) {
        // Scratch space for the check only; Create reads the numbers from the JSON again.
        float f[3];
        size_t n = 0;
        if (object.contains(vec) && !ReadFloats(object[vec], f, 3, 3, &n)) {
            error_ = where + ": \"" + vec + "\" must be an array of 3 numbers";
            return false;
        }
    }
    if (object.contains("components")) {
        const auto& components = object["components"];
        if (!components.is_array()) {
            error_ = where + ": \"components\" must be an array";
            return false;
        }
        for (const auto& c : components) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                error_ = where + ": every component needs a \"type\" string";
                return false;
            }
            // Found out here, an unknown type stops the load while the previous scene is still
            // intact, since World::LoadSceneNow unloads it only after Parse succeeds.
            if (!ComponentRegistry::Has(c["type"].get<std::string>())) {
                error_ =
                    where + ": unknown component type \"" + c["type"].get<std::string>() + "\"";
                return false;
            }
        }
    }
    if (object.contains("children")) {
        const auto& children = object["children"];
        if (!children.is_array()) {
            error_ = where + ": \"children\" must be an array";
            return false;
        }
        for (size_t i = 0; i < children.size(); ++i) {
            const std::string childPath = where + ".children[" + std::to_string(i) + "]";
            // The child is checked first, so the flag read next is known to be a boolean if it is
            // present.
            if (!CheckObject(children[i], childPath, depth + 1)) return false;
            // A child goes with its root; only a root can be kept across scene loads.
            if (children[i].value("dontDestroyOnLoad", false)) {
                error_ = childPath + ": \"dontDestroyOnLoad\" works on root objects only";
                return false;
            }
        }
    }
    return true;
}

// The scene must have passed Parse and stay unchanged during the call, because pending_ points
// into it. The lists sceneRoots_ and pending_ are filled but not cleared, so a loader serves one
// scene.
bool SceneLoader::Instantiate(const nlohmann::json& scene) {
    // While this is set, World::RegisterComponent does not call Awake, which would otherwise run
    // before the component's fields are read.
    world_.suppressAwake_ = true;
    for (const auto& object : scene["objects"])
        Create(object, nullptr);
    bool ok = true;
    auto resolver = [this](const std::string& path) { return ResolvePath(path); };
    for (const Pending& p : pending_) {
        FieldReader reader(*p.fields, p.where, resolver);
        try {
            // A JSON exception ends the reading of this component only; the loop goes on with the
            // next one.
            p.component->Deserialize(reader);
        } catch (const nlohmann::json::exception& e) {
            Log::Error("Scene file " + file_ + ": " + p.where + ": cannot be read: " + e.what());
            ok = false;
        }
        // Turned into ordinary errors, so a misspelt field name also makes the result false.
        for (const auto& field : reader.UnreadFields()) {
            reader.Fail(field.c_str(), "unknown field");
        }
        for (const auto& error : reader.errors()) {
            Log::Error("Scene file " + file_ + ": " + error);
            ok = false;
        }
    }
    world_.suppressAwake_ = false;
    // Every component of the scene is awake before any of them starts.
    for (const Pending& p : pending_) {
        // Asked at each component's turn, because an earlier Awake may have changed which objects
        // are active. World::Destroy only marks its target, so a destroy request from an Awake
        // leaves the queued pointers valid.
        if (p.component->gameObject().activeInHierarchy()) world_.AwakeAndEnable(p.component);
    }
    return ok;
}

// Works depth first, so pending_ lists an object's components in file order and ahead of those of
// its children. Awake later follows the same order.
void SceneLoader::Create(const nlohmann::json& object, GameObject* parent) {
    GameObject* go = world_.CreateObject(object["name"].get<std::string>(), parent);
    if (!parent) sceneRoots_.push_back(go);
    go->activeSelf_ = object.value("active", true);
    // The flag was written directly, so the hierarchy state is worked out again here, before any
    // child is created and linked to this object.
    go->RefreshActiveInHierarchy();
    go->tag = object.value("tag", std::string());
    auto vec = [&](const char* key, Vec3 fallback) {
        if (!object.contains(key)) return fallback;
        const auto& a = object[key];
        return Vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
    };
    go->transform.localPosition = vec("position", Vec3(0.0f));
    go->transform.SetLocalEulerAngles(vec("rotation", Vec3(0.0f)));
    go->transform.localScale = vec("scale", Vec3(1.0f));
    // Done before the children exist: CreateObject copies the parent's scene id, so those created
    // below become persistent along with the root.
    if (object.value("dontDestroyOnLoad", false) && !parent) world_.DontDestroyOnLoad(go);
    if (object.contains("components")) {
        for (const auto& c : object["components"]) {
            const std::string type = c["type"].get<std::string>();
            Component* component = go->AttachComponent(ComponentRegistry::Create(type));
            // The loop variable is a reference into the scene JSON, so its address stays valid
            // after the loop.
            pending_.push_back({component, &c, "object '" + go->name + "', component " + type});
        }
    }
    if (object.contains("children")) {
        for (const auto& child : object["children"])
            Create(child, go);
    }
}

// "Canvas/WinPanel" is split at the first slash into the root name "Canvas" and the rest,
// "WinPanel", for Transform::Find. Only roots created by this loader are searched, so objects kept
// from earlier scenes are not found. When several roots share a name, one without the rest of the
// path is passed over and the next is tried.
GameObject* SceneLoader::ResolvePath(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (GameObject* root : sceneRoots_) {
        if (root->name != first) continue;
        if (slash == std::string::npos) return root;
        if (Transform* t = root->transform.Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace Engine
