#include "engine/core/Assets.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Engine {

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
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (in) assets.push_back({file.stem().string(), text.str()});
    }
    return assets;
}

std::optional<std::string> Assets::ReadText(const std::string& relativePath) const {
    std::ifstream in(root_ / relativePath, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return std::nullopt;
    return text.str();
}

}  // namespace Engine
