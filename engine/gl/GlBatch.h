// Collects alpha-blended geometry of one pass into draw calls: consecutive pieces with the same
// texture and clip rectangle share one call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gl/GlApi.h"
#include "engine/gl/GlResources.h"
#include "engine/gl/LineRibbon.h"

namespace Engine {

struct ScissorRect {
    bool enabled = false;
    int x = 0, y = 0, width = 0, height = 0;  // pixels from the bottom-left
    bool operator==(const ScissorRect& o) const {
        return enabled == o.enabled &&
               (!enabled || (x == o.x && y == o.y && width == o.width && height == o.height));
    }
};

class BatchList {
public:
    void Clear();
    // Geometry is appended here by the caller, then claimed with Claim().
    RibbonGeometry& geometry() { return geometry_; }
    // Assigns the indices appended since `firstIndex` to a draw with this texture and clip.
    void Claim(size_t firstIndex, GLuint texture, const ScissorRect& scissor = {});
    // A quad from four corners (bottom-left, bottom-right, top-right, top-left).
    void AddQuad(const Vec3 (&corners)[4], Vec2 uvMin, Vec2 uvMax, const Color& color,
                 GLuint texture, const ScissorRect& scissor = {}, float lodBias = 0.0f);
    // The next piece starts a new draw even if it could join the last one (something else is
    // drawn in between).
    void Break() { broken_ = true; }
    size_t batchCount() const { return batches_.size(); }

    // Uploads the geometry and binds it for DrawRange.
    void Upload(StreamBuffer& stream) const;
    // Issues one draw per batch in [begin, end) with the bound sprite program; returns the
    // number of draw calls.
    int DrawRange(const StreamBuffer& stream, size_t begin, size_t end) const;
    // Upload and draw everything.
    int Draw(StreamBuffer& stream) const;

private:
    struct Batch {
        GLuint texture = 0;
        ScissorRect scissor;
        size_t firstIndex = 0;
        size_t indexCount = 0;
    };
    RibbonGeometry geometry_;
    std::vector<Batch> batches_;
    bool broken_ = false;
};

}  // namespace Engine
