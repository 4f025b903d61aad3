// Persistent key-value store with integer and string values, saved on request as a JSON file.
// A save writes a temporary file and renames it over the old one, so a crash mid-save never
// leaves a torn or empty file. A corrupt file is logged, kept aside as "<file>.corrupt" and
// treated as empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace Engine {

class Prefs {
public:
    // Without a path the store lives in memory only and Save does nothing.
    void Open(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

    int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
    void SetInt(const std::string& key, int32_t value);
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the store to its file; false (with a log line) when that failed.
    bool Save();

    // Every value, for the trace and tools.
    const std::map<std::string, std::variant<int32_t, std::string>>& values() const {
        return values_;
    }

private:
    void LoadFile();

    std::filesystem::path file_;
    std::map<std::string, std::variant<int32_t, std::string>> values_;
};

}  // namespace Engine
