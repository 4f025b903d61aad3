/*
 * Holds the GLSL sources and turns them into linked programs, taken from the program cache when
 * possible and compiled otherwise. Build must come first: it stores the cache pointer and makes
 * the sprite program, whose failure it returns to the caller. The lit variants, depth programs and
 * copy program are made on first request, tried once each, and on failure logged and left with id
 * 0. New programs that sample textures get their texture units assigned straight away, which also
 * makes them the current program.
 */
#include "engine/gl/GlShaders.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/core/Log.h"
#include "engine/gl/GlProgramCache.h"
#include "engine/gl/GlState.h"

namespace Engine {
namespace {

// The normal goes through the inverse transpose so that uneven scaling keeps it perpendicular, and
// a zero normal stays zero, which the fragment shader uses as its sign to derive one. CameraDepth
// links this same source, so its positions come from the same expressions as the lit pass.
const char* const LIT_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;  // per instance
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPosition;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = transpose(inverse(mat3(aModel))) * aNormal;
    vUv = aUv;
    vColor = aColor;
    vShadowPosition = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Compiled once per variant with SHADOWS (0 none, 1 hard, 2 soft), SPECULAR and UNLIT defined:
// the software rasteriser runs both sides of a branch, so what a draw does not need is left out
// of its program rather than skipped at run time.
const char* const LIT_FRAGMENT = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPosition;
uniform sampler2D uMainTexture;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;      // colour x intensity; black without a light
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float uShadowStrength;
uniform float uShadowTapStep;  // shadow-map units between soft taps
uniform float uGlossiness;
uniform float uSpecular;
out vec4 fragColor;

float ShadowVisibility() {
#if SHADOWS == 0
    return 1.0;
#else
    vec3 p = vShadowPosition.xyz / vShadowPosition.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    p.z -= 0.0015;
#if SHADOWS == 1
    return texture(uShadowMap, p);
#else
    // 5x5 taps of the hardware-filtered comparison: a soft edge of a fixed width in the world.
    float lit = 0.0;
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTapStep, p.z));
        }
    }
    return lit / 25.0;
#endif
#endif
}

void main() {
    vec4 albedo = texture(uMainTexture, vUv) * uColor * vColor;
#if UNLIT
    // A sprite material on a mesh: texture x colours only.
    fragColor = albedo;
#else
    vec3 n = vNormal;
    if (dot(n, n) < 1e-8) n = cross(dFdx(vWorldPosition), dFdy(vWorldPosition));
    n = normalize(n);
    vec3 toCamera = normalize(uCameraPosition - vWorldPosition);
    // Single-sided geometry seen from behind is lit as its visible side.
    if (dot(n, toCamera) < 0.0) n = -n;
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    float shadow = mix(1.0, ShadowVisibility(), uShadowStrength);
    vec3 color = albedo.rgb * (uAmbient + uLightColor * diffuse * shadow);
#if SPECULAR
    if (diffuse > 0.0) {
        vec3 halfway = normalize(toLight + toCamera);
        float shininess = exp2(10.0 * uGlossiness + 1.0);
        color += uLightColor * uSpecular * uGlossiness * pow(max(dot(n, halfway), 0.0), shininess)
                 * shadow;
    }
#endif
    fragColor = vec4(color, albedo.a);
#endif
}
)";

// Reads position and model matrix from the same locations as the lit shader, so the mesh vertex
// arrays serve both. The matrices apply right to left: model first, then the light's view and
// projection.
const char* const DEPTH_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;  // per instance
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0); }
)";

// Empty on purpose: depth is written by the fixed pipeline, and these passes produce no colour.
const char* const DEPTH_FRAGMENT = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Positions arrive already in world space, as there is no model matrix. Location 1 carries the
// bias here, while the lit shader reads normals from it, so this program needs vertices laid out
// as in StreamBuffer.
const char* const SPRITE_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aLodBias;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out float vLodBias;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLodBias = aLodBias;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The bias is added to the mip level GL works out: 1.0 selects a level half the size, a negative
// value a sharper one. The tint comes from the vertex colour alone, so pieces with different
// colours can share a draw.
const char* const SPRITE_FRAGMENT = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vLodBias;
uniform sampler2D uMainTexture;
out vec4 fragColor;
void main() { fragColor = texture(uMainTexture, vUv, vLodBias) * vColor; }
)";

// One triangle that covers the screen: vertex ids 0, 1, 2 at (-1, -1), (3, -1), (-1, 3).
const char* const COPY_VERTEX = R"(#version 300 es
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Pixel for pixel.
const char* const COPY_FRAGMENT = R"(#version 300 es
precision mediump float;
uniform sampler2D uColor;
out vec4 fragColor;
void main() { fragColor = texelFetch(uColor, ivec2(gl_FragCoord.xy), 0); }
)";

// `sources` are joined in order (the version line, defines, the body).
GLuint CompileStage(GLenum stage, std::initializer_list<const char*> sources, const char* label,
                    std::string* error) {
    // The null length array tells GL that each piece ends at its NUL. The version directive has to
    // be in the first piece, since GLSL allows only blanks and comments before it.
    const GLuint shader = gl.CreateShader(stage);
    gl.ShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.begin(), nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // A driver may report a length of 0; the buffer then still has one zeroed character, so the
    // message below ends properly.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error) *error = std::string(label) + " shader does not compile: " + log.data();
    gl.DeleteShader(shader);
    return 0;
}

// Where a program came from, for the renderer's figures.
enum class Source { None, Cache, Compiled };

// The program from `cache` when it holds these sources, else compiled and linked (and kept in
// `cache`); 0 with the compiler's message in *error.
GLuint Link(std::initializer_list<const char*> vertex, std::initializer_list<const char*> fragment,
            const char* label, std::string* error, ProgramCache* cache, Source* source) {
    // The key is made from the pieces of both stages, defines included, so lit variants are looked
    // up separately. Without a cache the key is unused.
    const uint64_t key = cache ? cache->KeyOf(vertex, fragment) : 0;
    if (const GLuint cached = cache ? cache->Load(key) : 0) {
        *source = Source::Cache;
        // A cached program skips both compile and link, and *error is left alone.
        return cached;
    }
    *source = Source::None;
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, label, error);
    if (!vs) return 0;
    const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, label, error);
    // The vertex stage has compiled by now and belongs to no program yet, so it must be deleted
    // here.
    if (!fs) {
        gl.DeleteShader(vs);
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    // The hint only takes effect at the next link, so it has to be set before LinkProgram. The
    // function pointer is tested because it may not have been loaded.
    if (cache && cache->enabled() && gl.ProgramParameteri)
        gl.ProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    gl.LinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program,
    // so this works whether or not the link succeeded.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) {
        *source = Source::Compiled;
        // Stored only after a successful link, so a broken program is not kept for later runs.
        if (cache) cache->Store(key, program);
        return program;
    }
    // Zeroed so that it reads as an empty string if the driver writes nothing; longer messages are
    // cut to fit.
    char log[1024] = {};
    gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
    if (error) *error = std::string(label) + " program does not link: " + log;
    gl.DeleteProgram(program);
    return 0;
}

// Uniform1i acts on the current program, hence the bind. Samplers start at unit 0, and GL refuses
// to draw when a plain and a shadow sampler share a unit, so lit variants with shadows depend on
// this. A name the program lacks gives location -1, which GL ignores: the sprite program has no
// uShadowMap.
void BindSamplers(GLuint program) {
    glState.UseProgram(program);  // a program built mid-frame must not leave the cache stale
    gl.Uniform1i(gl.GetUniformLocation(program, "uMainTexture"), UNIT_MAIN);
    gl.Uniform1i(gl.GetUniformLocation(program, "uShadowMap"), UNIT_SHADOW);
}

// Locations differ between variants, so each program gets its own set. Uniforms compiled out, such
// as uSpecular in a variant without highlights, get -1, and setting them does nothing, so callers
// need not ask which variant they hold.
void FindLitUniforms(LitProgram& p) {
    auto at = [&](const char* name) { return gl.GetUniformLocation(p.id, name); };
    p.viewProjection = at("uViewProjection");
    p.lightViewProjection = at("uLightViewProjection");
    p.color = at("uColor");
    p.lightDirection = at("uLightDirection");
    p.lightColor = at("uLightColor");
    p.ambient = at("uAmbient");
    p.cameraPosition = at("uCameraPosition");
    p.shadowStrength = at("uShadowStrength");
    p.shadowTapStep = at("uShadowTapStep");
    p.glossiness = at("uGlossiness");
    p.specular = at("uSpecular");
}

// The defines of lit variant `index` (LitVariantIndex).
const char* LitDefines(int index) {
    // The row order has to match LitVariantIndex: three shadow modes without highlights, the same
    // three with them, then unlit. The index is not checked.
    static const char* const DEFINES[LIT_VARIANTS] = {
        "#define SHADOWS 0\n#define SPECULAR 0\n#define UNLIT 0\n",
        "#define SHADOWS 1\n#define SPECULAR 0\n#define UNLIT 0\n",
        "#define SHADOWS 2\n#define SPECULAR 0\n#define UNLIT 0\n",
        "#define SHADOWS 0\n#define SPECULAR 1\n#define UNLIT 0\n",
        "#define SHADOWS 1\n#define SPECULAR 1\n#define UNLIT 0\n",
        "#define SHADOWS 2\n#define SPECULAR 1\n#define UNLIT 0\n",
        "#define SHADOWS 0\n#define SPECULAR 0\n#define UNLIT 1\n",
    };
    return DEFINES[index];
}

// Kept apart from the fragment body so that the defines can go between the two; the version line
// must come before them.
constexpr const char* VERSION = "#version 300 es\n";

}  // namespace

// Shadow mode 2 with highlights gives 2 + 3 = 5, the row with SHADOWS 2 and SPECULAR 1. Unlit
// ignores the other two arguments and takes the last row. The shadow mode must be 0 to 2, as 3
// would run into the rows with highlights.
int LitVariantIndex(bool unlit, int shadowMode, bool specular) {
    if (unlit) return LIT_VARIANTS - 1;
    return shadowMode + (specular ? 3 : 0);
}

// Each comparison adds 0 or 1, so a program counts as loaded or compiled, and a failed one as
// neither.
GLuint Programs::Make(std::initializer_list<const char*> vertex,
                      std::initializer_list<const char*> fragment, const char* label,
                      std::string* error) {
    Source source = Source::None;
    const GLuint id = Link(vertex, fragment, label, error, cache_, &source);
    loaded_ += source == Source::Cache;
    compiled_ += source == Source::Compiled;
    return id;
}

// Used for programs made on demand, where the accessor returns a program and has no way to pass an
// error on. The reason goes to the log and the caller sees id 0.
GLuint Programs::MakeOrReport(std::initializer_list<const char*> vertex,
                              std::initializer_list<const char*> fragment, const char* label) {
    std::string error;
    const GLuint id = Make(vertex, fragment, label, &error);
    if (!id)
        Log::Error("Meshes drawn with the " + std::string(label) +
                   " program are not drawn: " + error);
    return id;
}

namespace {

// Resets the id through the reference, so a second call on the same program does nothing.
void Delete(GLuint& id) {
    if (id) gl.DeleteProgram(id);
    id = 0;
}

}  // namespace

Programs::~Programs() {
    for (LitProgram& lit : lit_)
        Delete(lit.id);
    Delete(depth_.id);
    Delete(cameraDepth_.id);
    Delete(sprite_.id);
    Delete(copy_.id);
}

// Makes only the sprite program; the others cost nothing until a frame asks for them. The cache
// pointer is kept for those later builds, so the cache must outlive them.
bool Programs::Build(ProgramCache* cache, std::string* error) {
    cache_ = cache;
    sprite_.id = Make({SPRITE_VERTEX}, {SPRITE_FRAGMENT}, "sprite", error);
    if (!sprite_.id) return false;
    sprite_.viewProjection = gl.GetUniformLocation(sprite_.id, "uViewProjection");
    BindSamplers(sprite_.id);
    return true;
}

// The tried flag, not the id, guards the build: a variant that fails is compiled and logged once
// instead of on every request, and later calls return id 0. The first successful call also changes
// the current program, so callers should bind what they need after it. `variant` indexes the
// arrays unchecked and should come from LitVariantIndex.
const LitProgram& Programs::Lit(int variant) {
    LitProgram& lit = lit_[variant];
    if (!litTried_[variant]) {
        litTried_[variant] = true;
        lit.id = MakeOrReport({LIT_VERTEX}, {VERSION, LitDefines(variant), LIT_FRAGMENT}, "lit");
        if (lit.id) {
            // Done only for a program that linked, since id 0 has no uniforms to look up.
            FindLitUniforms(lit);
            BindSamplers(lit.id);
        }
    }
    return lit;
}

// Neither stage samples a texture, so the matrix location is all that needs setting up and the
// current program is left alone.
const DepthProgram& Programs::Depth() {
    if (!depthTried_) {
        depthTried_ = true;
        depth_.id = MakeOrReport({DEPTH_VERTEX}, {DEPTH_FRAGMENT}, "shadow depth");
        if (depth_.id)
            depth_.lightViewProjection = gl.GetUniformLocation(depth_.id, "uLightViewProjection");
    }
    return depth_;
}

// Pairs the lit vertex shader with the empty fragment shader. The values passed on for lighting
// are not read there, so of the two matrices only the camera's affects the result and only its
// location is looked up.
const CameraDepthProgram& Programs::CameraDepth() {
    if (!cameraDepthTried_) {
        cameraDepthTried_ = true;
        cameraDepth_.id = MakeOrReport({LIT_VERTEX}, {DEPTH_FRAGMENT}, "camera depth");
        if (cameraDepth_.id)
            cameraDepth_.viewProjection = gl.GetUniformLocation(cameraDepth_.id, "uViewProjection");
    }
    return cameraDepth_;
}

// The vertex shader derives its corners from gl_VertexID and reads no attributes: id 1 gives x = 1
// * 4 - 1 = 3 and y = 0 * 4 - 1 = -1. The fragment shader fetches the texel at its own pixel
// coordinates, so source and target must line up pixel for pixel from the same origin.
const CopyProgram& Programs::Copy() {
    if (!copyTried_) {
        copyTried_ = true;
        copy_.id = MakeOrReport({COPY_VERTEX}, {COPY_FRAGMENT}, "opaque copy");
        if (copy_.id) {
            glState.UseProgram(copy_.id);
            // Here uColor is the sampler of the picture to copy, not the tint of the same name in
            // the lit shader, so BindSamplers, which looks for other names, would not set it.
            gl.Uniform1i(gl.GetUniformLocation(copy_.id, "uColor"), UNIT_MAIN);
        }
    }
    return copy_;
}

}  // namespace Engine
