// Shaders by name and materials made from them: a main colour, a main texture and named floats.
//
// Built-in shaders (the GL back end implements each):
//   "Lit"              matt, directional light, casts and receives shadows (_Smoothness)
//   "Standard"         lit with a specular highlight (_Glossiness)
//   "Sprites/Default"  unlit: texture x vertex colour x main colour, alpha blended
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace Engine {

class Assets;

enum class ShaderKind { Lit, Standard, Sprite };

class Shader {
public:
    // The built-in shader of that name, or null. Shaders live for the whole process.
    static const Shader* Find(const std::string& name);

    std::string name;
    ShaderKind kind = ShaderKind::Sprite;
    bool transparent = false;             // alpha blended, drawn after the opaque pass
    std::vector<std::string> floatNames;  // the named float properties it reads
    bool HasProperty(const std::string& property) const;
};

class Material {
public:
    explicit Material(const Shader* shader);
    // A copy with its own properties (what "new material from an asset" makes).
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    const Shader* shader = nullptr;  // never null after construction
    Color color{1.0f};
    std::shared_ptr<Texture2D> mainTexture;  // null draws as plain white
    std::string name;

    bool HasProperty(const std::string& property) const;
    // Sets a float property; names the shader does not have are kept but unused.
    void SetFloat(const std::string& property, float value) { floats_[property] = value; }
    float GetFloat(const std::string& property, float fallback = 0.0f) const;
    bool transparent() const { return shader->transparent || renderQueueTransparent; }
    // Forces a lit material into the transparent pass (colour alpha below 1 is then blended).
    bool renderQueueTransparent = false;

private:
    std::map<std::string, float> floats_;
};

// Reads "Materials/<name>.json" below the assets root:
//   {"shader": "Lit", "color": [r, g, b, a], "mainTexture": "Textures/x.png",
//    "floats": {"_Smoothness": 0}}
// Null with *error naming the file and the problem when it is missing or malformed.
std::shared_ptr<Material> LoadMaterial(const Assets& assets, const std::string& name,
                                       std::string* error);

}  // namespace Engine
