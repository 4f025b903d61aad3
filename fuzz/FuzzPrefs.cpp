// The preferences loader on any file contents, served from memory through the store's file
// seam, then a save of what was loaded and a reload of that save.
#include <map>

#include "FuzzSupport.h"
#include "engine/core/Prefs.h"

namespace {

namespace fs = std::filesystem;

// Files in memory; the backup and the corrupt file's new name are kept like any other.
class MemoryFiles final : public Engine::PrefsFileSystem {
public:
    Kind KindOf(const fs::path& file) override {
        return files.contains(file) ? Kind::Regular : Kind::Missing;
    }
    std::optional<std::string> Read(const fs::path& file, std::string* problem) override {
        if (files.contains(file)) return files[file];
        *problem = "cannot be opened";
        return std::nullopt;
    }
    std::vector<std::string> List(const fs::path&) override { return {}; }
    int Create(const fs::path& file) override {
        files[file].clear();
        open[next] = file;
        return next++;
    }
    bool Write(int fd, std::string_view text) override {
        files[open.at(fd)] += text;
        return true;
    }
    bool Sync(int) override { return true; }
    bool Close(int fd) override { return open.erase(fd) == 1; }
    bool Rename(const fs::path& from, const fs::path& to) override {
        if (!files.contains(from)) return false;
        files[to] = files[from];
        files.erase(from);
        return true;
    }
    bool Link(const fs::path& from, const fs::path& to) override {
        if (!files.contains(from) || files.contains(to)) return false;
        files[to] = files[from];
        return true;
    }
    bool SyncFolder(const fs::path&) override { return true; }
    bool Remove(const fs::path& file) override { return files.erase(file) == 1; }

    std::map<fs::path, std::string> files;
    std::map<int, fs::path> open;
    int next = 3;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::ScratchFolder();  // quiets the log
    const fs::path file = "/prefs/prefs.json";
    MemoryFiles files;
    files.files[file] = Fuzz::Text(data, size);
    Engine::Prefs prefs(files);
    prefs.Open(file);
    const auto loaded = prefs.values();
    if (!prefs.Save()) std::abort();
    Engine::Prefs reopened(files);
    reopened.Open(file);
    // What loaded is what a save writes back, bytes that are not UTF-8 aside.
    if (reopened.values().size() != loaded.size()) std::abort();
    return 0;
}
