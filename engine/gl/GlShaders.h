// The GLSL ES 3.00 programs of the renderer and their uniform locations.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/gl/GlApi.h"

namespace Engine {

class ProgramCache;

// Vertex attribute slots shared by every program; a mesh instance's model matrix takes the
// four slots from ATTR_MODEL.
enum AttributeSlot : GLuint {
    ATTR_POSITION = 0,
    ATTR_NORMAL = 1,
    ATTR_UV = 2,
    ATTR_COLOR = 3,
    ATTR_MODEL = 4,
    ATTR_LOD_BIAS = ATTR_NORMAL  // the sprite program has no normals
};
// Texture units: the material's texture and the shadow map.
enum TextureUnit : GLint { UNIT_MAIN = 0, UNIT_SHADOW = 1 };

// Lit meshes ("Lit" and "Standard"), drawn instanced: a directional light, ambient light and a
// filtered shadow map; a specular highlight when glossiness is above zero. One program per
// variant (LitVariantIndex), each with only the work its draws need.
struct LitProgram {
    GLuint id = 0;
    GLint viewProjection = -1, lightViewProjection = -1;
    GLint color = -1, lightDirection = -1, lightColor = -1, ambient = -1, cameraPosition = -1;
    GLint shadowStrength = -1, shadowTapStep = -1, glossiness = -1, specular = -1;
};

// Shadows none, hard or soft, each with and without the highlight; and unlit (a sprite material
// on a mesh: texture x colours).
constexpr int LIT_VARIANTS = 7;
// `shadowMode`: 0 none, 1 hard, 2 soft.
int LitVariantIndex(bool unlit, int shadowMode, bool specular);

// Depth only, from the light, for the shadow map.
struct DepthProgram {
    GLuint id = 0;
    GLint lightViewProjection = -1;
};

// Depth only, from the camera, with the lit program's vertex stage: the opaque meshes' depth
// exactly as their lit draw leaves it.
struct CameraDepthProgram {
    GLuint id = 0;
    GLint viewProjection = -1;
};

// The kept opaque picture, copied into the frame pixel for pixel by one full-screen triangle.
struct CopyProgram {
    GLuint id = 0;
};

// Unlit: texture x vertex colour, for sprites, line strips and the interface.
struct SpriteProgram {
    GLuint id = 0;
    GLint viewProjection = -1;
};

// The renderer's programs. The sprite program, which every frame's interface draws with, is
// built by Build; the others on their first use, so that a frame never builds what it does not
// draw (compiling costs the most on a software driver). With a program cache, programs built
// before are loaded from it instead of compiled. A program that does not build logs its
// compiler message once and stays 0: its draws then leave nothing.
class Programs {
public:
    Programs() = default;
    Programs(const Programs&) = delete;
    Programs& operator=(const Programs&) = delete;
    ~Programs();

    // Builds the sprite program, through `cache` when there is one (it must outlive this);
    // false with the compiler's message in *error.
    bool Build(ProgramCache* cache, std::string* error);
    const SpriteProgram& sprite() const { return sprite_; }
    const LitProgram& Lit(int variant);
    const DepthProgram& Depth();
    const CameraDepthProgram& CameraDepth();
    const CopyProgram& Copy();
    // Programs made so far: compiled from their sources, and loaded from the cache.
    int compiled() const { return compiled_; }
    int loaded() const { return loaded_; }

private:
    GLuint Make(std::initializer_list<const char*> vertex,
                std::initializer_list<const char*> fragment, const char* label, std::string* error);
    // The program, or 0 with one error line.
    GLuint MakeOrReport(std::initializer_list<const char*> vertex,
                        std::initializer_list<const char*> fragment, const char* label);

    ProgramCache* cache_ = nullptr;
    LitProgram lit_[LIT_VARIANTS];
    DepthProgram depth_;
    CameraDepthProgram cameraDepth_;
    SpriteProgram sprite_;
    CopyProgram copy_;
    // Programs whose build was tried, so that a failure is reported and paid for once.
    bool litTried_[LIT_VARIANTS] = {};
    bool depthTried_ = false, cameraDepthTried_ = false, copyTried_ = false;
    int compiled_ = 0, loaded_ = 0;
};

}  // namespace Engine
