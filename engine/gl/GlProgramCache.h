// Linked programs kept on disk between runs (glGetProgramBinary / glProgramBinary), so that a
// start does not run the GLSL compiler: on a software driver compiling is a large part of the
// first frame's cost, and the compiler's state stays in memory once it has run. Entries are
// keyed by the driver (vendor, renderer, version) and the program's sources, and carry a
// checksum; an entry the driver refuses, or a file that is damaged, only means the programs are
// built from their sources again and the file is written anew.
//
// The file: "THPC", a format version, the entry count, then per entry its key, the driver's
// binary format, the byte count, an FNV-1a checksum of the bytes and the bytes (little-endian).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/gl/GlApi.h"
#include "engine/gl/GlResources.h"

namespace Engine {

class ProgramCache {
public:
    static constexpr size_t MAX_FILE_BYTES = 8u << 20;
    static constexpr uint32_t MAX_ENTRIES = 256;

    // No file: nothing is kept between runs.
    ProgramCache() = default;
    // Reads `path` (a missing file is an empty cache; a damaged one is reported in one line).
    // Needs a current context: the driver's name is part of every key.
    explicit ProgramCache(std::string path);

    // The sources' key for this driver.
    uint64_t KeyOf(std::initializer_list<const char*> vertex,
                   std::initializer_list<const char*> fragment) const;
    // A linked program made from the cached binary, or 0 when there is none or the driver
    // refuses it.
    GLuint Load(uint64_t key);
    // Keeps `program`'s binary under `key`, to be written by SaveIfChanged.
    void Store(uint64_t key, GLuint program);
    // Writes the file (through a temporary file and a rename) when something was stored since
    // it was read; a failure is reported once and the cache then stays in memory only.
    void SaveIfChanged();

    // Whether programs can be kept at all: a file was given and the driver hands out binaries.
    bool enabled() const;
    const std::string& path() const { return path_; }

private:
    struct Entry {
        uint64_t key = 0;
        uint32_t format = 0;
        std::vector<uint8_t> bytes;
    };
    // The entries of `data`, or the reason it is not a cache file.
    bool Parse(const std::vector<uint8_t>& data, std::string* problem);
    Entry* Find(uint64_t key);

    std::string path_;
    Fingerprint driver_;  // the driver's vendor, renderer and version, every key's start
    std::vector<Entry> entries_;
    bool changed_ = false;
    bool saveFailed_ = false;
};

}  // namespace Engine
