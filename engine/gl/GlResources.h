// GPU copies of textures and meshes, made on first use and refreshed when the CPU side's
// version changes; and the streaming buffer the alpha-blended batches are drawn from.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/gl/GlApi.h"
#include "engine/gl/LineRibbon.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

namespace Engine {

class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // Creates the 1x1 white texture that stands in for "no texture".
    void Init();
    // The GL texture of `texture` (white for null), uploaded or refreshed as needed.
    GLuint Get(const std::shared_ptr<Texture2D>& texture);
    GLuint white() const { return white_; }
    // Frees the GPU copies of textures that no longer exist.
    void Sweep();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<Texture2D> texture;
        GLuint id = 0;
        uint64_t version = 0;
    };
    std::unordered_map<uint64_t, Entry> entries_;
    GLuint white_ = 0;
};

struct GpuMesh {
    GLuint vao = 0;
    GLsizei indexCount = 0;
};

class MeshCache {
public:
    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;
    ~MeshCache();

    // The GL copy of `mesh`, uploaded or rebuilt as needed.
    GpuMesh Get(const std::shared_ptr<Mesh>& mesh);
    void Sweep();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
        uint64_t version = 0;
    };
    void Upload(const Mesh& mesh, Entry& entry);
    void Free(Entry& entry);
    std::unordered_map<uint64_t, Entry> entries_;
    std::vector<float> staging_;
    std::vector<uint32_t> indexStaging_;
};

// FNV-1a over the bytes of what is added: a cheap fingerprint of what a frame would draw.
class Fingerprint {
public:
    template <class T>
    void Add(const T& value) {
        AddBytes(&value, sizeof(T));
    }
    void AddBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 1099511628211ull;
        }
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

// One world-space copy of several meshes that share a material, so that they are one draw
// call. Kept from frame to frame and rebuilt only when a mesh or a placement changes.
struct MeshInstance {
    const Mesh* mesh = nullptr;
    const Mat4* model = nullptr;
};

class MergedMeshCache {
public:
    MergedMeshCache() = default;
    MergedMeshCache(const MergedMeshCache&) = delete;
    MergedMeshCache& operator=(const MergedMeshCache&) = delete;
    ~MergedMeshCache();

    // Starts a frame: every copy is free to be matched again.
    void BeginFrame(uint64_t frame);
    // The merged copy of `instances`; `owner` names the group (its material and flags), so a
    // group whose meshes change reuses its own buffers.
    GpuMesh Get(uint64_t owner, std::span<const MeshInstance> instances);
    // Frees the copies no group has used for `frames` frames.
    void Sweep(uint64_t frames);
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        uint64_t owner = 0;
        uint64_t signature = 0;
        uint64_t lastUsed = 0;
        bool used = false;
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
    };
    Entry& Claim(uint64_t owner);
    static void Free(Entry& entry);
    void Build(std::span<const MeshInstance> instances, Entry& entry);
    std::vector<Entry> entries_;
    std::vector<float> staging_;
    std::vector<uint32_t> indexStaging_;
    uint64_t frame_ = 0;
};

// The model matrices of the frame's mesh instances, one buffer rewritten every frame.
class InstanceBuffer {
public:
    InstanceBuffer() = default;
    InstanceBuffer(const InstanceBuffer&) = delete;
    InstanceBuffer& operator=(const InstanceBuffer&) = delete;
    ~InstanceBuffer();

    void Init();
    void Upload(const std::vector<Mat4>& matrices);
    // Points the bound vertex array's model-matrix slots at the matrices from `first` on.
    void Attach(size_t first) const;

private:
    GLuint buffer_ = 0;
    size_t capacity_ = 0;
};

// One vertex and index buffer rewritten every frame with the batched geometry.
class StreamBuffer {
public:
    StreamBuffer() = default;
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    ~StreamBuffer();

    void Init();
    // Uploads the geometry (growing the buffers when needed) and binds the vertex array.
    void Upload(const RibbonGeometry& geometry);
    void Bind() const;

private:
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    size_t vertexCapacity_ = 0, indexCapacity_ = 0;
};

}  // namespace Engine
