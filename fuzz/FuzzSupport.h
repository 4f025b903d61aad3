// Shared by the fuzz targets: a scratch folder for the whole run and the input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"

namespace Fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder that lives as long as the fuzzing run; the log stays quiet.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        Engine::Log::SetEcho(false);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tanglehop-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace Fuzz
