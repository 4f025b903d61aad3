/*
 * Keeps integer and string values in a map and carries them to and from a JSON file. Open settles
 * the path, clears leftover temporary files and loads; getters and setters then work on the map
 * alone until Save writes it out whole. Save and WriteFileAtomically both write a synced temporary
 * file and rename it into place, and Save refreshes the backup between those two steps. A refusal
 * set by Open blocks saving until the next Open.
 */
#include "engine/core/Prefs.h"

#include <cerrno>
#include <csignal>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using Kind = PrefsFileSystem::Kind;
using Values = Prefs::Values;

// 16u << 20 makes 16,777,216 bytes, the size limit handed to the file read; the JSON check gets
// both numbers before the text is parsed.
constexpr JsonLimits PREFS_LIMITS{16u << 20, 64};
constexpr const char* TEMPORARY_INFIX = ".tmp.";

bool FitsInt32(const nlohmann::json& v) {
    if (!v.is_number_integer()) return false;
    // The parser stores non-negative integers as unsigned, so they are compared before any signed
    // conversion: 18446744073709551615 taken as int64_t would become -1 and pass. A number such as
    // 3.0 is a float and was already turned down above.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= INT32_MAX;
    const auto n = v.get<int64_t>();
    return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
}

// A bare file name has an empty parent path, which cannot be opened or listed as a folder, so "."
// stands in for it.
fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

std::string KindProblem(Kind kind) {
    return kind == Kind::Folder ? "is a folder, not a file" : "is not a regular file";
}

class NativePrefsFileSystem final : public PrefsFileSystem {
public:
    Kind KindOf(const fs::path& file) override {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) {
            // A file above it in the path means nothing can be there yet, as with no entry.
            return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
        }
        if (S_ISREG(info.st_mode)) return Kind::Regular;
        return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
    }
    std::optional<std::string> Read(const fs::path& file, std::string* problem) override {
        return ReadRegularFile(file, PREFS_LIMITS.maxBytes, problem);
    }
    std::vector<std::string> List(const fs::path& folder) override {
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code forms keep a missing or unreadable folder from throwing; the names
        // gathered before the error are still returned.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }
    int Create(const fs::path& file) override {
        std::error_code ec;
        // An error here is not checked by itself: if the folder is still missing, the open below
        // fails and returns -1.
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    bool Write(int fd, std::string_view text) override {
        // write may take only part of the text: if 4 of 10 bytes go out, the loop comes round with
        // the other 6. A call interrupted by a signal is repeated, while a result of 0 counts as
        // failure so that the loop cannot spin.
        while (!text.empty()) {
            const ssize_t n = ::write(fd, text.data(), text.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            text.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    bool Sync(int fd) override { return ::fsync(fd) == 0; }
    bool Close(int fd) override { return ::close(fd) == 0; }
    bool Rename(const fs::path& from, const fs::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    bool Link(const fs::path& from, const fs::path& to) override {
        if (::link(from.c_str(), to.c_str()) == 0) return true;
        // File systems without hard links (FAT, the browser's in-memory one) get a copy.
        if (errno != EMLINK && errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        std::error_code ec;
        // With copy_options::none an existing `to` is an error, just as it is for link.
        return fs::copy_file(from, to, fs::copy_options::none, ec);
    }
    bool SyncFolder(const fs::path& folder) override {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = ::fsync(fd) == 0;
        // close comes first in the condition so that the descriptor is released even when the sync
        // failed.
        return ::close(fd) == 0 && ok;
    }
    bool Remove(const fs::path& file) override { return ::unlink(file.c_str()) == 0; }
};

FileReplacedListener fileReplacedListener = nullptr;

void NotifyReplaced(const fs::path& file) {
    if (fileReplacedListener) fileReplacedListener(file);
}

// Writes `text` to the new file `temp` and syncs it; on failure nothing of it is left.
bool WriteTemporary(PrefsFileSystem& files, const fs::path& temp, std::string_view text) {
    int fd = files.Create(temp);
    // A file of this name can only be left over by an earlier run of this process id.
    if (fd < 0 && files.KindOf(temp) == Kind::Regular && files.Remove(temp)) {
        fd = files.Create(temp);
    }
    if (fd < 0) return false;
    bool ok = files.Write(fd, text) && files.Sync(fd);
    // Closing comes before the test of `ok`, so a failed write does not leak the descriptor, and
    // an error reported only by close still fails the save.
    ok = files.Close(fd) && ok;
    if (!ok) files.Remove(temp);
    return ok;
}

// Whether the process that named a temporary file "<file>.tmp.<pid>" can still be writing it.
bool OwnerMayBeSaving(const std::string& pidText) {
    pid_t pid = 0;
    for (char c : pidText) {
        // The bound is tested before the multiplication: the largest value that gets through,
        // 100000000, becomes at most 1000000009, which fits a 32-bit pid_t. A suffix that is not a
        // plain number makes the file count as in use, so it stays.
        if (c < '0' || c > '9' || pid > 100000000) return true;  // not ours to judge
        pid = pid * 10 + (c - '0');
    }
    if (pidText.empty() || pid == ::getpid()) return false;
    // Signal 0 delivers nothing and only tests whether the process exists. Other errors, such as
    // EPERM for another user's process, do not prove that it is gone; only ESRCH does.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

PrefsFileSystem& PrefsFileSystem::Native() {
    static NativePrefsFileSystem native;
    return native;
}

// The process id keeps two processes from writing the same temporary file. The name is only
// extended, so the file stays in the folder of its target and the rename does not cross file
// systems.
fs::path TemporaryFileFor(const fs::path& file) {
    fs::path temp = file;
    temp += TEMPORARY_INFIX + std::to_string(::getpid());
    return temp;
}

void SetFileReplacedListener(FileReplacedListener listener) {
    fileReplacedListener = listener;
}

bool WriteFileAtomically(const fs::path& file, std::string_view text, PrefsFileSystem& files) {
    const Kind kind = files.KindOf(file);
    if (kind != Kind::Missing && kind != Kind::Regular) return false;
    const fs::path temp = TemporaryFileFor(file);
    if (!WriteTemporary(files, temp, text)) return false;
    if (!files.Rename(temp, file)) {
        files.Remove(temp);
        return false;
    }
    if (!files.SyncFolder(FolderOf(file))) return false;
    NotifyReplaced(file);
    return true;
}

fs::path Prefs::BackupFile() const {
    fs::path backup = file_;
    backup += ".bak";
    return backup;
}

// Values and refusal of an earlier file are dropped first, so a store can be opened again on
// another path.
void Prefs::Open(fs::path file) {
    file_ = std::move(file);
    values_.clear();
    refusal_.clear();
    if (file_.empty()) return;
    std::error_code ec;
    // A link is followed, so that saves replace the file it names and keep the link.
    if (fs::is_symlink(file_, ec)) {
        fs::path target = fs::canonical(file_, ec);
        if (!ec) file_ = std::move(target);
    }
    const Kind kind = files_->KindOf(file_);
    if (kind != Kind::Missing && kind != Kind::Regular) {
        refusal_ = KindProblem(kind);
        Log::Error("Preferences file " + file_.string() + " " + refusal_ +
                   "; the preferences are kept in memory only and never saved there");
        return;
    }
    RemoveLeftoverTemporaryFiles();
    LoadFile();
}

// Saves leave temporary files for the preferences file and for its backup, so both prefixes are
// searched. For a file "a.json", the entry "a.json.tmp.812" gives the suffix "812", and it is
// removed unless process 812 may still be running.
void Prefs::RemoveLeftoverTemporaryFiles() {
    const fs::path folder = FolderOf(file_);
    for (const fs::path& owner : {file_, BackupFile()}) {
        const std::string prefix = owner.filename().string() + TEMPORARY_INFIX;
        for (const std::string& name : files_->List(folder)) {
            if (name.rfind(prefix, 0) != 0) continue;
            if (!OwnerMayBeSaving(name.substr(prefix.size()))) files_->Remove(folder / name);
        }
    }
}

std::optional<Values> Prefs::ReadValues(const fs::path& file, std::string& problem) const {
    const auto text = files_->Read(file, &problem);
    if (!text) return std::nullopt;
    // The limits are checked on the raw text, so a document beyond them is not handed to the
    // parser; an empty problem means it passed.
    problem = JsonLimitProblem(*text, PREFS_LIMITS);
    if (!problem.empty()) return std::nullopt;
    Values values;
    try {
        // The `false` makes bad syntax come back as a discarded value instead of an exception; the
        // catch below is for other errors of the library.
        const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            problem = "is not a JSON object";
            return std::nullopt;
        }
        // An entry of another type does not enter the map, so the next Save writes the file
        // without it.
        for (const auto& [key, value] : doc.items()) {
            if (FitsInt32(value)) {
                values[key] = value.get<int32_t>();
            } else if (value.is_string()) {
                values[key] = value.get<std::string>();
            } else {
                Log::Warning("Preferences file " + file.string() + ": value of '" + key +
                             "' is neither a 32-bit integer nor a string; ignored");
            }
        }
    } catch (const nlohmann::json::exception& e) {
        problem = std::string("cannot be read: ") + e.what();
        return std::nullopt;
    }
    return values;
}

void Prefs::LoadFile() {
    // No file: nothing was saved yet, or the player removed it to start afresh.
    if (files_->KindOf(file_) != Kind::Regular) return;
    std::string problem;
    if (auto values = ReadValues(file_, problem)) {
        values_ = std::move(*values);
        return;
    }
    std::string kept;
    const fs::path aside = CorruptFileAsideName(file_);
    // Once the unreadable file is moved aside, the next Save finds nothing at file_ and skips
    // KeepBackup, so the good backup is not replaced by the bad text.
    if (files_->Rename(file_, aside)) kept = " (the old file is kept as " + aside.string() + ")";
    std::string backupProblem;
    const fs::path backup = BackupFile();
    if (files_->KindOf(backup) == Kind::Regular) {
        if (auto values = ReadValues(backup, backupProblem)) {
            values_ = std::move(*values);
            Log::Error("Preferences file " + file_.string() + " " + problem +
                       "; loaded the last good copy " + backup.string() + kept);
            return;
        }
    }
    // Reached when the backup is missing or unreadable too; values_ is still empty from Open.
    Log::Error("Preferences file " + file_.string() + " " + problem +
               "; starting with empty preferences" + kept);
}

// The stored type must match, and nothing is converted: a key holding the string "5" gives the
// fallback here.
int32_t Prefs::GetInt(std::string_view key, int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return fallback;
}

// Replaces whatever the key held, a string included; the file does not change until Save.
void Prefs::SetInt(const std::string& key, int32_t value) {
    values_[key] = value;
}

std::string Prefs::GetString(std::string_view key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
}

// True for either type, so GetInt or GetString can still return its fallback for a key that
// exists.
bool Prefs::HasKey(std::string_view key) const {
    return values_.contains(key);
}
void Prefs::DeleteKey(const std::string& key) {
    values_.erase(key);
}
void Prefs::DeleteAll() {
    values_.clear();
}

// The file about to be replaced, the last state that loaded or was saved, becomes the backup
// under a second name: the file itself stays in place until the new one replaces it.
bool Prefs::KeepBackup() {
    const fs::path backup = BackupFile();
    const Kind kind = files_->KindOf(backup);
    // Returning true lets the save go on without a backup.
    if (kind != Kind::Missing && kind != Kind::Regular) return true;  // not ours to replace
    const fs::path temp = TemporaryFileFor(backup);
    // Link needs a free name, and a file left by an earlier run with this process id would make
    // every attempt fail.
    if (files_->KindOf(temp) == Kind::Regular) files_->Remove(temp);
    // Linking a name that another process's save replaces at that moment fails once; the
    // name stands for the newer file right after.
    constexpr int LINK_ATTEMPTS = 3;
    bool linked = false;
    for (int attempt = 0; attempt < LINK_ATTEMPTS && !linked; ++attempt)
        linked = files_->Link(file_, temp);
    if (!linked) return false;
    // The rename swaps the backup in one step, so the previous backup stays in place until the new
    // one takes over.
    if (files_->Rename(temp, backup)) return true;
    files_->Remove(temp);
    return false;
}

// Each step runs only while `ok` holds. The new text is written and synced before the backup or
// the file is touched, so a full disk, for example, leaves both as they were.
bool Prefs::Save() {
    if (file_.empty()) return true;
    if (!refusal_.empty()) return false;  // said once, when the file was opened
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        doc[key] = std::visit([](const auto& v) { return nlohmann::json(v); }, value);
    }
    // Bytes that are not UTF-8 in a string value are written as U+FFFD rather than failing.
    const std::string text =
        doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Looked up again because the path may have changed since Open.
    const Kind kind = files_->KindOf(file_);
    bool ok = kind == Kind::Missing || kind == Kind::Regular;
    const fs::path temp = TemporaryFileFor(file_);
    ok = ok && WriteTemporary(*files_, temp, text);
    // A first save has no old file to keep. When the backup fails, the save is given up and the
    // old file stays in place.
    if (ok && kind == Kind::Regular && !KeepBackup()) {
        ok = false;
        files_->Remove(temp);
    }
    if (ok && !files_->Rename(temp, file_)) {
        ok = false;
        files_->Remove(temp);
    }
    // The backup and the file share a folder, so one sync after both renames covers both names.
    ok = ok && files_->SyncFolder(FolderOf(file_));
    if (!ok) {
        Log::Error("Preferences could not be saved to " + file_.string());
    } else {
        NotifyReplaced(file_);
    }
    return ok;
}

}  // namespace Engine
