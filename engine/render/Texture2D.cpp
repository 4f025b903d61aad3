/*
 * Pixels live in one flat RGBA byte array, with float colours converted to bytes on write and back
 * on read. Image files are decoded into the same array. Pixel writes leave version() alone, so a
 * caller that changes pixels must call Apply() afterwards.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <atomic>

#include <stb/stb_image.h>

namespace Engine {
namespace {

uint64_t NextTextureId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

uint8_t ToByte(float channel) {
    // Adding 0.5 rounds to nearest instead of truncating: 0.5 becomes 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

// The buffer is sized from the clamped members, which relies on width_ and height_ being declared
// before bytes_.
Texture2D::Texture2D(int width, int height, bool mipmaps)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      mipmaps_(mipmaps),
      bytes_(static_cast<size_t>(width_) * height_ * 4, 0),
      id_(NextTextureId()) {}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    for (int c = 0; c < 4; ++c)
        p[c] = ToByte(color[c]);
}

Color Texture2D::GetPixel(int x, int y) const {
    // Reads outside the texture give the nearest edge pixel, whereas SetPixel drops such writes.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    if (colors.size() != static_cast<size_t>(width_) * height_) return;
    for (size_t i = 0; i < colors.size(); ++i) {
        for (int c = 0; c < 4; ++c)
            bytes_[i * 4 + c] = ToByte(colors[i][c]);
    }
}

std::shared_ptr<Texture2D> LoadTextureFile(const std::string& path, std::string* error) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Image rows arrive top first, so they are flipped to match the bottom-first layout. The
    // setting is per thread and is therefore made on each load.
    stbi_set_flip_vertically_on_load_thread(1);
    // The 4 forces RGBA output, so the copy below must not use channels, which holds the file's
    // own count.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        if (error) *error = "image file " + path + ": " + stbi_failure_reason();
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(width, height);
    std::copy(data, data + static_cast<size_t>(width) * height * 4,
              texture->mutableBytes().begin());
    stbi_image_free(data);
    return texture;
}

}  // namespace Engine
