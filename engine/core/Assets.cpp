#include "engine/core/Assets.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Engine {
namespace {

// The whole file in one read into a string of its size; none when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    std::string text;
    if (size > 0) {
        text.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(text.data(), size);
        text.resize(static_cast<size_t>(in.gcount()));
    } else {
        // Size unknown (not a plain file): read what there is.
        in.clear();
        in.seekg(0);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

}  // namespace

std::vector<TextAsset> Assets::LoadTextFolder(const std::string& folder) const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root_ / folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto ext = it->path().extension();
        if (it->is_regular_file(ec) && (ext == ".json" || ext == ".txt")) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<TextAsset> assets;
    assets.reserve(files.size());
    for (const auto& file : files) {
        if (auto text = ReadWholeFile(file))
            assets.push_back({file.stem().string(), std::move(*text)});
    }
    return assets;
}

std::optional<std::string> Assets::ReadText(const std::string& relativePath) const {
    return ReadWholeFile(root_ / relativePath);
}

}  // namespace Engine
