/*
 * Turns CPU-side textures, meshes and batched geometry into GL objects and keeps them current.
 * Mesh data is flattened into staging lists, copied into the buffers of a vertex array and handed
 * out as that array plus an index count. Textures and single meshes are keyed by id and refreshed
 * when their version differs, while merged groups are matched by a hash of their contents, which
 * relies on BeginFrame running before each frame's requests. Weak pointers or frame ages decide
 * what the sweeps free. The destructors call GL, so the context must still be current when these
 * objects go.
 */
#include "engine/gl/GlResources.h"

#include <algorithm>
#include <cstddef>

#include "engine/gl/GlShaders.h"
#include "engine/gl/GlState.h"

namespace Engine {
namespace {

// Mesh vertices: position, normal, uv, colour.
constexpr int MESH_FLOATS = 3 + 3 + 2 + 4;

// A mipmap filter is chosen only when the texture has mipmaps: without a full chain GL treats such
// a texture as incomplete and it samples as black.
GLint MinFilter(const Texture2D& texture) {
    if (texture.filterMode == FilterMode::Point)
        return texture.mipmaps() ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    return texture.mipmaps() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}

// Respecifies level 0 completely, so a change of size needs no special case. The texture stays
// bound to UNIT_MAIN afterwards.
void UploadPixels(const Texture2D& texture, GLuint id) {
    glState.BindTexture(UNIT_MAIN, id);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                  GL_UNSIGNED_BYTE, texture.bytes().data());
    const GLint wrap = texture.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(texture));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                     texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    // Must follow TexImage2D, since the smaller levels are computed from the level 0 just
    // uploaded.
    if (texture.mipmaps()) gl.GenerateMipmap(GL_TEXTURE_2D);
}

// Writes `bytes` at the start of the buffer bound to `target`, growing its storage (at least
// doubling) when it is too small.
void WriteGrowing(GLenum target, const void* data, size_t bytes, size_t& capacity) {
    // With a capacity of 1000, a write of 1200 bytes grows the storage to 2000 and one of 5000
    // grows it to 5000. Doubling keeps slow growth from reallocating on each write.
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        // The null pointer allocates new storage and drops the old contents, which is fine because
        // the write below starts again from the front.
        gl.BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    // Bytes past the new data keep older contents, so draws must take their counts from the
    // current data and not from the capacity.
    gl.BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// GL records the buffer bound to GL_ARRAY_BUFFER at this moment in the bound vertex array, so both
// must be bound before the call. The offset is in bytes and travels as a pointer only because the
// GL signature asks for one.
void SetAttribute(GLuint slot, int size, int stride, size_t offset) {
    gl.EnableVertexAttribArray(slot);
    gl.VertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offset));
}

// Appends the mesh's vertices (placed by `model`, normals turned with it) and its triangles
// to the staging lists. Indices that point past the vertex list would read out of bounds:
// their triangles are dropped.
void AppendMesh(const Mesh& mesh, const Mat4& model, std::vector<float>& vertices,
                std::vector<uint32_t>& indices) {
    const size_t count = mesh.vertices.size();
    // Number of vertices already staged, added to this mesh's indices. With 48 floats staged, base
    // is 4 and the mesh's index 1 becomes 5.
    const auto base = static_cast<uint32_t>(vertices.size() / MESH_FLOATS);
    // An attribute list of the wrong length is ignored as a whole. The zero normal used instead is
    // what makes the lit fragment shader derive a face normal, and white leaves the material's
    // colour unchanged.
    const bool hasNormals = mesh.normals.size() == count;
    const bool hasUv = mesh.uv.size() == count;
    const bool hasColors = mesh.colors.size() == count;
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2, 1, 1)
    // turns (1, 1, 0) into (0.5, 1, 0). Lengths are not restored here; the lit fragment shader
    // normalizes.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    for (size_t i = 0; i < count; ++i) {
        const Vec3 p = Vec3(model * Vec4(mesh.vertices[i], 1.0f));
        const Vec3 n = hasNormals ? normalMatrix * mesh.normals[i] : Vec3(0.0f);
        const Vec2 uv = hasUv ? mesh.uv[i] : Vec2(0.0f);
        const Color c = hasColors ? mesh.colors[i] : Color(1.0f);
        vertices.insert(vertices.end(),
                        {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.x, c.y, c.z, c.w});
    }
    // An incomplete triangle at the end is left out: 7 indices give the triangles starting at 0
    // and 3.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const uint32_t* tri = &mesh.triangles[t];
        // Tested before base is added, because afterwards a bad index could land on a vertex of
        // another merged mesh.
        if (tri[0] < count && tri[1] < count && tri[2] < count) {
            indices.insert(indices.end(), {base + tri[0], base + tri[1], base + tri[2]});
        }
    }
}

// Fills the vertex array's buffers with the staged mesh vertices and sets its attributes.
void UploadMeshBuffers(GLuint vao, GLuint vertexBuffer, GLuint indexBuffer,
                       const std::vector<float>& vertices, const std::vector<uint32_t>& indices) {
    // Bound first because the element buffer binding and the attribute pointers below are stored
    // in the vertex array.
    glState.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                  vertices.data(), GL_STATIC_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                  GL_STATIC_DRAW);
    constexpr int stride = MESH_FLOATS * sizeof(float);
    // Offsets follow the order in which AppendMesh writes the floats: position at 0, normal at 3,
    // uv at 6, colour at 8, 12 in all (48 bytes). A change to one needs the same change in the
    // other.
    SetAttribute(ATTR_POSITION, 3, stride, 0);
    SetAttribute(ATTR_NORMAL, 3, stride, 3 * sizeof(float));
    SetAttribute(ATTR_UV, 2, stride, 6 * sizeof(float));
    SetAttribute(ATTR_COLOR, 4, stride, 8 * sizeof(float));
    // Unbound so that a later element buffer bind cannot replace the one recorded in this array.
    glState.BindVertexArray(0);
}

// glState is told first because GL may give a deleted name to a new array, and a remembered
// binding would then refer to the wrong one.
void DeleteMeshBuffers(GLuint vao, GLuint vertexBuffer, GLuint indexBuffer) {
    glState.DeletedVertexArray(vao);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteBuffers(1, &vertexBuffer);
    gl.DeleteBuffers(1, &indexBuffer);
}

// Hashes matrix values rather than their addresses, so matrices may move in memory between frames.
// The order counts: the same meshes listed differently give another signature.
uint64_t SignatureOf(std::span<const MeshInstance> instances) {
    Fingerprint print;
    for (const MeshInstance& instance : instances) {
        print.Add(instance.mesh->id());
        print.Add(instance.mesh->version());
        print.Add(*instance.model);
    }
    return print.value();
}

void DeleteTexture(GLuint id) {
    glState.Deleted(id);
    gl.DeleteTextures(1, &id);
}

}  // namespace

TextureCache::~TextureCache() {
    for (auto& [key, entry] : entries_)
        DeleteTexture(entry.id);
    if (white_) DeleteTexture(white_);
}

// Sampling white leaves the material and vertex colours as they are, so untextured draws need no
// program of their own.
void TextureCache::Init() {
    Texture2D white(1, 1);
    white.SetPixel(0, 0, Color(1.0f));
    gl.GenTextures(1, &white_);
    UploadPixels(white, white_);
}

GLuint TextureCache::Get(const std::shared_ptr<Texture2D>& texture) {
    if (!texture) return white_;
    Entry& entry = entries_[texture->id()];
    if (!entry.id) {
        gl.GenTextures(1, &entry.id);
        // Held weakly, so the cache does not keep the texture alive and Sweep can tell when it is
        // gone.
        entry.texture = texture;
    }
    // A new entry holds version 0, so a texture with any other version is uploaded on its first
    // request.
    if (entry.version != texture->version()) {
        UploadPixels(*texture, entry.id);
        entry.version = texture->version();
    }
    return entry.id;
}

// The iterator advances either through erase, which returns the next entry, or by the increment,
// never both.
void TextureCache::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.texture.expired()) {
            DeleteTexture(it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

MeshCache::~MeshCache() {
    for (auto& [key, entry] : entries_)
        Free(entry);
}

void MeshCache::Free(Entry& entry) {
    DeleteMeshBuffers(entry.vao, entry.vertexBuffer, entry.indexBuffer);
}

GpuMesh MeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    Entry& entry = entries_[mesh->id()];
    if (!entry.vao) {
        gl.GenVertexArrays(1, &entry.vao);
        gl.GenBuffers(1, &entry.vertexBuffer);
        gl.GenBuffers(1, &entry.indexBuffer);
        entry.mesh = mesh;
    }
    if (entry.version != mesh->version()) {
        Upload(*mesh, entry);
        entry.version = mesh->version();
    }
    return {entry.vao, entry.indexCount};
}

// The identity matrix keeps vertices in the mesh's own space, so one copy serves many placements.
// The count comes from the staged indices, which leaves out dropped triangles.
void MeshCache::Upload(const Mesh& mesh, Entry& entry) {
    staging_.clear();
    indexStaging_.clear();
    AppendMesh(mesh, Mat4(1.0f), staging_, indexStaging_);
    UploadMeshBuffers(entry.vao, entry.vertexBuffer, entry.indexBuffer, staging_, indexStaging_);
    entry.indexCount = static_cast<GLsizei>(indexStaging_.size());
}

void MeshCache::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.mesh.expired()) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

MergedMeshCache::~MergedMeshCache() {
    for (Entry& entry : entries_)
        Free(entry);
}

void MergedMeshCache::Free(Entry& entry) {
    DeleteMeshBuffers(entry.vao, entry.vertexBuffer, entry.indexBuffer);
}

// Clears only the claim on each copy; its signature and last frame stay, for matching and for
// ageing.
void MergedMeshCache::BeginFrame(uint64_t frame) {
    frame_ = frame;
    for (Entry& entry : entries_)
        entry.used = false;
}

// Hashes the group first, so an unchanged one costs no vertex work. A copy answers one request per
// frame: a second identical request finds it used and gets another copy.
GpuMesh MergedMeshCache::Get(uint64_t owner, std::span<const MeshInstance> instances) {
    const uint64_t signature = SignatureOf(instances);
    for (Entry& entry : entries_) {
        if (!entry.used && entry.signature == signature && entry.owner == owner) {
            entry.used = true;
            entry.lastUsed = frame_;
            return {entry.vao, entry.indexCount};
        }
    }
    Entry& entry = Claim(owner);
    Build(instances, entry);
    entry.signature = signature;
    return {entry.vao, entry.indexCount};
}

// Prefers an unused copy of the same owner, then the unused copy idle longest, whoever owned it:
// of two last used in frames 4 and 7, the one from frame 4. A new copy is made only when all are
// used this frame.
MergedMeshCache::Entry& MergedMeshCache::Claim(uint64_t owner) {
    Entry* free = nullptr;
    for (Entry& entry : entries_) {
        if (entry.used) continue;
        if (entry.owner == owner) {
            free = &entry;
            break;
        }
        if (!free || entry.lastUsed < free->lastUsed) free = &entry;
    }
    if (!free) {
        // Growing the vector can move the entries, so references to them must not be held across a
        // claim. The GpuMesh values already handed out hold only GL names and counts and are
        // unaffected.
        free = &entries_.emplace_back();
        gl.GenVertexArrays(1, &free->vao);
        gl.GenBuffers(1, &free->vertexBuffer);
        gl.GenBuffers(1, &free->indexBuffer);
    }
    free->owner = owner;
    free->used = true;
    free->lastUsed = frame_;
    return *free;
}

// Placements are baked into the vertices, which is why moving one instance means building the
// whole group again.
void MergedMeshCache::Build(std::span<const MeshInstance> instances, Entry& entry) {
    staging_.clear();
    indexStaging_.clear();
    for (const MeshInstance& instance : instances)
        AppendMesh(*instance.mesh, *instance.model, staging_, indexStaging_);
    UploadMeshBuffers(entry.vao, entry.vertexBuffer, entry.indexBuffer, staging_, indexStaging_);
    entry.indexCount = static_cast<GLsizei>(indexStaging_.size());
}

// Walks backwards so that an erase shifts only entries already visited.
void MergedMeshCache::Sweep(uint64_t frames) {
    for (size_t i = entries_.size(); i-- > 0;) {
        Entry& entry = entries_[i];
        // In frame 500 with a limit of 300, a copy last used in frame 200 is freed and one from
        // frame 201 stays. A limit of 0 frees each copy not used this frame. Frame numbers must
        // not go down, as the subtraction is unsigned.
        if (entry.used || frame_ - entry.lastUsed < frames) continue;
        Free(entry);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

InstanceBuffer::~InstanceBuffer() {
    if (buffer_) gl.DeleteBuffers(1, &buffer_);
}

void InstanceBuffer::Init() {
    gl.GenBuffers(1, &buffer_);
}

void InstanceBuffer::Upload(const std::vector<Mat4>& matrices) {
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    WriteGrowing(GL_ARRAY_BUFFER, matrices.data(), matrices.size() * sizeof(Mat4), capacity_);
}

// Shifts the attribute offsets to select a batch's matrices, since GL ES 3.0 draws have no base
// instance parameter. It changes the bound vertex array, so that must be the one about to be
// drawn.
void InstanceBuffer::Attach(size_t first) const {
    glState.Count();
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    // A mat4 attribute takes four consecutive slots, one per column. For first = 2, column 1
    // starts at 2 * 64 + 16 = 144 bytes.
    for (GLuint column = 0; column < 4; ++column) {
        const GLuint slot = ATTR_MODEL + column;
        SetAttribute(slot, 4, sizeof(Mat4), first * sizeof(Mat4) + column * sizeof(Vec4));
        // Advances the matrix once per instance; with the default divisor of 0 it would advance
        // with each vertex.
        gl.VertexAttribDivisor(slot, 1);
    }
}

StreamBuffer::~StreamBuffer() {
    if (!vao_) return;
    glState.DeletedVertexArray(vao_);
    gl.DeleteVertexArrays(1, &vao_);
    gl.DeleteBuffers(1, &vertexBuffer_);
    gl.DeleteBuffers(1, &indexBuffer_);
}

// The attributes are set only here. Later growth reallocates storage under the same buffer names,
// so the recorded pointers stay valid.
void StreamBuffer::Init() {
    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vertexBuffer_);
    gl.GenBuffers(1, &indexBuffer_);
    glState.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    constexpr int stride = sizeof(ColoredVertex);
    SetAttribute(ATTR_POSITION, 3, stride, offsetof(ColoredVertex, position));
    SetAttribute(ATTR_UV, 2, stride, offsetof(ColoredVertex, uv));
    SetAttribute(ATTR_COLOR, 4, stride, offsetof(ColoredVertex, color));
    SetAttribute(ATTR_LOD_BIAS, 1, stride, offsetof(ColoredVertex, lodBias));
    glState.BindVertexArray(0);
}

void StreamBuffer::Bind() const {
    glState.BindVertexArray(vao_);
}

// The vertex array has to be bound before the index write, because it supplies the element buffer
// that the write goes to.
void StreamBuffer::Upload(const RibbonGeometry& geometry) {
    glState.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    WriteGrowing(GL_ARRAY_BUFFER, geometry.vertices.data(),
                 geometry.vertices.size() * sizeof(ColoredVertex), vertexCapacity_);
    WriteGrowing(GL_ELEMENT_ARRAY_BUFFER, geometry.indices.data(),
                 geometry.indices.size() * sizeof(uint32_t), indexCapacity_);
}

}  // namespace Engine
