/*
 * Draws one frame of a world into the framebuffer that is bound on entry. RenderFrame sets the
 * order: find the camera and light, collect and sort the renderers, group opaque meshes into runs,
 * upload the model matrices, then draw the opaque part, the blended part and the UI. The opaque
 * colours come from a kept picture that is redrawn only when its signature changes. The steps
 * share the lists in Impl and find matrices by list position, so the lists must not be reordered
 * after they are collected.
 */
#include "engine/gl/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/GlBatch.h"
#include "engine/gl/GlOpaqueCache.h"
#include "engine/gl/GlProgramCache.h"
#include "engine/gl/GlResources.h"
#include "engine/gl/GlShaders.h"
#include "engine/gl/GlState.h"
#include "engine/gl/GlText.h"
#include "engine/gl/GlUiPass.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Button.h"

namespace Engine {
namespace {

constexpr int SHADOW_MAP_SIZE = 2048;
// Half the width of a soft shadow's edge in world units, whatever the map covers.
constexpr float SOFT_SHADOW_RADIUS = 0.025f;
constexpr Vec3 AMBIENT{0.35f, 0.35f, 0.35f};
// GPU copies of deleted textures and meshes are freed this often (frames).
constexpr uint64_t SWEEP_INTERVAL = 300;
// The largest key, so that within one sorting order lit transparent meshes come after sprites,
// strips and flat meshes, and among themselves are sorted by distance alone.
constexpr uint64_t MESH_KEY = std::numeric_limits<uint64_t>::max();

// Points into the scene without owning anything, so an item is good just for the frame it was
// collected in. `mesh` is the address of the filter's own shared_ptr, which spares a reference
// count change per item.
struct MeshItem {
    const MeshRenderer* renderer = nullptr;
    const std::shared_ptr<Mesh>* mesh = nullptr;
    const Material* material = nullptr;
    Mat4 model{1.0f};
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};  // world space
    uint32_t sequence = 0;                  // scene order, to keep the sort stable
};

// Consecutive opaque meshes drawn as one call: instances of one mesh, or several meshes of one
// material merged into a world-space copy (drawn as the identity instance).
struct MeshRun {
    size_t first = 0, end = 0;  // into the opaque list
    GpuMesh gpu;
    size_t instance = 0;  // first instance matrix
    GLsizei instances = 1;
    bool live = false;  // drawn over the kept opaque picture each frame, not kept in it
};

// A material's colour and glossiness as last seen, and the frame they last changed (0: never).
struct MaterialWatch {
    // Serves as an identity to compare with and is never followed, since the material may be gone
    // while its watch is still here.
    const Material* material = nullptr;
    Color color{1.0f};
    float glossiness = 0.0f;
    uint64_t changed = 0, seen = 0;
};
// A material whose colour changed within this many frames is live (its runs are drawn each frame
// over the kept picture), so that a pulsing colour does not redraw the whole opaque part.
constexpr uint64_t LIVE_FRAMES = 30;
// Watches of materials not drawn for this long are dropped.
constexpr uint64_t WATCH_FRAMES = 600;
// Old watches are looked for only above this number, so a scene with few materials never pays for
// the pass.
constexpr size_t WATCHES_KEPT = 64;

// Flat: a mesh with an unlit material in the blended pass, batched like a sprite. Mesh: a lit
// transparent mesh, drawn on its own.
enum class BlendKind { Sprite, Strip, FlatMesh, Mesh };

struct BlendItem {
    int order = 0;
    uint64_t key = 0;  // texture id for sprites and strips; MESH_KEY for meshes
    float distance = 0.0f;
    uint32_t sequence = 0;  // scene order, to keep the sort stable
    BlendKind kind = BlendKind::Sprite;
    const Component* source = nullptr;
    // Set for FlatMesh and Mesh; for sprites and strips it stays 0 and is not read.
    uint32_t meshIndex = 0;  // into the blended meshes
};

bool Visible(const Component& c) {
    return c.isActiveAndEnabled() && !c.gameObject().destroyPending();
}

// One shared instance, so meshes without a material have the same material address and can end up
// in one run.
const Material& DefaultLitMaterial() {
    static const Material material(Shader::Find("Lit"));
    return material;
}

// The first visible camera tagged "MainCamera" wins at once; without one, the first visible camera
// is used. The result is null when there is none, and RenderFrame then clears to black and draws
// just the UI.
Camera* FindRenderCamera(const World& world) {
    Camera* first = nullptr;
    for (Component* c : world.AllComponents()) {
        auto* camera = dynamic_cast<Camera*>(c);
        if (!camera || !Visible(*camera)) continue;
        if (camera->gameObject().tag == "MainCamera") return camera;
        if (!first) first = camera;
    }
    return first;
}

// One light is supported: the first visible one in the world's order. Null leaves the meshes with
// ambient light and no shadows.
const Light* FindLight(const World& world) {
    for (Component* c : world.AllComponents()) {
        auto* light = dynamic_cast<Light*>(c);
        if (light && Visible(*light)) return light;
    }
    return nullptr;
}

// The axis-aligned box around the box (min, max) after `matrix`.
void TransformBounds(const Vec3& min, const Vec3& max, const Mat4& matrix, Vec3& outMin,
                     Vec3& outMax) {
    // Starts as an inside-out box, so the first corner sets both ends.
    outMin = Vec3(std::numeric_limits<float>::max());
    outMax = -outMin;
    // Each bit of `corner` picks min or max on one axis: 5 is binary 101, so max.x, min.y, max.z.
    // All eight are needed because after a rotation any corner may be the outermost one.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                     (corner & 4) ? max.z : min.z);
        const Vec3 moved = Vec3(matrix * Vec4(p, 1.0f));
        outMin = glm::min(outMin, moved);
        outMax = glm::max(outMax, moved);
    }
}

// No transposition: glm stores matrices by columns, the way GL expects them.
void SetMatrix(GLint location, const Mat4& m) {
    gl.UniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace

// Members are destroyed in reverse order of declaration, so one that another member uses has to
// stand above it.
struct GlRenderer::Impl {
    ProgramCache programCache;  // before the programs, which use it
    Programs programs;
    // Programs compiled and loaded up to the last frame's figures (Init's count on the first).
    std::pair<int, int> programsCounted{0, 0};
    TextureCache textures;
    MeshCache meshes;
    MergedMeshCache merged;
    OpaqueCache opaqueCache;
    InstanceBuffer instances;
    StreamBuffer stream;
    TextureAtlas atlas;  // before the font, which writes into it
    std::unique_ptr<GlyphFont> font;
    UiPass ui;
    RenderStats stats;
    GLuint shadowTexture = 0;
    GLuint shadowFramebuffer = 0;
    uint64_t frame = 0;
    // One past the frame whose uniforms each lit variant holds (0: none yet).
    uint64_t litFrame[LIT_VARIANTS] = {};

    // Per-frame lists, kept to reuse their storage.
    std::vector<MeshItem> opaque;
    std::vector<MeshRun> runs;
    std::vector<MaterialWatch> watches;
    std::vector<MeshInstance> runInstances;
    std::vector<MeshItem> blendedMeshes;
    // Model matrices: the identity, the opaque meshes in their sorted order, then the blended
    // ones.
    std::vector<Mat4> instanceMatrices;
    std::vector<BlendItem> blended;
    std::vector<size_t> meshBreaks;  // batch count before each blended mesh, in draw order
    std::vector<Vec3> stripPoints;
    BatchList batches;

    // The frame's view.
    const Camera* camera = nullptr;
    const Light* light = nullptr;
    Mat4 viewProjection{1.0f};
    Mat4 lightViewProjection{1.0f};
    Vec3 cameraPosition{0.0f};
    Vec3 cameraForward{0.0f, 0.0f, 1.0f};
    bool shadowsOn = false;
    int shadowCasters = 0;         // in the shadow map as last drawn
    uint64_t shadowSignature = 0;  // what the shadow map was drawn for
    bool shadowMapDrawn = false;
    float shadowTapStep = 1.0f / SHADOW_MAP_SIZE;  // shadow-map units between soft taps

    ~Impl();
    bool Init(std::string* error, const std::string& programCacheFile);
    void CreateShadowMap();
    void Collect(const World& world);
    void CollectMesh(const MeshRenderer& renderer, uint32_t sequence);
    void BuildRuns();
    // Marks the runs whose material's colour or glossiness changed lately as live.
    void MarkLiveRuns();
    void CollectBlended(Component& component, uint32_t sequence);
    float DistanceTo(const Vec3& point) const { return glm::length(point - cameraPosition); }

    void UploadInstances();
    // Everything the opaque part of the frame shows, as one number.
    uint64_t OpaqueSignature(int width, int height) const;
    // Everything the shadow map depends on: the light, the casters and the bounds it is fitted
    // to (not the materials' colours).
    uint64_t ShadowSignature() const;
    // The shadow map and the opaque meshes into the opaque cache, then copied into `target`.
    void RenderOpaque(GLuint target, int width, int height);
    void RenderShadowMap(GLuint targetFramebuffer);
    // Makes lit variant `variant` current, its frame uniforms set once a frame.
    const LitProgram& UseLit(int variant);
    void SetFrameUniforms(const LitProgram& program);
    // The opaque runs that are live, or those that are not.
    void DrawOpaque(bool live);
    // The live runs over the kept picture, against the depth DrawOpaqueDepth laid down.
    void DrawLiveOpaque();
    // Clears the depth and draws the opaque meshes' depth alone, as their lit draw would.
    void DrawOpaqueDepth();
    // Draws `count` instances of `gpu` with `item`'s material from instance `first` on.
    void DrawMeshes(const MeshItem& item, const GpuMesh& gpu, size_t first, GLsizei count);
    void BuildBlendBatches();
    void AddSprite(const SpriteRenderer& sprite);
    void AddFlatMesh(const MeshItem& item);
    void AddStrip(const LineStrip& strip);
    void DrawBlended();
};

GlRenderer::Impl::~Impl() {
    if (shadowFramebuffer) gl.DeleteFramebuffers(1, &shadowFramebuffer);
    if (shadowTexture) {
        glState.Deleted(shadowTexture);
        gl.DeleteTextures(1, &shadowTexture);
    }
    // The UI's font metrics are global and may point at this font, which is about to be destroyed.
    // They are reset only if they still do, so a font set by someone else stays in place.
    if (font && &UiFontMetrics() == font.get()) SetUiFontMetrics(nullptr);
}

bool GlRenderer::Impl::Init(std::string* error, const std::string& programCacheFile) {
    // The cache reads the driver's strings for its keys, so the context has to be current by now,
    // and it must be filled before Build asks it for programs.
    programCache = programCacheFile.empty() ? ProgramCache() : ProgramCache(programCacheFile);
    if (!programs.Build(&programCache, error)) return false;
    textures.Init();
    instances.Init();
    stream.Init();
    std::string fontError;
    font = GlyphFont::Open(GlyphFont::DefaultFontPath(), atlas, &fontError);
    // A missing font does not fail Init: the renderer works without text and the log says why.
    if (font) {
        SetUiFontMetrics(font.get());
    } else {
        Log::Info("Text is not drawn: " + fontError);
    }
    return true;
}

void GlRenderer::Impl::CreateShadowMap() {
    gl.GenTextures(1, &shadowTexture);
    glState.BindTexture(UNIT_SHADOW, shadowTexture);
    // 16 bits resolve far finer than a texel across the light's tightly fitted box, at half the
    // memory of 24.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0,
                  GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering of a comparison sampler gives each tap a 2x2 blend of the results.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With a compare mode, sampling returns the result of a depth test rather than the stored
    // depth. GL_LEQUAL passes where a point is no farther from the light than the nearest caster,
    // which means lit.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl.GenFramebuffers(1, &shadowFramebuffer);
    glState.BindFramebuffer(shadowFramebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has no colour attachment, so colour output is switched off for it.
    gl.DrawBuffers(1, &none);
    // Not the framebuffer the frame draws into; RenderShadowMap binds the one it needs right after
    // this call.
    glState.BindFramebuffer(0);
}

void GlRenderer::Impl::Collect(const World& world) {
    opaque.clear();
    blendedMeshes.clear();
    blended.clear();
    // Counts visible renderers, including those that turn out to have nothing to draw. Gaps do no
    // harm, as the number just breaks ties in the sorts.
    uint32_t sequence = 0;
    for (Component* c : world.AllComponents()) {
        if (!dynamic_cast<Renderer*>(c) || !Visible(*c)) continue;
        if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(c)) {
            CollectMesh(*meshRenderer, sequence++);
        } else {
            CollectBlended(*c, sequence++);
        }
    }
    // Meshes that share a material and shadow flags become one draw (BuildRuns).
    std::sort(opaque.begin(), opaque.end(), [](const MeshItem& a, const MeshItem& b) {
        // std::less orders unrelated pointers consistently, which the plain < operator does not
        // promise and std::sort depends on.
        if (a.material != b.material) return std::less<>()(a.material, b.material);
        if (a.renderer->receiveShadows != b.renderer->receiveShadows)
            return a.renderer->receiveShadows < b.renderer->receiveShadows;
        if (a.renderer->castShadows != b.renderer->castShadows)
            return a.renderer->castShadows < b.renderer->castShadows;
        if ((*a.mesh)->id() != (*b.mesh)->id()) return (*a.mesh)->id() < (*b.mesh)->id();
        return a.sequence < b.sequence;
    });
    // The key comes before the distance so that pieces with one texture lie side by side and
    // batch: textures 7, 3, 7 in one sorting order become 3, 7, 7, two draws instead of three.
    // Distance, farthest first, decides only between pieces with the same key, so a fixed stacking
    // of different textures needs different sorting orders.
    std::sort(blended.begin(), blended.end(), [](const BlendItem& a, const BlendItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.key != b.key) return a.key < b.key;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.sequence < b.sequence;
    });
}

// Puts a mesh into the opaque list or, if its material is transparent, into both blended lists.
// Without a filter, a mesh or triangles there is nothing to draw and the renderer is skipped. The
// distance relies on cameraPosition, which RenderFrame sets before it collects.
void GlRenderer::Impl::CollectMesh(const MeshRenderer& renderer, uint32_t sequence) {
    const MeshFilter* filter = renderer.gameObject().GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || filter->mesh->triangles.empty()) return;
    MeshItem item;
    item.renderer = &renderer;
    item.mesh = &filter->mesh;
    item.material = renderer.material ? renderer.material.get() : &DefaultLitMaterial();
    item.sequence = sequence;
    item.model = renderer.transform().LocalToWorldMatrix();
    Vec3 localMin, localMax;
    filter->mesh->Bounds(localMin, localMax);
    TransformBounds(localMin, localMax, item.model, item.boundsMin, item.boundsMax);
    if (!item.material->transparent()) {
        opaque.push_back(item);
        return;
    }
    const bool flat = item.material->shader->kind == ShaderKind::Sprite;
    BlendItem blend;
    blend.order = renderer.sortingOrder;
    // A flat mesh gets its texture's id as the key, as sprites do, so that it sorts next to
    // sprites it can share a draw with. No texture counts as 0.
    blend.key = !flat                        ? MESH_KEY
                : item.material->mainTexture ? item.material->mainTexture->id()
                                             : 0;
    blend.distance = DistanceTo((item.boundsMin + item.boundsMax) * 0.5f);
    blend.sequence = sequence;
    blend.kind = flat ? BlendKind::FlatMesh : BlendKind::Mesh;
    blend.source = &renderer;
    // Taken before the push, so it is the index the item is about to get; UploadInstances places
    // the blended matrices in this same order.
    blend.meshIndex = static_cast<uint32_t>(blendedMeshes.size());
    blendedMeshes.push_back(item);
    blended.push_back(blend);
}

void GlRenderer::Impl::CollectBlended(Component& component, uint32_t sequence) {
    BlendItem item;
    item.sequence = sequence;
    item.source = &component;
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(&component)) {
        if (!sprite->sprite) return;
        item.kind = BlendKind::Sprite;
        item.order = sprite->sortingOrder;
        item.key = sprite->sprite->texture ? sprite->sprite->texture->id() : 0;
        item.distance = DistanceTo(sprite->transform().position());
    } else if (auto* strip = dynamic_cast<LineStrip*>(&component)) {
        // A line needs two points. This also keeps the averages here and in AddStrip from dividing
        // by zero.
        if (strip->points.size() < 2) return;
        item.kind = BlendKind::Strip;
        item.order = strip->sortingOrder;
        item.key = strip->material && strip->material->mainTexture
                       ? strip->material->mainTexture->id()
                       : 0;
        Vec3 centre(0.0f);
        for (const Vec3& p : strip->points)
            centre += p;
        centre /= static_cast<float>(strip->points.size());
        // Moving the average gives the same point as averaging the moved points, at the cost of
        // one transform instead of one per point.
        if (!strip->useWorldSpace) centre = strip->transform().TransformPoint(centre);
        item.distance = DistanceTo(centre);
    } else {
        return;
    }
    blended.push_back(item);
}

// Leaves the mesh out on purpose, since BuildRuns can merge different meshes. The fields compared
// here must also lead the sort in Collect, otherwise equal items would not be neighbours and runs
// would split.
bool SameRun(const MeshItem& a, const MeshItem& b) {
    return a.material == b.material && a.renderer->receiveShadows == b.renderer->receiveShadows &&
           a.renderer->castShadows == b.renderer->castShadows;
}

// Cuts the sorted opaque list into stretches that SameRun accepts and finds the GPU mesh for each.
// Later steps take the material and shadow flags from a run's first item, which is valid because
// the whole run shares them.
void GlRenderer::Impl::BuildRuns() {
    runs.clear();
    merged.BeginFrame(frame);
    for (size_t first = 0; first < opaque.size();) {
        MeshRun run;
        run.first = first;
        run.end = first + 1;
        bool oneMesh = true;
        while (run.end < opaque.size() && SameRun(opaque[run.end], opaque[first])) {
            oneMesh = oneMesh && *opaque[run.end].mesh == *opaque[first].mesh;
            ++run.end;
        }
        if (oneMesh) {
            run.gpu = meshes.Get(*opaque[first].mesh);
            // Matrix 0 is the identity, so item `first` has matrix 1 + first. If items 3 to 5
            // share one mesh, the run draws 3 instances starting at matrix 4.
            run.instance = 1 + first;
            run.instances = static_cast<GLsizei>(run.end - first);
        } else {
            // Several meshes: the merged copy already has its vertices in world space, so the run
            // keeps its defaults, one instance with the identity matrix 0.
            runInstances.clear();
            for (size_t i = first; i < run.end; ++i)
                runInstances.push_back({opaque[i].mesh->get(), &opaque[i].model});
            const MeshItem& head = opaque[first];
            // Multiplying by 4 leaves the two lowest bits free for the shadow flags, so runs of
            // one material with different flags get merged copies of their own. Receiving and
            // casting together add 3.
            const uint64_t owner = reinterpret_cast<uintptr_t>(head.material) * 4 +
                                   (head.renderer->receiveShadows ? 2 : 0) +
                                   (head.renderer->castShadows ? 1 : 0);
            run.gpu = merged.Get(owner, runInstances);
        }
        runs.push_back(run);
        first = run.end;
    }
    MarkLiveRuns();
}

// Clears the bound framebuffer's colour and depth.
void Clear(int width, int height, const Color& color) {
    glState.Viewport(0, 0, width, height);
    gl.ClearColor(color.x, color.y, color.z, color.w);
    // glClear obeys the depth mask, and DrawBlended turns it off; without this line the old depth
    // would survive the clear.
    glState.DepthMask(true);
    gl.ClearDepthf(1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The value the shader gets, between 0 and 1; a Standard material that sets none has 0.5, other
// kinds 0. The watches and the opaque signature use the same function, so a change they notice is
// one that shows.
float Glossiness(const Material& material) {
    const bool standard = material.shader->kind == ShaderKind::Standard;
    return glm::clamp(
        standard ? material.GetFloat("_Glossiness", 0.5f) : material.GetFloat("_Smoothness", 0.0f),
        0.0f, 1.0f);
}

// Compares each run's material with what was last seen of it. A change makes its runs live for a
// while; once the material settles, they return to the kept picture.
void GlRenderer::Impl::MarkLiveRuns() {
    if (watches.size() > WATCHES_KEPT) {
        std::erase_if(watches,
                      [&](const MaterialWatch& w) { return w.seen + WATCH_FRAMES < frame; });
    }
    for (MeshRun& run : runs) {
        const Material& material = *opaque[run.first].material;
        const float glossiness = Glossiness(material);
        auto watch = std::find_if(watches.begin(), watches.end(),
                                  [&](const MaterialWatch& w) { return w.material == &material; });
        // The first sighting is no change: the run stays in the kept picture, whose signature
        // changes anyway because of the new material.
        if (watch == watches.end()) {
            watches.push_back({&material, material.color, glossiness, 0, frame});
            continue;
        }
        if (watch->color != material.color || watch->glossiness != glossiness) {
            watch->color = material.color;
            watch->glossiness = glossiness;
            // Stored as frame + 1 because 0 means never. A second run of the same material finds
            // the colour already updated here but reads the same `changed`, so it becomes live as
            // well.
            watch->changed = frame + 1;
        }
        watch->seen = frame;
        // A change in frame 100 is stored as 101, so the run is live in frames 100 to 129; in
        // frame 130 the difference reaches 30 and it is not.
        run.live = watch->changed != 0 && frame + 1 - watch->changed < LIVE_FRAMES;
    }
}

// Whatever can alter the kept picture has to be added here. A value left out would let Holds
// accept an outdated picture and the change would not appear on screen.
uint64_t GlRenderer::Impl::OpaqueSignature(int width, int height) const {
    Fingerprint print;
    print.Add(width);
    print.Add(height);
    print.Add(camera->backgroundColor);
    print.Add(viewProjection);
    print.Add(cameraPosition);
    print.Add(light != nullptr);
    if (light) {
        print.Add(light->direction());
        print.Add(light->color);
        print.Add(light->intensity);
        print.Add(light->shadows);
        print.Add(light->shadowStrength);
    }
    for (const MeshRun& run : runs) {
        // A live run is drawn over the picture: its colours are not part of it.
        print.Add(run.live);
        for (size_t i = run.first; i < run.end; ++i) {
            const MeshItem& item = opaque[i];
            const Material& material = *item.material;
            print.Add(item.material);
            print.Add(material.shader);
            // The live flag itself is part of the signature, so a material that starts or stops
            // changing costs one redraw each time, to take its runs out of the picture or put them
            // back. In between, its colour can change every frame for free.
            if (!run.live) {
                print.Add(material.color);
                print.Add(Glossiness(material));
            }
            print.Add(material.mainTexture ? material.mainTexture->id() : 0);
            print.Add(material.mainTexture ? material.mainTexture->version() : 0);
            print.Add((*item.mesh)->id());
            print.Add((*item.mesh)->version());
            print.Add(item.model);
            print.Add(item.renderer->castShadows);
            print.Add(item.renderer->receiveShadows);
        }
    }
    return print.value();
}

uint64_t GlRenderer::Impl::ShadowSignature() const {
    Fingerprint print;
    print.Add(light != nullptr);
    if (light) {
        print.Add(light->direction());
        print.Add(light->shadows);
        print.Add(light->shadowStrength);
    }
    for (const MeshItem& item : opaque) {
        print.Add(item.boundsMin);
        print.Add(item.boundsMax);
        print.Add(item.renderer->castShadows);
        // A mesh that casts nothing matters just through its bounds, which help to size the
        // light's box in RenderShadowMap.
        if (!item.renderer->castShadows) continue;
        print.Add((*item.mesh)->id());
        print.Add((*item.mesh)->version());
        print.Add(item.model);
    }
    return print.value();
}

// Called when the kept picture no longer fits. Target marks the cache stale, the shadow map is
// renewed if its own signature changed, the runs that are not live are drawn, and Keep makes the
// picture valid again.
void GlRenderer::Impl::RenderOpaque(GLuint target, int width, int height) {
    const GLuint cache = opaqueCache.Target(width, height);
    // Walls that only change colour (a pulse) cast the same shadow.
    const uint64_t shadows = ShadowSignature();
    if (!shadowMapDrawn || shadows != shadowSignature) {
        // Comes before the clear and the draws below: the lit shaders sample the finished map, and
        // drawing it changes the framebuffer, viewport and depth state that the next lines set.
        RenderShadowMap(cache);
        shadowSignature = shadows;
        shadowMapDrawn = true;
    }
    glState.BindFramebuffer(cache);
    Clear(width, height, camera->backgroundColor);
    glState.Set(GL_DEPTH_TEST, true);
    glState.DepthFunc(GL_LESS);
    glState.Set(GL_BLEND, false);
    DrawOpaque(false);
    // Computed from the same unchanged lists as the signature RenderFrame tested, so the next
    // frame finds a match if nothing moves.
    opaqueCache.Keep(OpaqueSignature(width, height));
    // CopyOut draws into the bound framebuffer, so the frame's own target has to be back in place.
    glState.BindFramebuffer(target);
}

// Renders the casters' depth as the light sees it. The results stay in shadowsOn, shadowCasters,
// lightViewProjection and shadowTapStep, which later frames go on using while the map is reused.
void GlRenderer::Impl::RenderShadowMap(GLuint targetFramebuffer) {
    // Off until the map is complete, so each early return leaves the meshes drawn without shadows.
    shadowsOn = false;
    shadowCasters = 0;
    if (!light || light->shadows == LightShadows::None || light->shadowStrength <= 0.0f) return;
    Vec3 min(std::numeric_limits<float>::max());
    Vec3 max = -min;
    int casters = 0;
    // The box takes in meshes that cast nothing too, because the surfaces that receive shadows
    // must also lie inside the map.
    for (const MeshItem& item : opaque) {
        min = glm::min(min, item.boundsMin);
        max = glm::max(max, item.boundsMax);
        if (item.renderer->castShadows) ++casters;
    }
    shadowCasters = casters;
    if (casters == 0) return;
    const Vec3 direction = light->direction();
    const Vec3 centre = (min + max) * 0.5f;
    // Half the box's diagonal, but never 0, since the eye's distance and the margin are both
    // derived from it.
    const float radius = std::max(glm::length(max - min) * 0.5f, 0.01f);
    // lookAt fails when `up` is parallel to the view direction, so a light shining almost straight
    // up or down uses the z axis instead.
    const Vec3 up = std::abs(direction.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    // For a direction of unit length the eye stands two radii before the centre, so the scene lies
    // between one and three radii ahead of it.
    const Mat4 view = glm::lookAt(centre - direction * (radius * 2.0f), centre, up);
    // Fit the light's box tightly around the scene's meshes.
    Vec3 lightMin, lightMax;
    TransformBounds(min, max, view, lightMin, lightMax);
    const float margin = 0.01f * radius;
    // The 5x5 taps of a soft shadow span SOFT_SHADOW_RADIUS each way, at least a texel apart.
    const float boxSize = std::max(lightMax.x - lightMin.x, lightMax.y - lightMin.y) + 2 * margin;
    // Two steps each way reach the radius, hence the 0.5. A box 10 units wide gives 0.0125 / 10 =
    // 0.00125, more than a texel (about 0.00049); one 100 units wide gives 0.000125 and is raised
    // to a texel. The limit lies at 25.6 units.
    shadowTapStep = std::max(1.0f / SHADOW_MAP_SIZE, 0.5f * SOFT_SHADOW_RADIUS / boxSize);
    // The light looks along negative z, so near and far swap sign and ends: z from -30 to -10
    // gives near 10 and far 30, each widened by the margin.
    lightViewProjection =
        glm::ortho(lightMin.x - margin, lightMax.x + margin, lightMin.y - margin,
                   lightMax.y + margin, -lightMax.z - margin, -lightMin.z + margin) *
        view;
    if (!shadowTexture) CreateShadowMap();
    glState.BindFramebuffer(shadowFramebuffer);
    glState.Viewport(0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
    glState.DepthMask(true);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    glState.Set(GL_DEPTH_TEST, true);
    glState.DepthFunc(GL_LESS);
    glState.Set(GL_BLEND, false);
    // Stores depths slightly farther from the light, more so on steep surfaces, so that a lit
    // surface does not shadow itself in stripes through rounding.
    glState.Set(GL_POLYGON_OFFSET_FILL, true);
    gl.PolygonOffset(1.5f, 4.0f);
    const DepthProgram& depth = programs.Depth();
    glState.UseProgram(depth.id);
    SetMatrix(depth.lightViewProjection, lightViewProjection);
    for (const MeshRun& run : runs) {
        if (!opaque[run.first].renderer->castShadows) continue;
        glState.BindVertexArray(run.gpu.vao);
        // ES 3.0 has no instanced draw with a first instance, so the starting matrix is given
        // here, with the run's vertex array already bound.
        instances.Attach(run.instance);
        gl.DrawElementsInstanced(GL_TRIANGLES, run.gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                 run.instances);
        ++stats.drawCalls;
    }
    glState.Set(GL_POLYGON_OFFSET_FILL, false);
    glState.BindFramebuffer(targetFramebuffer);
    shadowsOn = true;
}

// Uniforms belong to their program and survive a switch, so each variant needs the frame's values
// once. Whatever SetFrameUniforms reads must therefore be final before the first lit draw of a
// frame; the shadow map is drawn ahead of the lit meshes for this reason too.
const LitProgram& GlRenderer::Impl::UseLit(int variant) {
    const LitProgram& p = programs.Lit(variant);
    glState.UseProgram(p.id);
    // The + 1 makes frame 0 differ from the initial 0, so the first frame sets its uniforms as
    // well.
    if (litFrame[variant] != frame + 1) {
        SetFrameUniforms(p);
        litFrame[variant] = frame + 1;
    }
    return p;
}

void GlRenderer::Impl::SetFrameUniforms(const LitProgram& p) {
    SetMatrix(p.viewProjection, viewProjection);
    SetMatrix(p.lightViewProjection, lightViewProjection);
    // Without a light its colour is black, so only the ambient part remains; the direction is then
    // just a valid placeholder for the shader.
    const Vec3 lightColor = light ? Vec3(light->color) * light->intensity : Vec3(0.0f);
    const Vec3 direction = light ? light->direction() : Vec3(0, -1, 0);
    gl.Uniform3fv(p.lightDirection, 1, glm::value_ptr(direction));
    gl.Uniform3fv(p.lightColor, 1, glm::value_ptr(lightColor));
    gl.Uniform3fv(p.ambient, 1, glm::value_ptr(AMBIENT));
    gl.Uniform3fv(p.cameraPosition, 1, glm::value_ptr(cameraPosition));
    gl.Uniform1f(p.shadowStrength, light ? glm::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f);
    gl.Uniform1f(p.shadowTapStep, shadowTapStep);
}

// Runs after sorting and before the first draw, since matrices are found by list position. With 3
// opaque meshes, opaque item i is matrix 1 + i and blended mesh 1 is matrix 1 + 3 + 1 = 5.
void GlRenderer::Impl::UploadInstances() {
    instanceMatrices.clear();
    instanceMatrices.push_back(Mat4(1.0f));
    for (const MeshItem& item : opaque)
        instanceMatrices.push_back(item.model);
    for (const MeshItem& item : blendedMeshes)
        instanceMatrices.push_back(item.model);
    instances.Upload(instanceMatrices);
}

// Serves both opaque runs and single blended meshes, so it sets the program, material and textures
// but leaves depth and blend state to the caller.
void GlRenderer::Impl::DrawMeshes(const MeshItem& item, const GpuMesh& gpu, size_t first,
                                  GLsizei count) {
    const Material& material = *item.material;
    const bool standard = material.shader->kind == ShaderKind::Standard;
    const float glossiness = Glossiness(material);
    // 0 is no shadow, 1 hard, 2 soft. shadowsOn implies a light, so following `light` below is
    // valid.
    int shadowMode = 0;
    if (shadowsOn && item.renderer->receiveShadows)
        shadowMode = light->shadows == LightShadows::Soft ? 2 : 1;
    // Without glossiness the highlight adds nothing.
    const LitProgram& p = UseLit(LitVariantIndex(material.shader->kind == ShaderKind::Sprite,
                                                 shadowMode, glossiness > 0.0f));
    gl.Uniform4fv(p.color, 1, glm::value_ptr(material.color));
    gl.Uniform1f(p.glossiness, glossiness);
    gl.Uniform1f(p.specular, standard ? 1.0f : 0.5f);
    glState.BindTexture(UNIT_MAIN, textures.Get(material.mainTexture));
    glState.BindTexture(UNIT_SHADOW, shadowTexture);
    glState.BindVertexArray(gpu.vao);
    instances.Attach(first);
    gl.DrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats.drawCalls;
}

void GlRenderer::Impl::DrawOpaque(bool live) {
    for (const MeshRun& run : runs) {
        if (run.live == live) DrawMeshes(opaque[run.first], run.gpu, run.instance, run.instances);
    }
}

void GlRenderer::Impl::DrawLiveOpaque() {
    // The depth pass ran each mesh through the lit program's vertex stage, so a live mesh's
    // fragments meet exactly its own depth.
    glState.Set(GL_DEPTH_TEST, true);
    // The depth is already there, so a live fragment compares as equal; GL_LESS would reject all
    // of it.
    glState.DepthFunc(GL_LEQUAL);
    glState.DepthMask(false);
    glState.Set(GL_BLEND, false);
    DrawOpaque(true);
}

// CopyOut brings colours alone, while blended and live meshes must still be hidden behind walls.
// This fills in the depth of the runs, live ones included, without touching the copied colours.
void GlRenderer::Impl::DrawOpaqueDepth() {
    glState.DepthMask(true);
    gl.ClearDepthf(1.0f);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    glState.Set(GL_DEPTH_TEST, true);
    glState.DepthFunc(GL_LESS);
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    const CameraDepthProgram& cameraDepth = programs.CameraDepth();
    glState.UseProgram(cameraDepth.id);
    SetMatrix(cameraDepth.viewProjection, viewProjection);
    for (const MeshRun& run : runs) {
        glState.BindVertexArray(run.gpu.vao);
        instances.Attach(run.instance);
        gl.DrawElementsInstanced(GL_TRIANGLES, run.gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                 run.instances);
        ++stats.drawCalls;
    }
    // Must be turned on again, or nothing drawn afterwards would appear.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glState.Count();  // the colour mask, off and on again
    glState.Count();
}

void GlRenderer::Impl::AddSprite(const SpriteRenderer& renderer) {
    const Sprite& sprite = *renderer.sprite;
    const Vec2 size = sprite.worldSize();
    // The pivot is a fraction of the size: size (2, 1) with pivot (0.5, 0) spans (-1, 0) to (1,
    // 1), so the object's origin sits at the middle of the bottom edge.
    const Vec2 min = -sprite.pivot * size;
    const Vec2 max = min + size;
    const Mat4 model = renderer.transform().LocalToWorldMatrix();
    auto at = [&](float x, float y) { return Vec3(model * Vec4(x, y, 0.0f, 1.0f)); };
    const Vec3 corners[4] = {at(min.x, min.y), at(max.x, min.y), at(max.x, max.y),
                             at(min.x, max.y)};
    Color color = renderer.color;
    if (renderer.material) color *= renderer.material->color;
    batches.AddQuad(corners, sprite.uvMin(), sprite.uvMax(), color, textures.Get(sprite.texture));
}

// Moves the vertices to world space on the CPU, so the mesh can share a draw with sprites, which
// have no model matrix of their own. That costs work per vertex in each frame.
void GlRenderer::Impl::AddFlatMesh(const MeshItem& item) {
    const Mesh& mesh = **item.mesh;
    const Material& material = *item.material;
    const size_t count = mesh.vertices.size();
    // Per-vertex arrays count only when they match the vertices in length; otherwise the texture
    // coordinates are 0 and the colour is the material's.
    const bool hasUv = mesh.uv.size() == count;
    const bool hasColors = mesh.colors.size() == count;
    RibbonGeometry& geometry = batches.geometry();
    const size_t firstIndex = geometry.indices.size();
    const auto base = static_cast<uint32_t>(geometry.vertices.size());
    for (size_t i = 0; i < count; ++i) {
        const Color color = hasColors ? mesh.colors[i] * material.color : material.color;
        geometry.vertices.push_back({Vec3(item.model * Vec4(mesh.vertices[i], 1.0f)),
                                     hasUv ? mesh.uv[i] : Vec2(0.0f), color});
    }
    // Leftover indices are ignored: 7 of them give two triangles.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const uint32_t* tri = &mesh.triangles[t];
        // A triangle with an index out of range is dropped whole. Since `base` is added, such an
        // index would otherwise reach vertices of another piece in the shared list.
        if (tri[0] < count && tri[1] < count && tri[2] < count) {
            geometry.indices.insert(geometry.indices.end(),
                                    {base + tri[0], base + tri[1], base + tri[2]});
        }
    }
    batches.Claim(firstIndex, textures.Get(material.mainTexture));
}

void GlRenderer::Impl::AddStrip(const LineStrip& strip) {
    // Views the strip's own points or, for a local strip, their moved copies in stripPoints; that
    // view lasts until the next strip refills the list.
    std::span<const Vec3> points = strip.points;
    Vec3 centre(0.0f);
    if (!strip.useWorldSpace) {
        stripPoints.clear();
        const Mat4 model = strip.transform().LocalToWorldMatrix();
        for (const Vec3& p : strip.points)
            stripPoints.push_back(Vec3(model * Vec4(p, 1.0f)));
        points = stripPoints;
    }
    for (const Vec3& p : points)
        centre += p;
    centre /= static_cast<float>(points.size());
    // An orthographic camera sees everything along one direction; with a perspective one, the
    // ribbon is turned towards the camera as seen from the strip's centre.
    const Vec3 towardViewer = camera->orthographic ? -cameraForward : cameraPosition - centre;
    const RibbonStyle style{strip.startWidth, strip.endWidth,       strip.startColor,
                            strip.endColor,   strip.numCapVertices, strip.numCornerVertices};
    RibbonGeometry& geometry = batches.geometry();
    const size_t firstVertex = geometry.vertices.size();
    const size_t firstIndex = geometry.indices.size();
    AppendLineRibbon(points, style, towardViewer, geometry);
    const Material* material = strip.material.get();
    if (material && material->color != Color(1.0f)) {
        // Starts at firstVertex, because earlier vertices belong to other pieces and must not be
        // tinted again.
        for (size_t v = firstVertex; v < geometry.vertices.size(); ++v)
            geometry.vertices[v].color *= material->color;
    }
    batches.Claim(firstIndex, textures.Get(material ? material->mainTexture : nullptr));
}

// Turns the sorted items into batches and notes where lit meshes cut in. The casts by kind hold
// because CollectBlended set each kind from the matching dynamic_cast.
void GlRenderer::Impl::BuildBlendBatches() {
    batches.Clear();
    meshBreaks.clear();
    for (const BlendItem& item : blended) {
        switch (item.kind) {
            case BlendKind::Sprite:
                AddSprite(static_cast<const SpriteRenderer&>(*item.source));
                break;
            case BlendKind::Strip:
                AddStrip(static_cast<const LineStrip&>(*item.source));
                break;
            case BlendKind::FlatMesh:
                AddFlatMesh(blendedMeshes[item.meshIndex]);
                break;
            case BlendKind::Mesh:
                // With a sprite, a mesh and another sprite of the same texture, meshBreaks holds 1
                // and the batch count ends at 2. Without the break both sprites would form one
                // batch, and the second would be drawn before the mesh.
                meshBreaks.push_back(batches.batchCount());
                batches.Break();
                break;
        }
    }
}

// Draws batches and lit transparent meshes alternately in sorted order. The geometry is uploaded
// once, and each stretch of batches is then drawn from that buffer.
void GlRenderer::Impl::DrawBlended() {
    BuildBlendBatches();
    glState.Set(GL_BLEND, true);
    // Alpha uses its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would leave 0.5.
    glState.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are tested against the opaque depth but write none, otherwise one could
    // hide another that is drawn later and should show through.
    glState.DepthMask(false);
    glState.DepthFunc(GL_LEQUAL);
    if (batches.batchCount() > 0) batches.Upload(stream);
    size_t drawnBatches = 0;
    size_t nextMesh = 0;
    auto drawBatchesUpTo = [&](size_t end) {
        if (end <= drawnBatches) return;
        // Set again for each stretch, because DrawMeshes switches to a lit program in between.
        glState.UseProgram(programs.sprite().id);
        SetMatrix(programs.sprite().viewProjection, viewProjection);
        stats.drawCalls += batches.DrawRange(stream, drawnBatches, end);
        drawnBatches = end;
    };
    for (const BlendItem& item : blended) {
        if (item.kind != BlendKind::Mesh) continue;
        // This walks the same list in the same order as BuildBlendBatches, so the n-th mesh here
        // belongs to the n-th break.
        drawBatchesUpTo(meshBreaks[nextMesh++]);
        const MeshItem& mesh = blendedMeshes[item.meshIndex];
        DrawMeshes(mesh, meshes.Get(*mesh.mesh), 1 + opaque.size() + item.meshIndex, 1);
    }
    // Draws what follows the last mesh, or everything when there is none.
    drawBatchesUpTo(batches.batchCount());
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(std::string* error, const std::string& programCacheFile) {
    return impl_->Init(error, programCacheFile);
}

const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

void GlRenderer::RenderFrame(World& world, int pixelWidth, int pixelHeight) {
    Impl& r = *impl_;
    const auto start = std::chrono::steady_clock::now();
    r.stats = {};
    ApplyButtonTints(world);
    GLint target = 0;
    // The caller may have bound a framebuffer of its own, such as an off-screen one, so the frame
    // goes there rather than to framebuffer 0.
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    // Other code may have used GL since the last frame, so the tracked state cannot be relied on
    // and is set afresh.
    glState.Forget();
    glState.ResetCount();
    r.camera = FindRenderCamera(world);
    r.light = FindLight(world);
    if (r.camera) {
        r.viewProjection = r.camera->ProjectionMatrix() * r.camera->ViewMatrix();
        r.cameraPosition = r.camera->transform().position();
        r.cameraForward = r.camera->transform().forward();
        r.Collect(world);
        r.BuildRuns();
        r.UploadInstances();
        if (r.opaque.empty()) {
            r.shadowsOn = false;  // nothing casts
            r.shadowCasters = 0;
            // shadowsOn was just switched off. Without this, a returning scene with the same
            // shadow signature would skip RenderShadowMap and stay without shadows.
            r.shadowMapDrawn = false;
            Clear(pixelWidth, pixelHeight, r.camera->backgroundColor);
        } else {
            const auto frameBuffer = static_cast<GLuint>(target);
            if (!r.opaqueCache.Holds(r.OpaqueSignature(pixelWidth, pixelHeight), pixelWidth,
                                     pixelHeight)) {
                r.RenderOpaque(frameBuffer, pixelWidth, pixelHeight);
                r.stats.opaqueRedrawn = true;
            }
            // Needed when the kept picture is reused, since nothing else has set the viewport in
            // that case.
            glState.Viewport(0, 0, pixelWidth, pixelHeight);
            // The order matters: the copy covers the whole frame, the depth pass supplies what the
            // live runs are tested against, and the blended things go on top of both.
            r.stats.drawCalls += r.opaqueCache.CopyOut(r.programs.Copy().id);
            r.DrawOpaqueDepth();
            r.DrawLiveOpaque();
        }
        r.stats.shadowCasters = r.shadowCasters;
        r.DrawBlended();
        r.stats.opaqueMeshes = static_cast<int>(r.opaque.size());
        r.stats.blendedItems = static_cast<int>(r.blended.size());
    } else {
        Clear(pixelWidth, pixelHeight, Color(0, 0, 0, 1));
    }
    UiPassContext context{r.textures, r.atlas, r.stream, r.programs.sprite(), r.font.get()};
    r.stats.drawCalls +=
        r.ui.Draw(world, pixelWidth, pixelHeight, r.camera ? &r.viewProjection : nullptr, context,
                  r.stats.uiElements);
    // Leaves no vertex array bound, so buffer bindings made by other code between frames do not
    // change one of ours; the depth mask goes back on so that its clears reach the depth.
    glState.BindVertexArray(0);
    glState.DepthMask(true);
    r.stats.stateChanges = glState.changes();
    // The counters run over the renderer's whole life, so a frame's figure is the difference from
    // the last one. Programs loaded by Init fall to the first frame.
    r.stats.programsCompiled = r.programs.compiled() - r.programsCounted.first;
    r.stats.programsLoaded = r.programs.loaded() - r.programsCounted.second;
    r.programsCounted = {r.programs.compiled(), r.programs.loaded()};
    r.programCache.SaveIfChanged();  // only when a program was added
    // Sweeps come after the drawing, when the frame no longer needs its GPU meshes and textures,
    // the first one at the end of the 300th frame.
    if (++r.frame % SWEEP_INTERVAL == 0) {
        r.textures.Sweep();
        r.meshes.Sweep();
        r.merged.Sweep(SWEEP_INTERVAL);
    }
    r.stats.cpuMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sweeps at once instead of waiting for the interval, and returns how many textures, meshes and
// merged copies remain. It is meant to run between frames with the GL context current, as the
// caches hold GL objects.
size_t GlRenderer::ReleaseUnused() {
    Impl& r = *impl_;
    r.textures.Sweep();
    r.meshes.Sweep();
    r.merged.Sweep(1);
    return r.textures.size() + r.meshes.size() + r.merged.size();
}

}  // namespace Engine
