// Persistent key-value store with integer and string values, saved on request as a JSON file.
// A save writes a temporary file of its own process and flushes it to the disk, keeps the old
// file as "<file>.bak" (a second name for it, so the file itself never goes missing), renames
// the new file into place and flushes the folder: a crash or power loss at any moment leaves
// the old or the new state loadable. A file that cannot be read is logged and kept aside as
// "<file>.corrupt", and the backup, when it is good, is loaded in its place. Something other
// than a regular file at the path (a folder, say) is never renamed, moved or written over: the
// store then lives in memory only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

// Every file operation of the store, so that tests can make any one of them fail or stop the
// program right after it. Each returns false (or -1, or none) when it failed.
class PrefsFileSystem {
public:
    enum class Kind { Missing, Regular, Folder, Other };

    virtual ~PrefsFileSystem() = default;
    // What is at `file`, links followed.
    virtual Kind KindOf(const std::filesystem::path& file) = 0;
    // The whole of a regular file; the problem (worded to follow the name) when it fails.
    virtual std::optional<std::string> Read(const std::filesystem::path& file,
                                            std::string* problem) = 0;
    // The names of the entries of a folder.
    virtual std::vector<std::string> List(const std::filesystem::path& folder) = 0;
    // Creates `file`, which must not exist yet, and any missing folders above it, for writing.
    virtual int Create(const std::filesystem::path& file) = 0;
    virtual bool Write(int fd, std::string_view text) = 0;  // all of it
    virtual bool Sync(int fd) = 0;                          // returns once it is on the disk
    virtual bool Close(int fd) = 0;
    // Replaces `to` by `from` in one step.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Gives the file `from` the second name `to`, which must not exist yet (a copy of it on a
    // file system without hard links).
    virtual bool Link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Makes the folder's entries (names created, renamed or removed) last through a power loss.
    virtual bool SyncFolder(const std::filesystem::path& folder) = 0;
    virtual bool Remove(const std::filesystem::path& file) = 0;

    // The machine's own file system (POSIX calls); lives as long as the program.
    static PrefsFileSystem& Native();
};

// The temporary file a save of this process writes before renaming it to `file`:
// "<file>.tmp.<process id>".
std::filesystem::path TemporaryFileFor(const std::filesystem::path& file);

// Replaces the regular file `file` (or creates it) by `text` in one step: writes its temporary
// file, syncs it, renames it over the old file and syncs the folder. False when any step failed
// or something other than a regular file is at `file`; the temporary file is then removed and
// the old file stays whole.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         PrefsFileSystem& files = PrefsFileSystem::Native());

// Called after each file a store has replaced in full (a preferences save, WriteFileAtomically):
// a platform whose files live in memory (the browser's) persists them from here. Null (the
// default) for none.
using FileReplacedListener = void (*)(const std::filesystem::path& file);
void SetFileReplacedListener(FileReplacedListener listener);

class Prefs {
public:
    // Looked up by any text, without making a string of it.
    using Values = std::map<std::string, std::variant<int32_t, std::string>, std::less<>>;

    Prefs() = default;
    // Reads and saves through `files`, which must outlive the store.
    explicit Prefs(PrefsFileSystem& files) : files_(&files) {}

    // Without a path the store lives in memory only and Save does nothing.
    void Open(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path BackupFile() const;
    // Why the file cannot hold the preferences (it is a folder, say), or empty. Such a store
    // works in memory and never touches its path.
    const std::string& refusal() const { return refusal_; }

    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    void SetInt(const std::string& key, int32_t value);
    std::string GetString(std::string_view key, const std::string& fallback = "") const;
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the store to its file; false (with a log line) when that failed.
    bool Save();

    // Every value, for the trace and tools.
    const Values& values() const { return values_; }

private:
    void LoadFile();
    // The values of a readable file, or none with the problem.
    std::optional<Values> ReadValues(const std::filesystem::path& file, std::string& problem) const;
    void RemoveLeftoverTemporaryFiles();
    bool KeepBackup();

    PrefsFileSystem* files_ = &PrefsFileSystem::Native();
    std::filesystem::path file_;
    std::string refusal_;
    Values values_;
};

}  // namespace Engine
