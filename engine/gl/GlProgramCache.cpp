/*
 * Stores the driver's binaries of linked programs in one file and makes programs from them again.
 * The constructor fingerprints the driver and reads the file; a caller then asks Load for a key
 * from KeyOf, and after a miss builds the program itself and passes it to Store. SaveIfChanged
 * writes the entries back in the layout that Parse reads, so the two must change together, along
 * with the format version.
 */
#include "engine/gl/GlProgramCache.h"

#include <cstring>
#include <filesystem>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace Engine {
namespace {

constexpr char MAGIC[4] = {'T', 'H', 'P', 'C'};
constexpr uint32_t FORMAT_VERSION = 1;
// Magic, version and entry count, 12 bytes: the least a file must hold before anything in it is
// read.
constexpr size_t HEADER_BYTES = 4 + 4 + 4;

uint64_t Checksum(const std::vector<uint8_t>& bytes) {
    Fingerprint print;
    print.AddBytes(bytes.data(), bytes.size());
    return print.value();
}

// Each text and its end, so that "ab" + "c" and "a" + "bc" differ.
void AddTexts(Fingerprint& print, std::initializer_list<const char*> texts) {
    for (const char* text : texts)
        print.AddBytes(text, std::strlen(text) + 1);
    // Closes the list, so a text moved from the end of the vertex list to the start of the
    // fragment list gives another key.
    print.AddBytes("|", 1);
}

const char* GlText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(gl.GetString(name));
    return text ? text : "";
}

// Reads little-endian values from a byte range, remembering whether it ran past the end.
class Reader {
public:
    Reader(const std::vector<uint8_t>& data) : data_(data) {}
    template <typename T>
    T Read() {
        T value = 0;
        // A read past the end returns 0, does not advance and sets a flag that stays set, so a
        // caller can read several fields in a row and check once.
        if (offset_ + sizeof(T) > data_.size()) {
            overrun_ = true;
            return value;
        }
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<T>(static_cast<T>(data_[offset_ + i]) << (8 * i));
        offset_ += sizeof(T);
        return value;
    }
    size_t left() const { return overrun_ ? 0 : data_.size() - offset_; }
    const uint8_t* here() const { return data_.data() + offset_; }
    // Does not check the range: the caller makes sure beforehand that this many bytes are left.
    void Skip(size_t bytes) { offset_ += bytes; }
    bool overrun() const { return overrun_; }

private:
    // A reference, so the bytes must outlive the reader.
    const std::vector<uint8_t>& data_;
    size_t offset_ = 0;
    bool overrun_ = false;
};

// Writes the lowest byte first: 300 as a uint32_t becomes 2c 01 00 00. The value's type decides
// how many bytes go out, so it must match the type Parse reads; the sizes are cast to uint32_t for
// that reason.
template <typename T>
void Write(std::string& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

ProgramCache::ProgramCache(std::string path) : path_(std::move(path)) {
    // Done before the file is looked at, since KeyOf starts from this fingerprint even when there
    // is no file.
    AddTexts(driver_, {GlText(GL_VENDOR), GlText(GL_RENDERER), GlText(GL_VERSION)});
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    std::string problem;
    const std::optional<std::string> text = ReadRegularFile(path_, MAX_FILE_BYTES, &problem);
    const std::vector<uint8_t> data =
        text ? std::vector<uint8_t>(text->begin(), text->end()) : std::vector<uint8_t>();
    if (!text || !Parse(data, &problem)) {
        // Parse may have added some entries before it met the damage; none of them are kept.
        entries_.clear();
        changed_ = true;  // written anew once a program is stored
        Log::Info(path_ + ": " + problem + "; the programs are built from their sources");
    }
}

bool ProgramCache::Parse(const std::vector<uint8_t>& data, std::string* problem) {
    if (data.size() < HEADER_BYTES || std::memcmp(data.data(), MAGIC, sizeof MAGIC) != 0) {
        *problem = "is not a program cache";
        return false;
    }
    Reader reader(data);
    reader.Skip(sizeof MAGIC);
    if (reader.Read<uint32_t>() != FORMAT_VERSION) {
        *problem = "is a program cache of another version";
        return false;
    }
    const uint32_t count = reader.Read<uint32_t>();
    // Bounds the loop below before the count is put to use.
    if (count > MAX_ENTRIES) {
        *problem = "lists more programs than a cache holds";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Entry entry;
        entry.key = reader.Read<uint64_t>();
        entry.format = reader.Read<uint32_t>();
        const uint32_t length = reader.Read<uint32_t>();
        const uint64_t checksum = reader.Read<uint64_t>();
        // One check covers the four reads above. It comes before the copy, so a length larger than
        // the rest of the file never leads to an allocation or a read.
        if (reader.overrun() || length > reader.left()) {
            *problem = "is cut short";
            return false;
        }
        entry.bytes.assign(reader.here(), reader.here() + length);
        reader.Skip(length);
        if (Checksum(entry.bytes) != checksum) {
            *problem = "has a damaged program";
            return false;
        }
        entries_.push_back(std::move(entry));
    }
    if (reader.left() != 0) {
        *problem = "has bytes after its last program";
        return false;
    }
    return true;
}

// The two function pointers are tested because Load and Store call through them.
bool ProgramCache::enabled() const {
    return !path_.empty() && gl.GetProgramBinary && gl.ProgramBinary;
}

uint64_t ProgramCache::KeyOf(std::initializer_list<const char*> vertex,
                             std::initializer_list<const char*> fragment) const {
    Fingerprint print = driver_;
    AddTexts(print, vertex);
    AddTexts(print, fragment);
    return print.value();
}

ProgramCache::Entry* ProgramCache::Find(uint64_t key) {
    for (Entry& entry : entries_) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

GLuint ProgramCache::Load(uint64_t key) {
    const Entry* entry = enabled() ? Find(key) : nullptr;
    if (!entry) return 0;
    const GLuint program = gl.CreateProgram();
    gl.ProgramBinary(program, entry->format, entry->bytes.data(),
                     static_cast<GLsizei>(entry->bytes.size()));
    // The link status tells whether the driver accepted the binary.
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return program;
    // A driver that changed since the binary was made refuses it; the sources build it again.
    gl.DeleteProgram(program);
    // Takes away the error that a refused binary may have raised, so that later error checks do
    // not find it.
    gl.GetError();
    return 0;
}

void ProgramCache::Store(uint64_t key, GLuint program) {
    if (!enabled()) return;
    GLint length = 0;
    gl.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    Entry entry;
    entry.key = key;
    entry.bytes.resize(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    gl.GetProgramBinary(program, length, &written, &format, entry.bytes.data());
    if (written <= 0) return;
    // The driver may write fewer bytes than it announced; the unused tail is cut off so it is
    // neither saved nor handed back.
    entry.bytes.resize(static_cast<size_t>(written));
    entry.format = format;
    // A known key has its binary replaced even when the cache is full, as after a refused binary
    // was rebuilt; a new key is dropped once MAX_ENTRIES is reached.
    if (Entry* old = Find(key)) {
        *old = std::move(entry);
    } else if (entries_.size() < MAX_ENTRIES) {
        entries_.push_back(std::move(entry));
    }
    changed_ = true;
}

void ProgramCache::SaveIfChanged() {
    // After one failed write no further attempt is made, and a rejected file stays on disk until
    // there is an entry to replace it with.
    if (!changed_ || saveFailed_ || !enabled() || entries_.empty()) return;
    changed_ = false;
    std::string out(MAGIC, sizeof MAGIC);
    Write(out, FORMAT_VERSION);
    Write(out, static_cast<uint32_t>(entries_.size()));
    for (const Entry& entry : entries_) {
        Write(out, entry.key);
        Write(out, entry.format);
        Write(out, static_cast<uint32_t>(entry.bytes.size()));
        Write(out, Checksum(entry.bytes));
        out.append(entry.bytes.begin(), entry.bytes.end());
    }
    std::error_code ec;
    // The error code is not looked at: if the directory is missing, the write below fails and
    // reports it.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    if (!WriteFileAtomically(path_, out)) {
        saveFailed_ = true;
        Log::Info(path_ +
                  ": the program cache cannot be written; programs are built from their "
                  "sources at every start");
    }
}

}  // namespace Engine
