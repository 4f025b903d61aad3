/*
 * Reads text assets below a root folder, first collecting and sorting candidate paths, then
 * reading each through a size-limited helper that says why it refused.
 */
#include "engine/core/Assets.h"

#include <algorithm>
#include <system_error>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace Engine {

std::vector<TextAsset> Assets::LoadTextFolder(const std::string& folder, size_t maxBytes) const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code overloads a missing folder does not throw: the loop never runs and the
    // result is empty.
    for (std::filesystem::directory_iterator it(root_ / folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto ext = it->path().extension();
        // Kept apart from `ec`, which ends the loop, so one entry whose type cannot be read does
        // not cut the listing short.
        std::error_code typeError;
        // Other regular files are not text assets; anything else is worth a line.
        if (ext == ".json" || ext == ".txt" || !it->is_regular_file(typeError)) {
            files.push_back(it->path());
        }
    }
    // Directory iteration has no specified order; sorting makes the result the same on every run.
    std::sort(files.begin(), files.end());
    std::vector<TextAsset> assets;
    assets.reserve(files.size());
    for (const auto& file : files) {
        std::string problem;
        if (auto text = ReadRegularFile(file, maxBytes, &problem)) {
            // The name drops only the last extension, and a.json and a.txt both yield an asset
            // named "a".
            assets.push_back({file.stem().string(), std::move(*text)});
        } else {
            Log::Warning("Assets: skipped " + folder + "/" + file.filename().string() + ": it " +
                         problem);
        }
    }
    return assets;
}

std::optional<std::string> Assets::ReadText(const std::string& relativePath) const {
    return ReadRegularFile(root_ / relativePath, MAX_TEXT_BYTES, nullptr);
}

}  // namespace Engine
