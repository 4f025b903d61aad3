#include "engine/core/Prefs.h"

#include <cerrno>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

bool FitsInt32(const nlohmann::json& v) {
    if (!v.is_number_integer()) return false;
    const auto n = v.get<int64_t>();
    return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
}

class NativePrefsFileSystem final : public PrefsFileSystem {
public:
    bool Write(const std::filesystem::path& file, std::string_view text) override {
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok = true;
        while (ok && !text.empty()) {
            const ssize_t n = ::write(fd, text.data(), text.size());
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) text.remove_prefix(static_cast<size_t>(n));
        }
        return ::close(fd) == 0 && ok;
    }
    // fsync works on any descriptor of the file: it flushes the file, not the descriptor.
    bool Sync(const std::filesystem::path& file) override {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = ::fsync(fd) == 0;
        return ::close(fd) == 0 && ok;
    }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    bool Remove(const std::filesystem::path& file) override { return ::unlink(file.c_str()) == 0; }
};

}  // namespace

PrefsFileSystem& PrefsFileSystem::Native() {
    static NativePrefsFileSystem native;
    return native;
}

void Prefs::Open(std::filesystem::path file) {
    file_ = std::move(file);
    values_.clear();
    LoadFile();
}

void Prefs::LoadFile() {
    std::error_code ec;
    if (file_.empty() || !std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    if (!in) {
        problem = "cannot be read";
    } else {
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            problem = "is not a JSON object";
        } else {
            for (const auto& [key, value] : doc.items()) {
                if (FitsInt32(value)) {
                    values_[key] = value.get<int32_t>();
                } else if (value.is_string()) {
                    values_[key] = value.get<std::string>();
                } else {
                    Log::Warning("Preferences file " + file_.string() + ": value of '" + key +
                                 "' is neither a 32-bit integer nor a string; ignored");
                }
            }
            return;
        }
    }
    values_.clear();
    const std::filesystem::path aside = CorruptFileAsideName(file_);
    std::filesystem::rename(file_, aside, ec);
    Log::Error("Preferences file " + file_.string() + " " + problem +
               "; starting with empty preferences" +
               (ec ? std::string() : " (the old file is kept as " + aside.string() + ")"));
}

int32_t Prefs::GetInt(const std::string& key, int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return fallback;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
    values_[key] = value;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
}

bool Prefs::HasKey(const std::string& key) const {
    return values_.contains(key);
}
void Prefs::DeleteKey(const std::string& key) {
    values_.erase(key);
}
void Prefs::DeleteAll() {
    values_.clear();
}

bool Prefs::Save() {
    if (file_.empty()) return true;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        doc[key] = std::visit([](const auto& v) { return nlohmann::json(v); }, value);
    }
    // Bytes that are not UTF-8 in a string value are written as U+FFFD rather than failing.
    const std::string text =
        doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const bool ok = WriteFileAtomically(file_, text, *files_);
    if (!ok) Log::Error("Preferences could not be saved to " + file_.string());
    return ok;
}

namespace {
FileReplacedListener fileReplacedListener = nullptr;
}  // namespace

void SetFileReplacedListener(FileReplacedListener listener) {
    fileReplacedListener = listener;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         PrefsFileSystem& files) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    const bool ok = files.Write(temp, text) && files.Sync(temp) && files.Rename(temp, file);
    if (!ok) {
        files.Remove(temp);
    } else if (fileReplacedListener) {
        fileReplacedListener(file);
    }
    return ok;
}

}  // namespace Engine
