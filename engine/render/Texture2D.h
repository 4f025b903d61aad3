// CPU-side textures: 8-bit RGBA pixels written by code or read from an image file. The GL back
// end uploads a texture the first time it is drawn and again after each Apply().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture2D {
public:
    // A width x height texture cleared to transparent black; sizes below 1 become 1.
    Texture2D(int width, int height, bool mipmaps = false);

    int width() const { return width_; }
    int height() const { return height_; }
    bool mipmaps() const { return mipmaps_; }
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;

    // Pixel (x, y) with y = 0 at the bottom row; out-of-range writes are ignored.
    void SetPixel(int x, int y, const Color& color);
    Color GetPixel(int x, int y) const;
    // Row-major from the bottom row, width*height entries; a wrong count is ignored.
    void SetPixels(const std::vector<Color>& colors);
    // Marks the pixels as changed so the GPU copy is refreshed before the next draw.
    void Apply() { ++version_; }

    // Raw RGBA8 bytes, bottom row first (the layout glTexImage2D expects).
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& mutableBytes() { return bytes_; }
    uint64_t version() const { return version_; }
    // Unique per texture for the life of the process; batching keys use it.
    uint64_t id() const { return id_; }

private:
    int width_;
    int height_;
    bool mipmaps_;
    std::vector<uint8_t> bytes_;
    uint64_t version_ = 1;
    uint64_t id_;
};

// Reads a PNG/JPEG/BMP/TGA file; null with *error naming the file and the problem.
std::shared_ptr<Texture2D> LoadTextureFile(const std::string& path, std::string* error);

}  // namespace Engine
