/*
 * Keeps the table of built-in shaders and builds materials from JSON files. A material points at a
 * shader in that table and never owns it, while its float values live in the material itself.
 * LoadMaterial validates the file step by step, filling a new material as it goes, and returns it
 * only when the whole file has passed; a failure drops the half-filled one.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"

namespace Engine {
namespace {

const std::vector<Shader>& BuiltInShaders() {
    // Find hands out pointers to these elements, so the vector must not change after it is built.
    static const std::vector<Shader> shaders = {
        {"Lit", ShaderKind::Lit, false, {"_Smoothness"}},
        {"Standard", ShaderKind::Standard, false, {"_Glossiness", "_Metallic"}},
        {"Sprites/Default", ShaderKind::Sprite, true, {}},
    };
    return shaders;
}

// Three numbers give an opaque colour: [0.2, 0.4, 0.6] gets alpha 1. Components are written as
// they are checked, so on false the output may be partly overwritten and should be discarded.
bool ReadColor(const nlohmann::json& value, Color& out) {
    if (!value.is_array() || value.size() < 3 || value.size() > 4) return false;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return false;
        out[static_cast<int>(i)] = value[i].get<float>();
    }
    if (value.size() == 3) out.w = 1.0f;
    return true;
}

}  // namespace

const Shader* Shader::Find(const std::string& name) {
    for (const Shader& shader : BuiltInShaders()) {
        if (shader.name == name) return &shader;
    }
    return nullptr;
}

bool Shader::HasProperty(const std::string& property) const {
    return std::find(floatNames.begin(), floatNames.end(), property) != floatNames.end();
}

Material::Material(const Shader* shaderIn)
    : shader(shaderIn ? shaderIn : Shader::Find("Sprites/Default")) {}

bool Material::HasProperty(const std::string& property) const {
    return shader->HasProperty(property);
}

// Looks only at values set on this material. A property the shader has but nobody set still yields
// the fallback.
float Material::GetFloat(const std::string& property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

std::shared_ptr<Material> LoadMaterial(const Assets& assets, const std::string& name,
                                       std::string* error) {
    const std::string path = "Materials/" + name + ".json";
    auto fail = [&](const std::string& problem) -> std::shared_ptr<Material> {
        if (error) *error = "material file " + path + ": " + problem;
        return nullptr;
    };
    const auto text = assets.ReadText(path);
    if (!text) return fail("cannot be read");
    // With exceptions off, bad syntax gives a discarded value, which is not an object, so the next
    // check catches both cases.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return fail("is not a JSON object");
    // A file without a shader gets Lit, unlike a Material constructed with null, which gets the
    // sprite shader.
    const std::string shaderName = json.value("shader", std::string("Lit"));
    const Shader* shader = Shader::Find(shaderName);
    if (!shader) return fail("unknown shader '" + shaderName + "'");
    auto material = std::make_shared<Material>(shader);
    material->name = name;
    // The key is tested first because indexing a const JSON object with a missing key is
    // undefined.
    if (json.contains("color") && !ReadColor(json["color"], material->color)) {
        return fail("\"color\" must be [r, g, b] or [r, g, b, a]");
    }
    if (json.contains("mainTexture")) {
        if (!json["mainTexture"].is_string()) return fail("\"mainTexture\" must be a path");
        std::string textureError;
        const auto file = assets.Resolve(json["mainTexture"].get<std::string>()).string();
        material->mainTexture = LoadTextureFile(file, &textureError);
        if (!material->mainTexture) return fail(textureError);
    }
    if (json.contains("floats")) {
        if (!json["floats"].is_object()) return fail("\"floats\" must be an object");
        for (const auto& [key, value] : json["floats"].items()) {
            if (!value.is_number()) return fail("float property '" + key + "' is not a number");
            material->SetFloat(key, value.get<float>());
        }
    }
    return material;
}

}  // namespace Engine
