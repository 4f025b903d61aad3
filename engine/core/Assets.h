// Read-only access to the assets folder: text assets by folder and files by relative path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct TextAsset {
    std::string name;  // file name without extension
    std::string text;
};

class Assets {
public:
    void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
    const std::filesystem::path& root() const { return root_; }

    // Every .json and .txt file directly in the folder, ordered by file name.
    std::vector<TextAsset> LoadTextFolder(const std::string& folder) const;
    // The text of a file below the root, or none when it cannot be read.
    std::optional<std::string> ReadText(const std::string& relativePath) const;
    std::filesystem::path Resolve(const std::string& relativePath) const {
        return root_ / relativePath;
    }

private:
    std::filesystem::path root_ = "assets";
};

}  // namespace Engine
