// Small file helpers shared by the stores and readers that keep their data in files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Where a corrupt file is kept aside: "<file>.corrupt", or the first free "<file>.corrupt.N",
// so that an older kept file is never replaced.
std::filesystem::path CorruptFileAsideName(const std::filesystem::path& file);

// Reads the whole of a regular file of at most `maxBytes`. Anything else (a folder, a pipe, a
// device, a link loop, a file that cannot be read or is too large) gives none and the problem
// in `problem`, worded to follow the file's name ("is not a regular file"). A pipe is never
// waited on.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes,
                                           std::string* problem);

// Writes `bytes` to `file` (created or emptied) and flushes it to the disk; false with the
// problem when any part of it could not be written, so a full disk never passes for a whole
// file. A regular file left incomplete is removed.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                    std::string* problem);

// How large and how deeply nested a JSON text may be before it is parsed: the parser's memory
// grows with both, and the readers walk nested values.
struct JsonLimits {
    size_t maxBytes;
    int maxDepth;  // arrays and objects inside each other, the outermost counting 1
};

// Empty when `text` is within `limits`, else the problem ("is larger than 4194304 bytes",
// "nests deeper than 16 levels"). Brackets inside strings do not count.
std::string JsonLimitProblem(std::string_view text, const JsonLimits& limits);

bool IsValidUtf8(std::string_view text);
// `text` with every byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view text);

}  // namespace Engine
