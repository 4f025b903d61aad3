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

    // No text asset is read beyond this size.
    static constexpr size_t MAX_TEXT_BYTES = 16u << 20;

    // Every .json and .txt file directly in the folder of at most `maxBytes`, ordered by file
    // name. An entry that is skipped because it is not a readable regular file of that size
    // (a folder, a pipe, a link loop, a file without read access) gets one warning line.
    std::vector<TextAsset> LoadTextFolder(const std::string& folder,
                                          size_t maxBytes = MAX_TEXT_BYTES) const;
    // The text of a regular file below the root, or none when it cannot be read.
    std::optional<std::string> ReadText(const std::string& relativePath) const;
    std::filesystem::path Resolve(const std::string& relativePath) const {
        return root_ / relativePath;
    }

private:
    std::filesystem::path root_ = "assets";
};

}  // namespace Engine
