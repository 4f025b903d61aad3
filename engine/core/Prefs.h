// Persistent key-value store with integer and string values, saved on request as a JSON file.
// A save writes a temporary file, flushes it to the disk and renames it over the old one, so a
// crash mid-save never leaves a torn or empty file; a failed save removes its temporary file.
// A corrupt file is logged, kept aside as "<file>.corrupt" and treated as empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

// The file operations a save is made of, so that tests can make any one of them fail. Each
// returns false when it failed.
class PrefsFileSystem {
public:
    virtual ~PrefsFileSystem() = default;
    // Creates or empties `file`, and any missing folders above it, and writes `text` to it.
    virtual bool Write(const std::filesystem::path& file, std::string_view text) = 0;
    // Returns once the file's contents are on the disk.
    virtual bool Sync(const std::filesystem::path& file) = 0;
    // Replaces `to` by `from` in one step.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual bool Remove(const std::filesystem::path& file) = 0;

    // The machine's own file system (POSIX calls); lives as long as the program.
    static PrefsFileSystem& Native();
};

// Replaces `file` by `text` in one step: writes "<file>.tmp", syncs it and renames it over the
// old file, so a crash never leaves a torn file. On failure the temporary file is removed, the
// old file stays whole, and the result is false.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         PrefsFileSystem& files = PrefsFileSystem::Native());

// Called after each file WriteFileAtomically has replaced: a platform whose files live in
// memory (the browser's) persists them from here. Null (the default) for none.
using FileReplacedListener = void (*)(const std::filesystem::path& file);
void SetFileReplacedListener(FileReplacedListener listener);

class Prefs {
public:
    Prefs() = default;
    // Saves through `files`, which must outlive the store.
    explicit Prefs(PrefsFileSystem& files) : files_(&files) {}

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

    PrefsFileSystem* files_ = &PrefsFileSystem::Native();
    std::filesystem::path file_;
    std::map<std::string, std::variant<int32_t, std::string>> values_;
};

}  // namespace Engine
