/*
 * Gathers textured geometry into one shared vertex and index list and notes which stretches of
 * indices can go out in one draw. A caller appends geometry, then calls Claim with the index count
 * from before the append. Batches keep the order of appending, which blending relies on, and
 * DrawRange needs the list uploaded first.
 */
#include "engine/gl/GlBatch.h"

#include "engine/gl/GlShaders.h"
#include "engine/gl/GlState.h"

namespace Engine {

void BatchList::Clear() {
    geometry_.Clear();
    batches_.clear();
    broken_ = false;
}

void BatchList::Claim(size_t firstIndex, GLuint texture, const ScissorRect& scissor) {
    const size_t count = geometry_.indices.size() - firstIndex;
    if (count == 0) return;
    if (!batches_.empty() && !broken_) {
        Batch& last = batches_.back();
        // The ranges must also touch: a batch of 6 indices from 0 takes in a piece starting at 6
        // and grows to 12.
        if (last.texture == texture && last.scissor == scissor &&
            last.firstIndex + last.indexCount == firstIndex) {
            last.indexCount += count;
            return;
        }
    }
    batches_.push_back({texture, scissor, firstIndex, count});
    // The new batch uses up the break; an empty claim returns earlier and leaves it pending.
    broken_ = false;
}

void BatchList::AddQuad(const Vec3 (&corners)[4], Vec2 uvMin, Vec2 uvMax, const Color& color,
                        GLuint texture, const ScissorRect& scissor, float lodBias) {
    const size_t firstIndex = geometry_.indices.size();
    const auto base = static_cast<uint32_t>(geometry_.vertices.size());
    geometry_.vertices.push_back({corners[0], uvMin, color, lodBias});
    geometry_.vertices.push_back({corners[1], {uvMax.x, uvMin.y}, color, lodBias});
    geometry_.vertices.push_back({corners[2], uvMax, color, lodBias});
    geometry_.vertices.push_back({corners[3], {uvMin.x, uvMax.y}, color, lodBias});
    // Two triangles sharing the diagonal 0-2: with base 4 they are 4, 5, 6 and 4, 6, 7.
    geometry_.indices.insert(geometry_.indices.end(),
                             {base, base + 1, base + 2, base, base + 2, base + 3});
    Claim(firstIndex, texture, scissor);
}

void BatchList::Upload(StreamBuffer& stream) const {
    stream.Upload(geometry_);
}

int BatchList::Draw(StreamBuffer& stream) const {
    if (batches_.empty()) return 0;
    Upload(stream);
    return DrawRange(stream, 0, batches_.size());
}

int BatchList::DrawRange(const StreamBuffer& stream, size_t begin, size_t end) const {
    if (begin >= end) return 0;
    stream.Bind();
    for (size_t i = begin; i < end; ++i) {
        const Batch& batch = batches_[i];
        glState.BindTexture(UNIT_MAIN, batch.texture);
        glState.Set(GL_SCISSOR_TEST, batch.scissor.enabled);
        if (batch.scissor.enabled) {
            glState.Scissor(batch.scissor.x, batch.scissor.y, batch.scissor.width,
                            batch.scissor.height);
        }
        // The last argument is a byte offset into the bound index buffer: first index 6 gives 24.
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(batch.firstIndex * sizeof(uint32_t)));
    }
    glState.Set(GL_SCISSOR_TEST, false);
    return static_cast<int>(end - begin);
}

}  // namespace Engine
